// The connection window: creation and connection set-up, registration in the main window, activation, close
// and the window's own layout settings.

#include "connections/fobject.h"

#include "connections/commands/objectmenu.h"
#include "connections/fobjectsql.h"
#include "connections/fproject.h"
#include "connections/objectpane.h"
#include "connections/options/objectshortcuts.h"
#include "connections/treepopup.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/readornone.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/kltaskbutton.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/klregistry.h"
#include "shell/sqlquoting.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace {

namespace fobjectmsg {
const QString Connecting = QStringLiteral("データベースに接続中です．．．");
const QString CaptionPrefix = QStringLiteral("オブジェクトリスト - ");
const QString VersionUnreadable
    = QStringLiteral("データベースのバージョンを読み取れませんでした。バージョン 8.0 のデータベースとして扱います。");
const QString OpenTransaction = QStringLiteral("未コミットのトランザクションがあります。\r\n%1\r\n\r\n"
                                               "コミットしますか？\r\n"
                                               "［はい］コミット　［いいえ］ロールバック　［キャンセル］閉じない");
const QString RdsReconnected = QStringLiteral("Amazon RDSへの接続が切断され再接続されました。\r\n"
                                              "[オプション]-[データ]-[データ編集時に自動的に COMMIT する]を\r\n"
                                              "有効にするのを推奨します。");
} // namespace fobjectmsg

constexpr int kWindowPicture = 94;
// the narrowest the tree panel gets from the stored settings
constexpr int kSplitterMinSize = 30;
constexpr int kTaskCaptionLimit = 12;
constexpr int kTaskCaptionKept = 10;
constexpr qint64 kCharacterSetClientVersion = 901999999;

const QString kObjectSettingsKey = QStringLiteral("OBJECT");
// The window's frame size until its settings say otherwise.
constexpr QSize kDesignedSize(760, 500);

// The lowest server version the program works with (8.0), taken when no version can be read.
constexpr TDBVersion kLowestSupportedVersion { 80000, 8000000 };

} // namespace

QString AuthModeLine(int Mode)
{
    switch (Mode) {
    case 1:
        return QStringLiteral("AuthMode=SysDBA");
    case 2:
        return QStringLiteral("AuthMode=SysOper");
    default:
        return QStringLiteral("AuthMode=Normal");
    }
}

void AddLogonLines(platform::db::ConnectionParams& params, const QString& SID, const QString& UserID,
    const QString& Password, const QString& authLine, const QString& i_sCharSet)
{
    params.add(QStringLiteral("User_Name=") + UserID);
    params.add(QStringLiteral("Password=") + Password);
    params.add(QStringLiteral("Database=") + SID);
    params.add(authLine);
    params.add(QStringLiteral("OSAuthent=No"));
    if (OciVersion > kCharacterSetClientVersion)
        params.add(QStringLiteral("CharacterSet=") + i_sCharSet);
}

std::optional<TDBVersion> ParseDBVersion(const QString& versionText)
{
    // the numbers standing first, up to four of them; the parts that are missing count as 0
    int parts[4] = { 0, 0, 0, 0 };
    int read = 0;
    for (const QString& part : versionText.split(u'.')) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        if (!ok || number < 0 || read == 4)
            break;
        parts[read++] = number;
    }
    if (read == 0)
        return std::nullopt;
    return TDBVersion { parts[0] * 10000 + parts[1] * 100 + parts[2],
        parts[0] * 1000000 + parts[1] * 10000 + parts[2] * 100 + parts[3] };
}

bool NeedsWideMemoMapping(int DBVer, const QString& characterSet)
{
    return (DBVer < 90000 || DBVer >= 110000) && characterSet != QLatin1String("UTF8");
}

QString ConnectionTaskCaption(const QString& UserID, const QString& SID)
{
    const QString caption = UserID + QLatin1Char('@') + SID;
    if (caption.size() > kTaskCaptionLimit)
        return caption.left(kTaskCaptionKept) + QStringLiteral("…");
    return caption;
}

