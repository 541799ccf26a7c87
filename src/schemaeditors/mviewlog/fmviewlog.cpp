#include "schemaeditors/mviewlog/fmviewlog.h"

#include "controls/kldbgrid.h"
#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "platform/db/records/dataset.h"
#include "schemaeditors/editorcontrols.h"
#include "schemaeditors/snapshotstorage.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"
#include "tableeditors/editor/editortexts.h"
#include "tableeditors/storage/rstorage.h"
#include "tableeditors/storage/segmentddl.h"
#include "tableeditors/storage/storagedictionary.h"

#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

namespace fmviewlogsql {
QString Log(const TfrmObject& connection)
{
    return QStringLiteral("SELECT A.LOG_OWNER, A.LOG_TABLE, ")
        + connection.VerStr(80000, QStringLiteral("A.ROWIDS, A.PRIMARY_KEY, "), QStringLiteral("' ', ' ', "))
        + SnapshotSegmentColumns(connection) + QStringLiteral(" FROM ")
        + (connection.DBAMODE ? QStringLiteral("DBA_MVIEW_LOGS") : QStringLiteral("USER_MVIEW_LOGS"))
        + QStringLiteral(" A, ALL_TABLES B WHERE A.LOG_OWNER = :OWNER AND A.MASTER = :NAME AND A.LOG_OWNER = "
                         "B.OWNER AND A.LOG_TABLE = B.TABLE_NAME");
}
} // namespace fmviewlogsql

namespace fmviewlogmsg {
const QString OwnerLabel = QStringLiteral("スキーマ");
const QString TableLabel = QStringLiteral("テーブル");
const QString KeyLabel = QStringLiteral("キー記録");
const QStringList Keys { QStringLiteral("PRIMARY KEY"), QStringLiteral("ROWID"), QStringLiteral("PRIMARY KEY, ROWID") };
const QString LogPage = QStringLiteral("ログ");
const QString TableMissing = QStringLiteral("テーブル名を入力して下さい。");
} // namespace fmviewlogmsg

constexpr int kLogKeyVersion = 80000;

struct TMViewLogDefinition
{
    QString LogOwner;
    QString LogTable;
    TMViewLogKey Key = mkNone;
    TStorageState Storage;
};

std::optional<TMViewLogDefinition> readLog(TfrmObject& connection, const QString& owner, const QString& table)
{
    platform::db::Query& query = connection.OpenSQL(fmviewlogsql::Log(connection), { owner, table });
    if (query.eof()) {
        query.close();
        return std::nullopt;
    }
    const auto text = [&](int field) { return query.field(field).asString().trimmed(); };
    TMViewLogDefinition log;
    log.LogOwner = text(0);
    log.LogTable = text(1);
    log.Key = MViewLogKey(text(2), text(3));
    ReadSnapshotSegment(query, 4, log.Storage);
    query.close();
    TStorageDictionary(connection, ConnectionStorageContext(connection, soMViewLog))
        .Read(log.LogOwner, log.LogTable, log.Storage, false, false);
    return log;
}

} // namespace

const TEditorKind& TfrmMViewlog::Kind()
{
    static const TEditorKind kind { QStringLiteral("MATERIALIZED VIEW LOG"), 62, QStringLiteral("MVIEWLOG"), true };
    return kind;
}

QWidget* TfrmMViewlog::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmMViewlog>(AOwner, args);
}

QStringList TfrmMViewlog::GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName)
{
    const std::optional<TMViewLogDefinition> log = readLog(AOwner, Schema, ObjectName);
    if (!log)
        return {};
    const QString table = SchemaPrefix(Schema, Schema, smText, GlobalScriptOption.Owner, AOwner.LoginUserName())
        + QuoteIdentifier(ObjectName);
    QStringList lines = MViewLogCreateScript(table,
        StorageCreateClauses(log->Storage, ScriptOptionsStorageContext(AOwner, soMViewLog, log->Storage)), log->Key,
        AOwner.DBVer);
    RemoveEmptyLines(lines);
    return lines;
}

TfrmMViewlog::TfrmMViewlog(QWidget* AOwner, const TOpenArgs& args)
    : TObjectEditor(AOwner, Kind(), args)
{
    setObjectName(QStringLiteral("frmMViewlog"));
    setupUi();
}

TfrmMViewlog::~TfrmMViewlog()
{
    grdLog->setDataSet(nullptr);
}

