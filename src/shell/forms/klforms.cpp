#include "shell/forms/klforms.h"

#include "platform/db/connection.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/klsub.h"
#include "shell/mainwindow/kltaskbutton.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/shellhooks.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>

namespace {

namespace klformsmsg {
const QString ConfirmCompile = QStringLiteral("情報が変更されています。コンパイルしますか？");
} // namespace klformsmsg

constexpr int kTaskCaptionLength = 12;
constexpr QSize kDesignedClientSize(308, 162);

// The window base a control belongs to; none for a control of another window, such as a dialog.
TklForm* formOf(QWidget* control)
{
    for (QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (auto* form = qobject_cast<TklForm*>(widget))
            return form;
        if (widget->isWindow())
            return nullptr;
    }
    return nullptr;
}

// The focused control, or the control around it, that holds box selection while Alt is down.
TklAltBoxSelection* altBoxSelectionOf(QWidget* focused, const QWidget* form)
{
    for (QWidget* widget = focused; widget && widget != form; widget = widget->parentWidget()) {
        if (auto* editor = dynamic_cast<TklAltBoxSelection*>(widget))
            return editor;
    }
    return nullptr;
}

// The connection window a new window works for: the owner itself when it is a connection window, the current
// one for the main window, and the owner form of another window base.
QWidget* ownerFormFor(QWidget* owner)
{
    if (dynamic_cast<TklConnectionOwner*>(owner))
        return owner;
    if (auto* form = qobject_cast<TklForm*>(owner))
        return form->OwnerForm();
    if (TMainWindowAccess* main = MainWindow(); owner && main && owner == main->Widget())
        return main->CurrentForm();
    return nullptr;
}

} // namespace

// Shows every window its keys before the focused control sees them.
class TklFormKeyPreview : public QObject
{
public:
    static void install()
    {
        static TklFormKeyPreview* preview = nullptr;
        if (!preview && qApp) {
            preview = new TklFormKeyPreview(qApp);
            qApp->installEventFilter(preview);
        }
    }

protected:
    // A key travels up from the focused control; the window sees it once, at its first stop. A release goes
    // to the control that took the press even when the focus has moved on meanwhile (Alt alone focuses the
    // menu bar).
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        const bool firstStop = watched == QApplication::focusWidget();
        if (!firstStop && (type == QEvent::KeyPress || watched != m_pressReceiver))
            return false;
        auto* control = qobject_cast<QWidget*>(watched);
        TklForm* form = formOf(control);
        if (!form)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            form->FormKeyUp(control, key);
            return false;
        }
        m_pressReceiver = watched;
        return form->FormKeyDown(control, key);
    }

private:
    using QObject::QObject;

    QPointer<QObject> m_pressReceiver;
};

TklForm::TklForm(QWidget* AOwner)
    : FOwner(AOwner)
{
    resize(kDesignedClientSize);
    TklFormKeyPreview::install();
    if (AOwner && !(MainWindow() && AOwner == MainWindow()->Widget()))
        connect(AOwner, &QObject::destroyed, this, &TklForm::DestroyWindow);
}

TklForm::~TklForm()
{
    if (FTaskButton && MainWindow())
        MainWindow()->RemoveTaskButton(FTaskButton);
    delete FTaskButton;
    CloseQueries();
}

void TklForm::AfterConstruction()
{
    InitComponents();
    SetOwnerForm(ownerFormFor(FOwner));
    if (SourceMode == smShow)
        PlaceInMainWindow();
    LoadFormSettings();
    FormCreate();
    if (SourceMode == smShow) {
        FormFrame()->show();
        KeepFrameInMainWindow();
    }
}

// The MDI area places a new window by the cascade, which can put a large window partly past the area's right or
// bottom edge.
void TklForm::KeepFrameInMainWindow()
{
    if (QMdiSubWindow* frame = SubWindow())
        KeepFrameInMdiArea(*frame);
}

void KeepFrameInMdiArea(QMdiSubWindow& frame)
{
    if (!frame.parentWidget() || frame.isMaximized())
        return;
    const QRect area = frame.parentWidget()->rect();
    QRect placed = frame.geometry();
    placed.setSize(placed.size().boundedTo(area.size()));
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    if (placed != frame.geometry())
        frame.setGeometry(placed);
}

void TklForm::InitComponents()
{
    FUseLowerName = GlobalOption.UseLowerName;
    // depth first in creation order: the components of embedded frames come right after the frame
    const auto widgets = findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        ApplyEditorOptions(widget, TEditorControlKind::SqlEditor);
        if (const auto& normalCharCase = shellHooks().normalCharCase; FUseLowerName && normalCharCase)
            normalCharCase(widget);
        if (!FPageControl)
            FPageControl = qobject_cast<QTabWidget*>(widget);
    }
}

void TklForm::PlaceInMainWindow()
{
    TMainWindowAccess* main = MainWindow();
    if (!main)
        return;
    const QSize clientSize = size();
    QMdiSubWindow* frame = main->AddMdiChild(this, [this] { Activate(); });
    frame->resize(clientSize + frame->size() - frame->contentsRect().size());
    frame->installEventFilter(this);
}

