#include "shell/ddl/fddlexec.h"

#include "platform/db/dberror.h"
#include "shell/ddl/ddllogeditor.h"
#include "shell/ddl/ddltexts.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klexceptiontext.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klwindowbounds.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QString logSettingsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\LOG");
}

// The execution windows that have not closed yet.
QList<QPointer<TfrmDDLExec>>& openWindows()
{
    static QList<QPointer<TfrmDDLExec>> windows;
    return windows;
}

// The loop of WaitProc while it waits, so that the last window's close ends the wait at once.
QEventLoop*& waitingLoop()
{
    static QEventLoop* loop = nullptr;
    return loop;
}

void setMainWindowBusy(bool busy)
{
    QWidget* main = MainWindowWidget();
    if (!main)
        return;
    if (busy)
        main->setCursor(Qt::WaitCursor);
    else
        main->unsetCursor();
}

} // namespace

int TfrmDDLExec::ExecErrorCount = 0;
bool TfrmDDLExec::ExecCompleted = false;

TfrmDDLExec::TfrmDDLExec(QWidget* owner, TklConnectionOwner& AOwner, const QStringList& Script)
    : QWidget(owner, Qt::Window)
    , FOwner(AOwner)
    , FSQL(Script)
{
    setupUi();
}

void TfrmDDLExec::setupUi()
{
    setObjectName(QStringLiteral("frmDDLExec"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(ddltexts::ExecCaption);
    auto* layout = new QVBoxLayout(this);
    txtLog = NewDDLLogEditor(this);
    layout->addWidget(txtLog, 1);
    auto* buttons = new QHBoxLayout;
    chkErrorStop = new QCheckBox(ddltexts::ErrorStop, this);
    chkErrorStop->setChecked(true);
    btnOK = new QPushButton(ddltexts::Continue, this);
    btnCancel = new QPushButton(ddltexts::Stop, this);
    buttons->addWidget(chkErrorStop);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { RunCommand([&] { RunScript(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    resize(592, 366);
}

QStringList TfrmDDLExec::TakeStatement(QStringList& script)
{
    while (!script.isEmpty()) {
        QStringList statement;
        while (!script.isEmpty()) {
            const QString line = script.takeFirst();
            if (line == QLatin1String("/"))
                break;
            statement.append(line);
        }
        if (!statement.isEmpty())
            return statement;
    }
    return {};
}

// The lines go in together and the window is painted once for them, not once a line.
void TfrmDDLExec::AddLogLines(const QStringList& lines)
{
    txtLog->setFocus();
    for (const QString& line : lines)
        txtLog->appendPlainText(line);
    txtLog->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
}

void TfrmDDLExec::RunScript()
{
    btnOK->setEnabled(false);
    FRunning = true;
    const auto endRun = qScopeGuard([this] {
        FRunning = false;
        if (FCloseAfterRun)
            QTimer::singleShot(0, this, &QWidget::close);
    });
    while (!FEndProc) {
        const QStringList statement = TakeStatement(FSQL);
        if (statement.isEmpty())
            break;
        AddLogLines(MaskedLines(statement));
        try {
            FOwner.ExecuteSQL(statement.join(u'\n'));
            AddLogLines({ ddltexts::Success, QString() });
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& error) {
            AddLogLines(
                QStringList { ddltexts::Failure } + ExceptionMessage(error).split(u'\n') + QStringList { QString() });
            ++ExecErrorCount;
            if (chkErrorStop->isChecked() && !FEndProc) {
                btnOK->setEnabled(true);
                btnOK->setFocus();
                Abort();
            }
        }
    }
    if (!FEndProc)
        FinishRun();
}

void TfrmDDLExec::FinishRun()
{
    AddLogLines({ ddltexts::Completed, ddltexts::ErrorCount.arg(ExecErrorCount) });
    btnCancel->setText(ddltexts::Finish);
    btnCancel->setFocus();
    FEndProc = true;
    ExecCompleted = true;
    if (ExecErrorCount == 0 && GlobalOption.CloseDDL)
        FCloseAfterRun = true;
}

bool TfrmDDLExec::FormCloseQuery()
{
    if (FEndProc)
        return true;
    if (ShowMessageBox(ddltexts::ConfirmStop, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    FEndProc = true;
    return true;
}

void TfrmDDLExec::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (FRunning) {
        // The running statement ends first; the loop sees FEndProc and closes the window afterwards.
        FCloseAfterRun = true;
        event->ignore();
        return;
    }
    setMainWindowBusy(false);
    SaveWindowBounds(logSettingsKey(), *this);
    openWindows().removeAll(QPointer<TfrmDDLExec>(this));
    event->accept();
    if (!WindowOpen() && waitingLoop())
        waitingLoop()->quit();
}

void TfrmDDLExec::ShowWindow(TklConnectionOwner& AOwner, const QStringList& Script)
{
    auto* window = new TfrmDDLExec(MainWindowWidget(), AOwner, Script);
    openWindows().append(window);
    setMainWindowBusy(true);
    window->setWindowIcon(MainWindowPicture(kProgramPicture));
    ApplyEditorOptions(window->txtLog);
    ExecErrorCount = 0;
    ExecCompleted = false;
    CentreOnMainWindow(*window);
    LoadWindowBounds(logSettingsKey(), *window);
    window->show();
    window->RunScript();
}

bool TfrmDDLExec::WindowOpen()
{
    auto& windows = openWindows();
    windows.removeAll(QPointer<TfrmDDLExec>());
    return !windows.isEmpty();
}

void TfrmDDLExec::WaitProc()
{
    while (WindowOpen()) {
        QEventLoop loop;
        QEventLoop* const outer = std::exchange(waitingLoop(), &loop);
        const auto restore = qScopeGuard([outer] { waitingLoop() = outer; });
        // A window that goes without closing (its owner deleted) is seen at the next look.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
