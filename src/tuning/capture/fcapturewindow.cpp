#include "tuning/capture/fcapturewindow.h"

#include "admin/listoutput.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/query.h"
#include "shell/settings/kldatetimeformats.h"
#include "sqleditor/memo/klmemo.h"
#include "tuning/capture/tracefiles.h"
#include "tuning/trace/ftraceexec.h"
#include "workbench/fsql.h"
#include "workbench/rexplan.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace fcapturewindowmsg {
const QString StartTrace = QStringLiteral("開始(&S)");
const QString StartTraceHint = QStringLiteral("トレースを開始します。|トレースを開始します。");
const QString EndTrace = QStringLiteral("停止(&E)");
const QString EndTraceHint = QStringLiteral("トレースを終了します。|トレースを終了します。");
const QString Refresh = QStringLiteral("表示(&V)");
const QString SelectFolder = QStringLiteral("トレースフォルダ選択");
const QString SelectFolderHint
    = QStringLiteral("トレースフォルダ選択|トレースファイルが格納されているフォルダを選択します。");
const QString FolderButton = QStringLiteral("選択(&D)");
const QString FolderButtonHint
    = QStringLiteral("トレースフォルダを選択します。|トレースファイルが格納されているフォルダを選択します。");
const QString Explan = QStringLiteral("実行計画(&P)");
const QString ExplanHint = QStringLiteral("実行計画|トレース情報内で選択中のSQL文に対する実行計画を表示します。");
const QString SQLCopy = QStringLiteral("SQL文をコピー(&C)");
const QString SQLCopyHint
    = QStringLiteral("SQL文をコピー|トレース情報内で選択中のSQL文を、クリップボードにコピーします。");
const QString Output = QStringLiteral("出力(&P)");
const QString OutputHint = QStringLiteral("表の結果を外部に出力します。|表の結果を外部に出力します。");
const QString Excel = QStringLiteral("Excel出力");
const QString ExcelHint = QStringLiteral("Excel出力|実行結果をEXCELに出力します。");
const QString Copy = QStringLiteral("クリップボード出力");
const QString CopyHint = QStringLiteral("クリップボード出力|実行結果をクリップボードにコピーします。");
const QString FromLabel
    = QStringLiteral("対象トレースファイル更新日時\n( セッションの初回トレース開始またはセッション切断時刻 )");
} // namespace fcapturewindowmsg

namespace fcapturewindowsql {
const QString UserOfId = QStringLiteral("SELECT USERNAME FROM ALL_USERS WHERE USER_ID = :ID");
} // namespace fcapturewindowsql

constexpr int kCaptureStartTracePicture = 108;
constexpr int kCaptureEndTracePicture = 109;
constexpr int kCaptureRefreshPicture = 86;
constexpr int kCaptureFolderPicture = 17;
constexpr int kCaptureExplanPicture = 89;
constexpr int kCaptureCopyPicture = 21;
constexpr int kCaptureOutputPicture = 36;
constexpr int kCaptureExcelPicture = 44;

} // namespace

TfrmCaptureWindow::TfrmCaptureWindow(
    QWidget* AOwner, const TToolWindowKind& kind, const QString& refreshHint, QString excelName)
    : TfrmToolWindow(AOwner, kind)
    , FExcelName(std::move(excelName))
{
    actRefresh->setText(fcapturewindowmsg::Refresh);
    actRefresh->setIcon(MainWindowPicture(kCaptureRefreshPicture));
    SetHint(*actRefresh, refreshHint);
    actStartTrace = NewCommand("actStartTrace", fcapturewindowmsg::StartTrace, fcapturewindowmsg::StartTraceHint,
        kCaptureStartTracePicture, [this] { TfrmTraceExec::ShowWindow(Connection(), TfrmTraceExec::emStart); });
    actEndTrace = NewCommand("actEndTrace", fcapturewindowmsg::EndTrace, fcapturewindowmsg::EndTraceHint,
        kCaptureEndTracePicture, [this] { TfrmTraceExec::ShowWindow(Connection(), TfrmTraceExec::emStop); });
    actSelectFolder = NewCommand("actSelectFolder", fcapturewindowmsg::SelectFolder,
        fcapturewindowmsg::SelectFolderHint, kCaptureFolderPicture, [this] {
            tracefiles::SelectFolder(DatabaseName(), [this] { return Connection().ServerTraceFolderSeenHere(); });
        });
    actExplan = NewCommand("actExplan", fcapturewindowmsg::Explan, fcapturewindowmsg::ExplanHint, kCaptureExplanPicture,
        [this] { actExplanExecute(); });
    actSQLCopy = NewCommand("actSQLCopy", fcapturewindowmsg::SQLCopy, fcapturewindowmsg::SQLCopyHint,
        kCaptureCopyPicture, [this] { actSQLCopyExecute(); });
    actOutput = NewCommand(
        "actOutput", fcapturewindowmsg::Output, fcapturewindowmsg::OutputHint, kCaptureOutputPicture, [] {});
    actExcel = NewCommand("actExcel", fcapturewindowmsg::Excel, fcapturewindowmsg::ExcelHint, kCaptureExcelPicture,
        [this] { listoutput::ToExcel(*FResultList, FExcelName); });
    actCopy = NewCommand("actCopy", fcapturewindowmsg::Copy, fcapturewindowmsg::CopyHint, kCaptureCopyPicture,
        [this] { listoutput::ToClipboard(*FResultList); });
    popOutput = new QMenu(this);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    popOutput->addActions({ actExcel, actCopy });
    actOutput->setMenu(popOutput);
    auto* folderButton = new QAction(actSelectFolder->icon(), fcapturewindowmsg::FolderButton, this);
    SetHint(*folderButton, fcapturewindowmsg::FolderButtonHint);
    connect(folderButton, &QAction::triggered, actSelectFolder, &QAction::trigger);
    tolCmd->addActions({ actStartTrace, actEndTrace });
    tolCmd->addSeparator();
    tolCmd->addActions({ actRefresh, folderButton, actOutput, actExit });
    if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput)))
        button->setPopupMode(QToolButton::InstantPopup);
}