QMdiSubWindow* TklForm::SubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

QWidget* TklForm::FormFrame() const
{
    if (QMdiSubWindow* frame = SubWindow())
        return frame;
    return const_cast<TklForm*>(this);
}

void TklForm::CloseAgreed()
{
    FCloseAgreed = true;
    FormFrame()->close();
}

void TklForm::DestroyWindow()
{
    delete FormFrame();
}

platform::db::Connection* TklForm::OwnerConnection() const
{
    auto* owner = dynamic_cast<TklConnectionOwner*>(FOwnerForm.data());
    return owner ? &owner->MainConnection() : nullptr;
}

void TklForm::SetOwnerForm(QWidget* value)
{
    if (value == FOwnerForm)
        return;
    FOwnerForm = value;
    ConnectQueries();
}

void TklForm::ConnectQueries()
{
    platform::db::Connection* connection = OwnerConnection();
    const auto queries = findChildren<TklQuery*>();
    for (TklQuery* query : queries) {
        query->setConnection(connection);
        // the text reaches the server as written: no parameters unless the window binds its own
        query->setParamCreation(false);
    }
}

void TklForm::CloseQueries()
{
    const auto queries = findChildren<TklQuery*>();
    for (TklQuery* query : queries)
        query->close();
}

void TklForm::SetObjType(int value)
{
    if (value == FObjType)
        return;
    FObjType = value;
    SetFormImage(this, value);
}

void TklForm::SetIsNew(bool value)
{
    FIsNew = value;
    ChangedIsNew();
}

QString TklForm::TaskCaption() const
{
    return FTaskButton ? FTaskButton->Caption() : QString();
}

void TklForm::SetTaskCaption(const QString& value)
{
    if (FTaskButton)
        FTaskButton->SetCaption(TaskButtonCaption(value));
}

void TklForm::CreateTaskButton()
{
    TMainWindowAccess* main = MainWindow();
    if (FTaskButton || !main)
        return;
    FTaskButton = new TklTaskButton(this);
    FTaskButton->setToolTip(windowTitle());
    FTaskButton->setIcon(main->Picture(FObjType));
    main->AddTaskButton(FTaskButton);
    FTaskButton->setChecked(true);
    connect(FTaskButton, &QToolButton::clicked, this, &TklForm::TaskButtonClick);
}

void TklForm::TaskButtonClick()
{
    if (MainWindow() && SubWindow())
        MainWindow()->ShowChildWindow(this);
    else
        FormFrame()->show();
}

void TklForm::Activate()
{
    FormActivate();
    if (OwnerConnection() && MainWindow())
        MainWindow()->SelectConnectionWindow(FOwnerForm);
    if (FTaskButton)
        FTaskButton->setChecked(true);
}

// The active window that closes hands the activation to the topmost window of its own connection, so that the
// connection selector stays on it (the MDI area would take the topmost window of any connection).
void TklForm::ActivateWindowOfSameConnection() const
{
    TMainWindowAccess* main = MainWindow();
    QMdiSubWindow* frame = SubWindow();
    if (!main || !frame || !FOwnerForm || main->ChildrenAgreedToClose() || !frame->mdiArea()
        || frame->mdiArea()->activeSubWindow() != frame)
        return;
    for (QWidget* child : main->MDIChildren()) {
        if (child == this || !child->parentWidget() || !child->parentWidget()->isVisible())
            continue;
        const auto* form = qobject_cast<const TklForm*>(child);
        if (child == FOwnerForm || (form && form->OwnerForm() == FOwnerForm)) {
            main->ShowChildWindow(child);
            return;
        }
    }
}

QString TklForm::ChangesQuestion() const
{
    return klformsmsg::ConfirmCompile;
}

bool TklForm::CloseQuery()
{
    bool result = FormCloseQuery();
    // a window that refuses to close anyway neither asks nor applies its changes
    if (result && FModified) {
        switch (AskAboutChanges(ChangesQuestion(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDCANCEL:
            result = false;
            break;
        case IDYES:
            Compile(this);
            result = !FModified;
            break;
        default:
            break;
        }
    }
    if (result)
        SaveFormSettings();
    return result;
}

int TklForm::AskAboutChanges(const QString& question, quint32 flags)
{
    if (TMainWindowAccess* main = MainWindow(); main && SubWindow())
        main->ShowChildWindow(this);
    const QString caption = windowTitle();
    return ShowMessageBox(caption.isEmpty() ? question : caption + QStringLiteral("\r\n") + question, flags);
}

void TklForm::closeEvent(QCloseEvent* event)
{
    const bool frameClosing = std::exchange(L_bFrameClosing, false);
    const bool agreed = std::exchange(FCloseAgreed, false);
    event->ignore();
    bool allowed = agreed;
    try {
        if (!allowed)
            allowed = CloseQuery();
    } catch (...) {
        allowed = false;
    }
    if (!allowed)
        return;

    TCloseAction action = caFree;
    FormClose(action);
    switch (action) {
    case caFree:
        ActivateWindowOfSameConnection();
        event->accept();
        // closed by itself rather than through its frame: the frame goes too
        if (!frameClosing && SubWindow()) {
            SubWindow()->hide();
            SubWindow()->deleteLater();
        } else if (!SubWindow()) {
            deleteLater();
        }
        break;
    case caHide:
        FormFrame()->hide();
        break;
    case caMinimize:
        FormFrame()->showMinimized();
        break;
    case caNone:
        break;
    }
}

bool TklForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SubWindow() && event->type() == QEvent::Close)
        L_bFrameClosing = true;
    return QWidget::eventFilter(watched, event);
}