TfrmObject::TfrmObject(QWidget* AOwner)
    : QWidget(nullptr)
{
    Q_UNUSED(AOwner)
    setupUi();
}

TfrmObject::~TfrmObject()
{
    // nothing may leave a destructor: what fails here is left undone
    try {
        UnregisterConnection();
        if (FTaskButton && MainWindow())
            MainWindow()->RemoveTaskButton(FTaskButton);
    } catch (...) {
    }
}

void TfrmObject::setupUi()
{
    qryExec = new TklQuery(this, &dbsMain);
    qryExecBG = new TklQuery(this, &dbsBG);
    qryExecTrace = new TklQuery(this);
    qryObject = new TklQuery(this, &dbsMain);
    qrySQL1 = new TklQuery(this, &dbsBG);
    qrySQL2 = new TklQuery(this, &dbsBG);
    qryKeepAlive = new TklQuery(this, &dbsMain);
    qryCodeAssist = new TklQuery(this, &dbsMain);
    tmrConnect = new QTimer(this);
    FObjectPane = new TObjectPane(*this, this);
    FObjectPane->ChooseUsers = [this] { return TfrmProject::ShowWindow(*this); };
    new TTreePopup(*this, *FObjectPane);
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuMain"));
    FObjectMenu = new TObjectMenu(*this, *FObjectPane, *menuBar);
    FObjectPane->OnOpen = [this] { FObjectMenu->actOpen->trigger(); };
    FObjectPane->OnTreeChange = [this] {
        FObjectMenu->mnuObjectClick();
        ShowObject(false);
    };
    FObjectPane->OnListed = [this] { FObjectMenu->mnuObjectClick(); };
    connect(tmrConnect, &QTimer::timeout, this, [this] { tmrConnectTimer(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar);
    layout->addWidget(FObjectPane);
}

QMdiSubWindow* TfrmObject::SubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

TfrmObject* TfrmObject::Create(QWidget* AOwner, const QString& SID, const QString& UserID, const QString& Password,
    int Mode, const QString& i_sCharSet, int p_nAcsPoint)
{
    TSqlWaitCursor waitCursor;
    TMainWindowAccess* main = MainWindow();
    if (main)
        main->SetStatusText(fobjectmsg::Connecting);
    auto* form = new TfrmObject(AOwner);
    // the new window, shown while it connects, takes the maximised state of the window in front from it
    QPointer<QMdiSubWindow> front;
    if (main && !main->MDIChildren().isEmpty())
        front = qobject_cast<QMdiSubWindow*>(main->MDIChildren().constFirst()->parentWidget());
    const bool frontMaximized = front && front->isMaximized();
    try {
        if (main) {
            QMdiSubWindow* frame = main->AddMdiChild(form, [form] { form->FormActivate(); });
            frame->resize(kDesignedSize);
            form->setWindowIcon(main->Picture(kWindowPicture));
            frame->setWindowIcon(form->windowIcon());
        }
        form->setWindowTitle(fobjectmsg::CaptionPrefix + UserID + QStringLiteral(" @ ") + SID);
        if (main)
            main->ShowChildWindow(form);
        form->Connect(SID, UserID, Password, Mode, i_sCharSet, p_nAcsPoint);
    } catch (...) {
        if (QMdiSubWindow* frame = form->SubWindow())
            delete frame;
        else
            delete form;
        // the window that was in front comes back to the front, maximised as it was
        if (front) {
            if (frontMaximized)
                front->showMaximized();
            main->ShowChildWindow(front->widget());
        }
        if (main) {
            // the connecting notice goes; the current connection's object count comes back
            main->SetStatusText(QString());
            main->SetDefMessage();
        }
        throw;
    }
    if (main)
        main->SetDefMessage();
    return form;
}

void TfrmObject::Connect(const QString& SID, const QString& UserID, const QString& Password, int Mode,
    const QString& i_sCharSet, int p_nAcsPoint)
{
    if (!GlobalOption.OracleHome.isEmpty()) {
        const QString home = GlobalOption.OracleHome;
        FDcDriver = { home + QStringLiteral("/lib/libclntsh.so"), home, home + QStringLiteral("/network/admin") };
    }
    InitDBControls();

    platform::db::ConnectionParams& main = dbsMain.params();
    AddLogonLines(main, SID, UserID, Password, AuthModeLine(Mode), i_sCharSet);
    main.add(QStringLiteral("MetadefSchema=") + UserID);
    main.add(QStringLiteral("MonitorBy=Custom"));
    // an Amazon RDS access point may end idle sessions: all three connections log on again by themselves
    for (platform::db::Connection* connection : { &dbsMain, &dbsBG, &dbsTrace })
        connection->setAutoReconnect(p_nAcsPoint == 1);
    dbsMain.setRestoredHandler([this] { dbsMainRestored(); });
    dbsMain.open();
    // a password in its grace period: the user is told the days left and works on
    if (const auto warning = dbsMain.logonWarning())
        ShowMessageBox(warning->message(), MB_OK | MB_ICONWARNING);

    platform::db::ConnectionParams& background = dbsBG.params();
    AddLogonLines(background, SID, UserID, Password, QStringLiteral("AuthMode=Default"), i_sCharSet);
    background.setValue(QStringLiteral("AuthMode"), main.value(QStringLiteral("AuthMode")));
    AddLogonLines(dbsTrace.params(), SID, UserID, Password, QStringLiteral("AuthMode=SysDBA"), i_sCharSet);
    qryExecTrace->setConnection(&dbsTrace);

    ReadInstance();
    G_sCharSet = i_sCharSet;
    G_nAcsPoint = p_nAcsPoint;
    ReadVersion();
    ReadDBAMode();
    ReadMySID();
    SetSessionDateFormat();
    const QString logonUser = FixLogonUser(UserID);
    const QString text = logonUser + QStringLiteral(" @ ") + SID;
    // the caption names the session's user as the database spells it, not as it was typed
    setWindowTitle(fobjectmsg::CaptionPrefix + text);
    if (NeedsWideMemoMapping(DBVer, main.value(QStringLiteral("CharacterSet"))))
        dbsMain.addMapRule(platform::db::FieldType::Clob, platform::db::FieldType::WideLongString);
    CheckDBType();
    // a second connection of the same user is told apart by the number its selector item got
    const QString registered = RegisterConnection(text);
    setWindowTitle(fobjectmsg::CaptionPrefix + registered);
    SetupTree();
    SetShortCut(*this);
    CreateTaskButton(logonUser, SID + registered.mid(text.size()));
    SetOptionKeepAlive();
}

void TfrmObject::SetOptionKeepAlive()
{
    if (!GlobalOption.KeepAliveEnabled) {
        tmrConnect->stop();
        return;
    }
    tmrConnect->start(std::max(1, GlobalOption.KeepAliveInterval) * 1000);
}

void TfrmObject::tmrConnectTimer()
{
    if (!dbsMain.isOpen()) {
        tmrConnect->stop();
        return;
    }
    platform::db::ReadOrNone("the keep-alive leaves a broken connection to the next statement", [this] {
        qryKeepAlive->close();
        qryKeepAlive->setSql(fobjectsql::KeepAlive);
        qryKeepAlive->open();
        qryKeepAlive->close();
    });
}

void TfrmObject::InitDBControls()
{
    // the data layer passes every text as written: no escape, macro or parameter-marker rewriting
    const auto queries = findChildren<TklQuery*>();
    for (TklQuery* query : queries)
        query->setParamCreation(false);
}

void TfrmObject::ReadInstance()
{
    platform::db::ReadOrNone("a session that may not read V$INSTANCE names no instance", [this] {
        platform::db::Query& query = OpenSQL(fobjectsql::SelectInstance);
        if (!query.eof())
            dbsMain.params().add(QStringLiteral("Instance=") + query.field(0).asString());
        query.close();
    });
}

void TfrmObject::ReadVersion()
{
    if (CmdLineDBVersion >= 1) {
        DBVer = CmdLineDBVersion;
        DBVerEx = CmdLineDBVersion;
        return;
    }
    for (const QString& sql : { fobjectsql::SelectVersion, fobjectsql::SelectInstanceVersion }) {
        const std::optional<QString> versionText
            = platform::db::ReadOrNone("an unreadable version is looked for in the next view", [this, &sql] {
                  platform::db::Query& query = OpenSQL(sql);
                  const QString text = query.eof() ? QString() : query.field(0).asString();
                  query.close();
                  return text;
              });
        if (!versionText)
            continue;
        if (const std::optional<TDBVersion> version = ParseDBVersion(*versionText)) {
            DBVer = version->DBVer;
            DBVerEx = version->DBVerEx;
            return;
        }
    }
    DBVer = kLowestSupportedVersion.DBVer;
    DBVerEx = kLowestSupportedVersion.DBVerEx;
    ShowMessageBox(fobjectmsg::VersionUnreadable, MB_OK | MB_ICONWARNING);
}

void TfrmObject::ReadDBAMode()
{
    DBAMODE = platform::db::ReadOrNone("a session that may not read its roles has no DBA role", [this] {
        platform::db::Query& query = OpenSQL(fobjectsql::SelectDBARole);
        // compared as text: any count but 0 sorts at or after "1"
        const bool dba = !query.eof() && query.field(0).asString().compare(QStringLiteral("1")) >= 0;
        query.close();
        return dba;
    }).value_or(false);
}

void TfrmObject::ReadMySID()
{
    MYSID = platform::db::ReadOrNone("a session that may not read V$MYSTAT has no known SID", [this] {
        platform::db::Query& query = OpenSQL(fobjectsql::SelectMySID);
        const int sid = query.eof() ? 0 : int(query.field(0).asInteger());
        query.close();
        return sid;
    }).value_or(0);
}

void TfrmObject::SetSessionDateFormat()
{
    QString format;
    if (GlobalOption.NLSDateFormat == 1)
        format = GlobalOption.DateFormat + QLatin1Char(' ') + GlobalOption.TimeOracle;
    else if (GlobalOption.NLSDateFormat == 2)
        format = GlobalOption.DateFormat;
    else
        return;
    platform::db::ReadOrNone("a date format the server refuses leaves the session's own",
        [this, &format] { ExecuteSQL(fobjectsql::AlterDateFormat + QuoteLiteral(format)); });
}

QString TfrmObject::FixLogonUser(const QString& UserID)
{
    const QString sessionUser = GetMyUserName();
    platform::db::ConnectionParams& params = dbsMain.params();
    if (params.userName().isEmpty())
        params.setValue(QStringLiteral("OSAuthent"), QStringLiteral("Yes"));
    if (!sessionUser.isEmpty() && sessionUser != params.userName()) {
        params.setValue(QStringLiteral("User_Name"), sessionUser);
        return sessionUser;
    }
    return UserID;
}

void TfrmObject::CheckDBType()
{
    G_wDBType = dbtNomal;
    if (DBVerEx <= 11999999)
        return;
    platform::db::ReadOrNone("a database that cannot tell whether it is a container is a plain one", [this] {
        if (!dbsBG.isOpen())
            dbsBG.open();
        qrySQL1->setSql(fobjectsql::SelectDBType);
        qrySQL1->open();
        if (!qrySQL1->eof() && qrySQL1->field(0).asString() == QStringLiteral("YES"))
            G_wDBType = qrySQL1->field(1).asString().isEmpty() ? dbtCDB : dbtPDB;
    });
    qrySQL1->close();
}

QString TfrmObject::RegisterConnection(const QString& text)
{
    TMainWindowAccess* main = MainWindow();
    if (!main)
        return text;
    const QString registered = main->AddConnection(text, this);
    main->ShowWorkSpace(nullptr);
    const QWidgetList children = main->MDIChildren();
    for (QWidget* child : children)
        SendWindowMessage(child, WM_DBCHANGE);
    return registered;
}

void TfrmObject::SetupTree()
{
    Disp = 0;
    TklRegistry reg;
    if (reg.openKey(ObjectTreeKey(dbsMain.params().database()), false)) {
        Disp = reg.GetInteger(QStringLiteral("Disp"), 0);
        reg.closeKey();
    }
    FObjectPane->InitTree();
    FObjectPane->InitList();
    LoadFormSettings();
    // the cascade puts a second window lower and further right, the saved size may be larger than the area
    if (QMdiSubWindow* frame = SubWindow())
        KeepFrameInMdiArea(*frame);
}

void TfrmObject::CreateTaskButton(const QString& UserID, const QString& SID)
{
    TMainWindowAccess* main = MainWindow();
    if (!main)
        return;
    FTaskButton = new TklTaskButton(this);
    FTaskButton->SetCaption(ConnectionTaskCaption(UserID, SID));
    FTaskButton->setIcon(main->Picture(kWindowPicture));
    FTaskButton->setToolTip(windowTitle());
    main->AddTaskButton(FTaskButton);
    FTaskButton->setChecked(true);
    connect(FTaskButton, &QToolButton::clicked, this, [this] {
        if (MainWindow())
            MainWindow()->ShowChildWindow(this);
    });
    main->ScrollTaskBarToEnd();
}

bool TfrmObject::IsRegistered() const
{
    return MainWindow() && MainWindow()->HasConnection(this);
}

void TfrmObject::FormActivate()
{
    // while it connects the window has no selector item to select
    if (!IsRegistered())
        return;
    MainWindow()->SelectConnectionWindow(this);
    if (FTaskButton)
        FTaskButton->setChecked(true);
    MainWindow()->ObjectFrontShow(this);
    FObjectMenu->mnuObjectClick();
}

bool TfrmObject::FormCloseQuery()
{
    // when the program ends, the main window has asked every window once already: the kept answer about the
    // open transaction is acted on now
    if (!MainWindow() || MainWindow()->ChildrenAgreedToClose())
        return AskOpenTransaction();
    // a question runs the events of its dialog, in which a window may go
    const QList<QPointer<TklForm>> owned = OwnedWindows();
    for (auto i = owned.size() - 1; i >= 0; --i) {
        if (owned[i] && !owned[i]->CloseQuery())
            return false;
    }
    return AskOpenTransaction();
}

QList<QPointer<TklForm>> TfrmObject::OwnedWindows() const
{
    QList<QPointer<TklForm>> owned;
    if (!MainWindow())
        return owned;
    for (QWidget* child : MainWindow()->MDIChildren()) {
        if (auto* form = qobject_cast<TklForm*>(child); form && form->Owner() == this)
            owned.append(form);
    }
    return owned;
}

void TfrmObject::CloseOwnedWindows()
{
    for (const QPointer<TklForm>& form : OwnedWindows()) {
        if (form)
            form->CloseAgreed();
    }
}

std::optional<int> TfrmObject::AskTransactionEnd()
{
    const QString connection = dbsMain.params().userName() + QStringLiteral(" @ ") + dbsMain.params().database();
    const int answer = ShowMessageBox(fobjectmsg::OpenTransaction.arg(connection), MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer != IDYES && answer != IDNO)
        return std::nullopt;
    return answer;
}

bool TfrmObject::CloseQuery()
{
    if (dbsMain.inTransaction() && !L_nEndAnswer)
        L_nEndAnswer = AskTransactionEnd();
    return L_nEndAnswer.has_value() || !dbsMain.inTransaction();
}

bool TfrmObject::AskOpenTransaction()
{
    const std::optional<int> kept = std::exchange(L_nEndAnswer, std::nullopt);
    if (!dbsMain.inTransaction())
        return true;
    const std::optional<int> answer = kept ? kept : AskTransactionEnd();
    if (!answer)
        return false;
    try {
        if (answer == IDYES)
            dbsMain.commit();
        else
            dbsMain.rollback();
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
    return true;
}

void TfrmObject::FormClose()
{
    if (MainWindow())
        MainWindow()->SetStatusText(QString());
    SaveFormSettings();
    FObjectPane->SaveColumnWidths();
    TklRegistry reg;
    if (reg.openKey(ObjectTreeKey(dbsMain.params().database()), true)) {
        reg.writeInteger(QStringLiteral("Disp"), Disp);
        reg.closeKey();
    }
    // the windows it owns have agreed to close: they go while their connection is still open
    CloseOwnedWindows();
    dbsMain.close();
    dbsBG.close();
    dbsTrace.close();
    UnregisterConnection();
    if (FTaskButton && MainWindow())
        MainWindow()->RemoveTaskButton(FTaskButton);
    ObjectCopyList().clear();
}

void TfrmObject::UnregisterConnection()
{
    TMainWindowAccess* main = MainWindow();
    if (!main || !main->RemoveConnection(this))
        return;
    main->ShowWorkSpace(this);
    // a window told may close, and take the windows it owns along
    QList<QPointer<QWidget>> children;
    for (QWidget* child : main->MDIChildren())
        children.append(child);
    for (const QPointer<QWidget>& child : children) {
        if (child && child != this)
            SendWindowMessage(child, WM_DBCHANGE);
    }
}

void TfrmObject::dbsMainRestored()
{
    if (G_nAcsPoint == 1 && !GlobalOption.UpdateToCommit)
        ShowMessageBox(fobjectmsg::RdsReconnected, MB_OK);
}

void TfrmObject::LoadFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(TklForm::FormSettingsKey(kObjectSettingsKey), true))
        return;
    QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
    if (MainWindow() && MainWindow()->MDIChildren().size() == 1) {
        if (reg.GetInteger(QStringLiteral("WindowState"), 0) == 2)
            frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
        else
            frame->setWindowState(frame->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    }
    if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        frame->resize(reg.GetInteger(QStringLiteral("Width"), frame->width()),
            reg.GetInteger(QStringLiteral("Height"), frame->height()));
    }
    SetTreeWidth(reg.GetInteger(QStringLiteral("TreeWidth"), FObjectPane->pnlTree->width()));
    reg.closeKey();
}

void TfrmObject::SaveFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(TklForm::FormSettingsKey(kObjectSettingsKey), true))
        return;
    const QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
    const Qt::WindowStates state = frame->windowState();
    const int stateValue = state & Qt::WindowMinimized ? 1 : state & Qt::WindowMaximized ? 2 : 0;
    reg.writeInteger(QStringLiteral("WindowState"), stateValue);
    if (stateValue == 0) {
        reg.writeInteger(QStringLiteral("Width"), frame->width());
        reg.writeInteger(QStringLiteral("Height"), frame->height());
    }
    reg.writeInteger(QStringLiteral("TreeWidth"), FObjectPane->pnlTree->width());
    reg.closeKey();
}

