#include "admin/database/fdb.h"

#include "admin/alertlogs.h"

#include "admin/database/alertpage.h"
#include "admin/database/dbsql.h"
#include "admin/database/logfilepage.h"
#include "admin/database/memorypage.h"
#include "admin/database/parameterpage.h"
#include "admin/database/sgapage.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"

#include <QFileInfo>
#include <QLayout>
#include <QListWidget>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace fdbmsg {
const QString Title = QStringLiteral("データベース情報");
const QString SelectFolder = QStringLiteral("選択(&D)");
const QString SelectFolderHint
    = QStringLiteral("アラートログ格納フォルダを選択します。|アラートログ格納フォルダを選択します。");
const QString Sga = QStringLiteral("ＳＧＡ");
const QString Memory = QStringLiteral("メモリ");
const QString Param = QStringLiteral("初期化ﾊﾟﾗﾒｰﾀ");
const QString LogFile = QStringLiteral("ログファイル");
const QString Version = QStringLiteral("バージョン情報");
const QString AlertLog = QStringLiteral("アラート情報");
} // namespace fdbmsg

constexpr int kDatabaseWindowPicture = 1;
constexpr int kSelectFolderPicture = 17;

} // namespace

const TToolWindowKind& TfrmDB::Kind()
{
    static const TToolWindowKind kind { fdbmsg::Title, QStringLiteral("DB"), kDatabaseWindowPicture };
    return kind;
}

TfrmDB::TfrmDB(QWidget* AOwner)
    : TfrmToolWindow(AOwner, Kind())
{
    setObjectName(QStringLiteral("frmDB"));
    setupUi();
}

void TfrmDB::setupUi()
{
    actSelectFolder = NewCommand("actSelectFolder", fdbmsg::SelectFolder, fdbmsg::SelectFolderHint,
        kSelectFolderPicture, [this] { actSelectFolderExecute(); });
    actSelectFolder->setEnabled(false);
    tolCmd->addActions({ actRefresh, actSelectFolder, actExit });

    pagDB = new QTabWidget(this);
    pagDB->setObjectName(QStringLiteral("pagDB"));
    tabSGA = new TSgaPage(pagDB);
    tabSGA->setObjectName(QStringLiteral("tabSGA"));
    pagDB->addTab(tabSGA, fdbmsg::Sga);
    tabMemory = new TMemoryPage(pagDB);
    tabMemory->setObjectName(QStringLiteral("tabMemory"));
    pagDB->addTab(tabMemory, fdbmsg::Memory);
    tabParam = new TParameterPage(pagDB);
    tabParam->setObjectName(QStringLiteral("tabParam"));
    pagDB->addTab(tabParam, fdbmsg::Param);
    tabLogFile = new TLogFilePage(pagDB);
    tabLogFile->setObjectName(QStringLiteral("tabLogFile"));
    pagDB->addTab(tabLogFile, fdbmsg::LogFile);
    tabVersion = new QWidget(pagDB);
    tabVersion->setObjectName(QStringLiteral("tabVersion"));
    auto* version = new QVBoxLayout(tabVersion);
    version->setContentsMargins(0, 0, 0, 0);
    lstVersion = new QListWidget(tabVersion);
    lstVersion->setObjectName(QStringLiteral("lstVersion"));
    version->addWidget(lstVersion);
    pagDB->addTab(tabVersion, fdbmsg::Version);
    tabAlertLog = new TAlertPage(pagDB);
    tabAlertLog->setObjectName(QStringLiteral("tabAlertLog"));
    pagDB->addTab(tabAlertLog, fdbmsg::AlertLog);
    pagDB->setCurrentWidget(tabSGA);
    layout()->addWidget(pagDB);
    qryVersion = new TklQuery(this);
    qryVersion->setObjectName(QStringLiteral("qryVersion"));

    connect(pagDB, &QTabWidget::currentChanged, this, [this] {
        actSelectFolder->setEnabled(pagDB->currentWidget() == tabAlertLog);
        RunCommand([this] { Reload(pagDB); });
    });
    connect(tabParam, &TParameterPage::ReloadRequested, this, [this] { RunCommand([this] { Reload(tabParam); }); });
    const auto changeParameter = [this] {
        RunCommand([this] {
            if (tabParam->lstParameterDblClick(Connection()))
                Reload(tabParam);
        });
    };
    connect(tabParam, &TParameterPage::ChangeRequested, this, changeParameter);
    connect(tabParam->lstParameter, &QTreeWidget::itemDoubleClicked, this, changeParameter);
    connect(tabLogFile, &TLogFilePage::Changed, this, [this] { Reload(tabLogFile); });
    connect(tabMemory, &TMemoryPage::Committed, this, [this] { Reload(tabMemory); });
    resize(900, 600);
}

QString TfrmDB::DatabaseName() const
{
    return Connection().MainConnection().params().database();
}

void TfrmDB::FormCreate()
{
    TfrmToolWindow::FormCreate();
    tabAlertLog->GetAlertLog(DatabaseName());
}

void TfrmDB::ConnectionChanged()
{
    tabLogFile->SetConnection(&Connection());
    tabMemory->SetConnection(&Connection());
}

QString TfrmDB::DiagnosticTraceFolder()
{
    QString folder;
    try {
        platform::db::Query& query = Connection().OpenSQL(dbsql::DiagTrace);
        if (!query.eof())
            folder = query.field(0).asString();
        query.close();
    } catch (const platform::db::DatabaseError&) {
        return {}; // a server before V$DIAG_INFO, or a user who may not read it
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

void TfrmDB::Reload(QObject* Sender)
{
    const TSqlWaitCursor cursor;
    TfrmToolWindow::Reload(Sender);
    QWidget* page = pagDB->currentWidget();
    if (page == tabAlertLog) {
        if (!HasAlertFolder(DatabaseName())) {
            const QString diagnostics = DiagnosticTraceFolder();
            if (diagnostics.isEmpty())
                tabAlertLog->actSelectFolderExecute(DatabaseName());
            else
                SetAlertFolder(DatabaseName(), diagnostics);
        }
        tabAlertLog->GetAlertLog(DatabaseName());
    }
    if (page == tabSGA)
        tabSGA->Load(Connection());
    tabSGA->SetBufferHint(Connection().DBVer);
    if (page == tabVersion)
        LoadVersion();
    if (page == tabMemory)
        tabMemory->Load();
    if (page == tabParam)
        tabParam->Load();
    if (page == tabLogFile)
        tabLogFile->Load();
}

void TfrmDB::LoadVersion()
{
    lstVersion->setUpdatesEnabled(false);
    lstVersion->clear();
    const auto done = qScopeGuard([this] {
        qryVersion->close();
        lstVersion->setUpdatesEnabled(true);
    });
    try {
        qryVersion->setSql(dbsql::Version);
        for (qryVersion->open(); !qryVersion->eof(); qryVersion->next())
            lstVersion->addItem(qryVersion->field(0).asString());
    } catch (const platform::db::DatabaseError&) {
        ShowPrivilegeWarning();
    }
}

void TfrmDB::actSelectFolderExecute()
{
    tabAlertLog->actSelectFolderExecute(DatabaseName());
}