bool TklForm::event(QEvent* event)
{
    switch (int(event->type())) {
    case WM_DBCHANGE:
        DBChange(this);
        return true;
    case WM_RELOAD:
        Reload(this);
        return true;
    case WM_CODEASSIST: {
        const auto* message = static_cast<TklWindowMessage*>(event);
        WMCodeAssist(int(message->wParam), int(message->lParam));
        return true;
    }
    case QEvent::WindowTitleChange:
        if (FTaskButton)
            FTaskButton->setToolTip(windowTitle());
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TklForm::FormKeyDown(QWidget* focused, QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Alt) {
        if (TklAltBoxSelection* editor = altBoxSelectionOf(focused, this))
            editor->SetAltBoxSelection(true);
        return false;
    }
    if ((key != Qt::Key_PageUp && key != Qt::Key_PageDown) || !(event->modifiers() & Qt::ControlModifier))
        return false;
    if (FPageControl && FPageControl->count() > 1) {
        FPageControl->setFocus();
        QKeyEvent arrow(QEvent::KeyPress, key == Qt::Key_PageUp ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(FPageControl->tabBar(), &arrow);
    }
    return true;
}

void TklForm::FormKeyUp(QWidget* focused, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Alt)
        return;
    if (TklAltBoxSelection* editor = altBoxSelectionOf(focused, this))
        editor->SetAltBoxSelection(false);
}

QString TklForm::GetSchemaPrefix(const QString& Schema) const
{
    return GetSchemaPrefix(Schema, Schema);
}

QString TklForm::GetSchemaPrefix(const QString& Schema, const QString& ReferenceSchema) const
{
    const platform::db::Connection* connection = OwnerConnection();
    const QString loginUser = connection ? LogonSchemaName(connection->params().userName()) : QString();
    return SchemaPrefix(Schema, ReferenceSchema, SourceMode, GlobalScriptOption.Owner, loginUser);
}

QString TklForm::FormSettingsKey(const QString& name)
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\") + name;
}

bool TklForm::FormStateNormal() const
{
    return !(FormFrame()->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
}

void TklForm::ReadFormSize(const TklRegistry& reg)
{
    if (!FormStateNormal())
        return;
    QWidget* frame = FormFrame();
    frame->resize(reg.GetInteger(QStringLiteral("Width"), frame->width()),
        reg.GetInteger(QStringLiteral("Height"), frame->height()));
}

void TklForm::WriteFormSize(TklRegistry& reg) const
{
    if (!FormStateNormal())
        return;
    reg.writeInteger(QStringLiteral("Width"), FormFrame()->width());
    reg.writeInteger(QStringLiteral("Height"), FormFrame()->height());
}

TklForm* HoldingForm(const QWidget* widget)
{
    // As with a parent, the form found is not the caller's to keep const.
    for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<TklForm*>(w))
            return form;
    }
    return nullptr;
}

void SetFormImage(QWidget* Form, int ImageIndex)
{
    if (!Form || !MainWindow())
        return;
    const QIcon icon = MainWindow()->Picture(ImageIndex);
    Form->setWindowIcon(icon);
    if (auto* form = qobject_cast<TklForm*>(Form)) {
        form->FormFrame()->setWindowIcon(icon);
        if (TklTaskButton* button = form->TaskButton())
            button->setIcon(icon);
    }
}

QString TaskButtonCaption(const QString& caption)
{
    if (caption.size() <= kTaskCaptionLength)
        return caption;
    return caption.left(kTaskCaptionLength) + QChar(0x2026);
}

QString SchemaPrefix(
    const QString& schema, const QString& referenceSchema, TSourceMode mode, int ownerOption, const QString& loginUser)
{
    const QString trimmed = TrimBlanks(schema);
    const QString prefix = trimmed.isEmpty() ? QString() : QuoteIdentifier(schema) + QLatin1Char('.');
    if (mode == smShow)
        return prefix;
    switch (ownerOption) {
    case 0:
        return prefix;
    case 1:
        return trimmed == loginUser ? QString() : prefix;
    case 2:
        return trimmed == TrimBlanks(referenceSchema) ? QString() : prefix;
    default:
        return QString();
    }
}