void TfrmObject::SetTreeWidth(int width)
{
    QSplitter* splitter = FObjectPane->spl1;
    const QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    const int treeWidth = std::max(width, kSplitterMinSize);
    splitter->setSizes({ treeWidth, std::max(total - treeWidth, 1) });
}

bool TfrmObject::event(QEvent* event)
{
    switch (int(event->type())) {
    case WM_RELOAD:
        RunCommand([this] { ShowObject(false); });
        return true;
    case QEvent::WindowTitleChange:
        if (FTaskButton)
            FTaskButton->SetCaption(windowTitle());
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TfrmObject::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    if (QMdiSubWindow* frame = SubWindow()) {
        frame->hide();
        frame->deleteLater();
    } else {
        deleteLater();
    }
}

void TfrmObject::ShowTree()
{
    FObjectPane->ShowTree();
}

void TfrmObject::ShowObject(bool IsGrep)
{
    FObjectPane->ShowObject(IsGrep);
}

int TfrmObject::ObjectCount() const
{
    return FObjectPane->ObjectCount();
}

int TfrmObject::SelectedObjectCount() const
{
    return FObjectPane->SelectedObjectCount();
}

void TfrmObject::SetObjectListReport(bool report)
{
    FObjectPane->SetObjectListReport(report);
}