void TfrmMViewlog::setupUi()
{
    pnlName->setVisible(false);
    auto* form = new QFormLayout(tabDefine);
    cmbTableOwner = NewUpperCaseCombo(tabDefine, "cmbTableOwner");
    form->addRow(fmviewlogmsg::OwnerLabel, cmbTableOwner);
    cmbTableName = NewUpperCaseCombo(tabDefine, "cmbTableName");
    form->addRow(fmviewlogmsg::TableLabel, cmbTableName);
    cmbKey = new TklComboBox(tabDefine);
    cmbKey->setObjectName(QStringLiteral("cmbKey"));
    cmbKey->addItems(fmviewlogmsg::Keys);
    form->addRow(fmviewlogmsg::KeyLabel, cmbKey);
    WatchChanges({ cmbTableOwner, cmbTableName, cmbKey });
    cmbTableOwner->OnDropDown = [this] {
        QStringList users;
        Connection().GetUser(users, false);
        SetComboItems(*cmbTableOwner, users);
    };
    cmbTableName->OnDropDown = [this] {
        QStringList tables;
        Connection().GetObject(tables, cmbTableOwner->currentText(), QStringLiteral("TABLE"));
        SetComboItems(*cmbTableName, tables);
    };

    tabLog = new QWidget(pagObject);
    tabLog->setObjectName(QStringLiteral("tabLog"));
    auto* logLayout = new QVBoxLayout(tabLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    grdLog = new TklDBGridV(tabLog);
    grdLog->setObjectName(QStringLiteral("grdLog"));
    grdLog->setReadOnly(true);
    logLayout->addWidget(grdLog);
    qryLog = new platform::db::DataSet(this);
    qryLog->setObjectName(QStringLiteral("qryLog"));
    {
        const QSignalBlocker blocker(pagObject);
        pagObject->addTab(tabLog, fmviewlogmsg::LogPage);
    }
    fraStorage = AddStoragePage(tabStorage);
}

void TfrmMViewlog::InitialValues()
{
    cmbTableOwner->setCurrentText(SchemaText());
    cmbTableName->setCurrentText(NameText());
    cmbKey->setVisible(Connection().DBVer >= kLogKeyVersion);
    if (NameText().isEmpty())
        cmbKey->setCurrentIndex(mkPrimaryKey);
    QStringList tablespaces;
    Connection().GetTBS(tablespaces);
    fraStorage->SetTablespaces(tablespaces);
    fraStorage->SetObjectName(SchemaText(), NameText());
    fraStorage->Init(ConnectionStorageContext(Connection(), soMViewLog), NameText().isEmpty(), &Connection());
}

QWidget* TfrmMViewlog::PageOfMode(TOpenMode mode) const
{
    if (mode == omData)
        return tabLog;
    return mode == omSource ? tabSource : tabDefine;
}

QList<QWidget*> TfrmMViewlog::ExistingObjectPages() const
{
    return { tabSource, tabLog };
}

bool TfrmMViewlog::ReadDefinition()
{
    cmbTableOwner->setCurrentText(SchemaText());
    cmbTableName->setCurrentText(NameText());
    const std::optional<TMViewLogDefinition> log = readLog(Connection(), SchemaText(), NameText());
    if (!log)
        return false;
    FLogOwner = log->LogOwner;
    FLogTable = log->LogTable;
    cmbKey->setCurrentIndex(log->Key);
    fraStorage->SetObjectName(FLogOwner, FLogTable);
    fraStorage->Init(ConnectionStorageContext(Connection(), soMViewLog), false, &Connection());
    fraStorage->ShowState(log->Storage);
    cmbTableOwner->Save();
    cmbTableName->Save();
    cmbKey->Save();
    fraStorage->Save();
    return true;
}

bool TfrmMViewlog::NeedsRebuild() const
{
    return IsNew() || ActivePage() == tabSource || fraStorage->IsCreate() || cmbTableOwner->IsChanged()
        || cmbTableName->IsChanged() || cmbKey->IsChanged();
}

QStringList TfrmMViewlog::BuildCreateScript() const
{
    const QString owner = cmbTableOwner->currentText().trimmed();
    const QString table = GetSchemaPrefix(owner, owner) + QuoteIdentifier(cmbTableName->currentText().trimmed());
    return MViewLogCreateScript(
        table, fraStorage->GetSourceCreate(), TMViewLogKey(cmbKey->currentIndex()), Connection().DBVer);
}

QStringList TfrmMViewlog::BuildDropScript() const
{
    return MViewLogDropScript(SchemaText(), NameText());
}

QStringList TfrmMViewlog::DefinitionScript() const
{
    if (IsNew())
        return BuildCreateScript();
    if (NeedsRebuild())
        return BuildDropScript() + BuildCreateScript();
    return MViewLogAlterScript(cmbTableOwner->currentText().trimmed(), cmbTableName->currentText().trimmed(),
               fraStorage->GetSourceAlterN())
        + fraStorage->GetSourceAlterP();
}

QStringList TfrmMViewlog::SourcePrefix() const
{
    return IsNew() ? QStringList() : BuildDropScript();
}

bool TfrmMViewlog::CheckInput()
{
    if (cmbTableOwner->currentText().trimmed().isEmpty()) {
        ShowMessageBox(editortexts::SchemaMissing, MB_OK | MB_ICONWARNING);
        cmbTableOwner->setFocus();
        return false;
    }
    if (cmbTableName->currentText().trimmed().isEmpty()) {
        ShowMessageBox(fmviewlogmsg::TableMissing, MB_OK | MB_ICONWARNING);
        cmbTableName->setFocus();
        return false;
    }
    return ActivePage() != tabStorage || fraStorage->Check();
}

bool TfrmMViewlog::AfterRun()
{
    cmbSchema->setCurrentText(cmbTableOwner->currentText().trimmed());
    txtName->setText(cmbTableName->currentText().trimmed());
    return true;
}

void TfrmMViewlog::UpdateActions()
{
    TObjectEditor::UpdateActions();
    actDelete->setEnabled(!IsNew() && ActivePage() != tabLog);
}

void TfrmMViewlog::pagObjectChange()
{
    TObjectEditor::pagObjectChange();
    if (ActivePage() == tabLog && !IsNew())
        ShowLog();
}

void TfrmMViewlog::ShowLog()
{
    SetModified(false);
    qryLog->close();
    qryLog->query().setConnection(&Connection().dbsMain);
    try {
        qryLog->query().setSql(MViewLogRowsSQL(FLogOwner, FLogTable, SchemaText(), NameText()));
        qryLog->open();
    } catch (const std::exception&) {
        // a log table without the row address of its master's rows shows its own columns
        qryLog->close();
        qryLog->query().setSql(MViewLogTableSQL(FLogOwner, FLogTable));
        qryLog->open();
    }
    grdLog->setDataSet(qryLog);
}