QMenu* TfrmCaptureWindow::AddWindowMenu(const QString& caption, const QList<QAction*>& own)
{
    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(caption);
    menu->addActions({ actStartTrace, actEndTrace });
    menu->addSeparator();
    menu->addActions({ actRefresh, actSelectFolder });
    menu->addSeparator();
    menu->addActions(own);
    layout()->setMenuBar(menuBar);
    return menu;
}

QWidget* TfrmCaptureWindow::NewFromTimeStrip(QWidget* parent)
{
    auto* strip = new QWidget(parent);
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(fcapturewindowmsg::FromLabel, strip));
    auto* pickers = new QHBoxLayout;
    dtpFromDate = new QDateEdit(QDate::currentDate(), strip);
    dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    dtpFromDate->setDisplayFormat(FormatSettings.ShortDateFormat);
    dtpFromTime = new QTimeEdit(QTime(0, 0), strip);
    dtpFromTime->setObjectName(QStringLiteral("dtpFromTime"));
    dtpFromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    pickers->addWidget(dtpFromDate);
    pickers->addWidget(dtpFromTime);
    pickers->addStretch(1);
    layout->addLayout(pickers);
    return strip;
}

QMenu* TfrmCaptureWindow::SetResultList(TklListView* list, int sqlColumn)
{
    FResultList = list;
    FSQLColumn = sqlColumn;
    auto* popTrace = new QMenu(this);
    popTrace->setObjectName(QStringLiteral("popTrace"));
    popTrace->addActions({ actExplan, actSQLCopy });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
        [list, popTrace](const QPoint& at) { popTrace->popup(list->viewport()->mapToGlobal(at)); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { actExplanExecute(); }); });
    connect(list, &QTreeWidget::itemSelectionChanged, this, &TfrmCaptureWindow::UpdateActions);
    UpdateActions();
    return popTrace;
}

void TfrmCaptureWindow::FormCreate()
{
    TfrmToolWindow::FormCreate();
    if (!tracefiles::HasFolder(DatabaseName()))
        RunCommand([this] {
            tracefiles::SelectFolder(DatabaseName(), [this] { return Connection().ServerTraceFolderSeenHere(); });
        });
}

QString TfrmCaptureWindow::DatabaseName() const
{
    return Connection().MainConnection().params().database();
}

QDateTime TfrmCaptureWindow::FromTime() const
{
    return QDateTime(dtpFromDate->date(), dtpFromTime->time());
}

void TfrmCaptureWindow::UpdateActions()
{
    const bool selected = FResultList && !FResultList->selectedItems().isEmpty();
    actExplan->setEnabled(selected);
    actSQLCopy->setEnabled(selected);
    const bool rows = FResultList && FResultList->topLevelItemCount() > 0;
    actOutput->setEnabled(rows);
    actExcel->setEnabled(rows);
    actCopy->setEnabled(rows);
}

QString TfrmCaptureWindow::SelectedSQL() const
{
    const QList<QTreeWidgetItem*> selected = FResultList->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text(FSQLColumn);
}

QString TfrmCaptureWindow::ParsingSchema(int userId)
{
    if (userId < 0)
        return {};
    platform::db::Query& query = Connection().OpenSQL(fcapturewindowsql::UserOfId, { QString::number(userId) });
    const QString name = query.eof() ? QString() : query.field(0).asString();
    query.close();
    return name;
}

void TfrmCaptureWindow::actExplanExecute()
{
    const QList<QTreeWidgetItem*> selected = FResultList->selectedItems();
    const QString sql = SelectedSQL();
    if (sql.isEmpty())
        return;
    const QVariant userId = selected.front()->data(FSQLColumn, kParsingUserRole);
    const QString schema = ParsingSchema(userId.isValid() ? userId.toInt() : -1);
    TfrmSQL* window = TfrmSQL::Open(&Connection());
    window->fraExplan->ParsingSchema = schema;
    window->txtSQL->setText(sql);
    window->btnExplan->setChecked(true);
    window->btnExplanClick();
    window->actExecExecute();
}

void TfrmCaptureWindow::actSQLCopyExecute()
{
    const QString sql = SelectedSQL();
    if (!sql.isEmpty())
        QApplication::clipboard()->setText(sql);
}
