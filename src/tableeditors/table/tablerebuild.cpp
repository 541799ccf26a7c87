#include "tableeditors/table/tablerebuild.h"
#include "tableeditors/editor/dependentscripts.h"
#include "tableeditors/editor/editortexts.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "shell/ddl/ddlapply.h"
#include "shell/ddl/fddlexec.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/kldict.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"

#include <algorithm>
#include <stdexcept>

namespace {

namespace tablerebuildsql {
const QString ColumnTypes
    = QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
const QString KeyNames = QStringLiteral("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND "
                                        "TABLE_NAME = :NAME AND CONSTRAINT_TYPE IN ('P', 'U')");
const QString Indexes = QStringLiteral(
    "SELECT OWNER, INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY "
    "INDEX_NAME");
const QString Triggers = QStringLiteral("SELECT OWNER, TRIGGER_NAME FROM ALL_TRIGGERS WHERE TABLE_OWNER = :OWNER AND "
                                        "TABLE_NAME = :TABLENAME ORDER BY TRIGGER_NAME");
// The foreign keys of other tables: the table's own references come back with its CREATE.
const QString ReferencingKeys = QStringLiteral(
    "SELECT A.OWNER, A.CONSTRAINT_NAME FROM ALL_CONSTRAINTS A, ALL_CONSTRAINTS B WHERE A.R_OWNER = B.OWNER AND "
    "A.R_CONSTRAINT_NAME = B.CONSTRAINT_NAME AND B.OWNER = :OWNER AND B.TABLE_NAME = :NAME AND NOT (A.OWNER = "
    "B.OWNER AND A.TABLE_NAME = B.TABLE_NAME)");
QString StoredColumns(const TfrmObject& connection)
{
    return QStringLiteral("SELECT COLUMN_NAME, COLUMN_ID FROM ")
        + connection.VerStr(110000, QStringLiteral("ALL_TAB_COLS "), QStringLiteral("ALL_TAB_COLUMNS "))
        + QStringLiteral("WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ")
        + connection.VerStr(110000, QStringLiteral("AND HIDDEN_COLUMN = 'NO' AND VIRTUAL_COLUMN = 'NO'"), QString());
}
const QString RowCount = QStringLiteral("SELECT COUNT(*) FROM %1");
} // namespace tablerebuildsql

namespace tablerebuildmsg {
const QString NoChanges = QStringLiteral("変更箇所が見つかりませんでした。");
const QString DataLost = QStringLiteral("テーブルを再作成する為、既存のデータは全て失われます。\n"
                                        "また、テーブルの作成に失敗しても、テーブルは削除されますのでご注意ください。\n"
                                        "処理を続行しますか？");
const QString SourceBackup = QStringLiteral("ソース修正時には、既存のデータは別テーブルに退避され、"
                                            "再作成後のテーブルは空になります。\n処理を続行しますか？");
const QString LongColumn = QStringLiteral("LONG型またはLONG RAW型の列を持つテーブルは、データと依存オブジェクトを"
                                          "失う為、再作成できません。\n先に列をCLOB型またはBLOB型に変更して下さい。");
const QString DependentsMissing = QStringLiteral("次の依存オブジェクトのスクリプトを作成できない為、テーブルを"
                                                 "再作成できません。\n%1");
const QString BackupKept = QStringLiteral("再作成後のテーブルの件数(%1)が退避テーブル %2 の件数(%3)と一致しない為、"
                                          "退避テーブルを残しました。");
const QString BackupKeptAfterError = QStringLiteral("エラーが発生した為、退避テーブル %1 を残しました。");
} // namespace tablerebuildmsg

constexpr int kPurgeVersion = 100000;
constexpr int kIndexKind = 46;
constexpr int kTriggerKind = 57;
constexpr int kConstraintKind = 66;

QString qualified(const QString& schema, const QString& name)
{
    return QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name);
}

// Sets the program-wide flag of a running table apply for as long as it lives.
class TCallFromTable
{
public:
    TCallFromTable()
        : FBefore(GlobalOption.flgCallFromTbl)
    {
        GlobalOption.flgCallFromTbl = true;
    }
    ~TCallFromTable() { GlobalOption.flgCallFromTbl = FBefore; }
    TCallFromTable(const TCallFromTable&) = delete;
    TCallFromTable& operator=(const TCallFromTable&) = delete;

private:
    bool FBefore;
};

QList<QStringList> readRows(TfrmObject& connection, const QString& text, const QStringList& params, int fields)
{
    QList<QStringList> rows;
    platform::db::Query& query = connection.OpenSQL(text, params);
    try {
        for (; !query.eof(); query.next()) {
            QStringList row;
            for (int i = 0; i < fields; ++i)
                row.append(query.field(i).asString());
            rows.append(row);
        }
    } catch (...) {
        query.close();
        throw;
    }
    query.close();
    return rows;
}

bool hasLongColumn(TfrmObject& connection, const QString& schema, const QString& name)
{
    const QList<QStringList> types = readRows(connection, tablerebuildsql::ColumnTypes, { schema, name }, 1);
    return std::any_of(types.cbegin(), types.cend(),
        [](const QStringList& row) { return row[0] == QLatin1String("LONG") || row[0] == QLatin1String("LONG RAW"); });
}

// The indexes (those not shown as a key), triggers and other tables' foreign keys that a DROP of the table destroys.
QList<TDependent> dependentsOf(TfrmObject& connection, const QString& schema, const QString& name)
{
    QStringList keys;
    for (const QStringList& row : readRows(connection, tablerebuildsql::KeyNames, { schema, name }, 1))
        keys.append(row[0]);
    QList<TDependent> dependents;
    for (const QStringList& row : readRows(connection, tablerebuildsql::Indexes, { schema, name }, 2)) {
        if (!(row[0] == schema && keys.contains(row[1])))
            dependents.append({ kIndexKind, row[0], row[1] });
    }
    for (const QStringList& row : readRows(connection, tablerebuildsql::Triggers, { schema, name }, 2))
        dependents.append({ kTriggerKind, row[0], row[1] });
    for (const QStringList& row : readRows(connection, tablerebuildsql::ReferencingKeys, { schema, name }, 2))
        dependents.append({ kConstraintKind, row[0], row[1] });
    return dependents;
}

qint64 rowCount(TfrmObject& connection, const QString& schema, const QString& name)
{
    const QList<QStringList> rows = readRows(connection, tablerebuildsql::RowCount.arg(qualified(schema, name)), {}, 1);
    return rows.value(0).value(0).toLongLong();
}

bool askRecreation(const QString& text)
{
    return ShowMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

} // namespace

QString BackupTableName(const QString& truncatedName, const QDateTime& now)
{
    return truncatedName + u'_' + now.toString(QStringLiteral("MMddHHmmss"));
}

QList<TCopiedColumn> CopiedColumns(const QList<TTableColumn>& rows, const QList<TDictionaryColumn>& stored)
{
    QList<TCopiedColumn> columns;
    for (const TDictionaryColumn& column : stored) {
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
            [&](const TTableColumn& r) { return r.LoadPosition == column.ColumnId && !r.Name.trimmed().isEmpty(); });
        if (row != rows.cend())
            columns.append({ row->Name.trimmed(), column.Name });
    }
    return columns;
}

QStringList TableRebuildScript(const TTableRebuildPlan& plan)
{
    const QString table = qualified(plan.Schema, plan.Name);
    QStringList lines;
    if (!plan.BackupName.isEmpty())
        lines << QStringLiteral("CREATE TABLE ") + qualified(plan.Schema, plan.BackupName)
              << QStringLiteral("  AS SELECT * FROM ") + table << kSlash;
    lines += TableDropScript(plan.Schema, plan.Name, plan.Cascade, plan.Purge);
    lines += plan.PageScript;
    if (!plan.BackupName.isEmpty() && !plan.CopiedColumns.isEmpty()) {
        QStringList targets;
        QStringList sources;
        for (const TCopiedColumn& column : plan.CopiedColumns) {
            targets.append(QuoteIdentifier(column.Target));
            sources.append(QuoteIdentifier(column.Source));
        }
        lines << QStringLiteral("INSERT INTO ") + table
              << QStringLiteral("  (") + targets.join(QStringLiteral(", ")) + u')'
              << QStringLiteral("  SELECT ") + sources.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                + qualified(plan.Schema, plan.BackupName)
              << kSlash << QStringLiteral("COMMIT") << kSlash;
    }
    lines += plan.Dependents;
    return lines;
}

TTableApplyResult ApplyTableChange(TfrmObject& connection, TTableApplyRequest request)
{
    const TCallFromTable callFromTable;
    TTableDefinition& table = request.Table;
    TTableDdlOptions& options = request.Options;
    const QString schema = table.Schema;
    const QString name = table.Name;
    if (GlobalOption.DefaultAutoQuote)
        AutoQuoteChangedDefaults(table.Columns, request.Loaded.Columns, connection.DBVer);
    const bool purge = GlobalOption.PurgeTable && connection.DBVer >= kPurgeVersion;
    options.SourcePageActive = request.Page == TTablePage::Source;
    const bool rebuild = TableNeedsRebuild(table, request.Loaded, options, request.IsNew);
    const bool existingRebuild = !request.IsNew && rebuild && request.Page != TTablePage::Grant;

    QStringList pageScript;
    if (request.Page == TTablePage::Source || request.Page == TTablePage::Grant)
        pageScript = request.PageScript;
    else
        pageScript = rebuild ? TableCreateScript(table, options) : TableAlterScript(table, request.Loaded, options);
    if (std::all_of(pageScript.cbegin(), pageScript.cend(), [](const QString& l) { return l.trimmed().isEmpty(); })) {
        ShowMessageBox(tablerebuildmsg::NoChanges, MB_OK | MB_ICONINFORMATION);
        return TTableApplyResult::Reload;
    }

    QStringList script = pageScript;
    QString backupName;
    if (existingRebuild) {
        const TSqlWaitCursor cursor;
        if (hasLongColumn(connection, schema, name)) {
            ShowMessageBox(tablerebuildmsg::LongColumn, MB_OK | MB_ICONWARNING);
            return TTableApplyResult::Kept;
        }
        const QList<TDependent> dependents = dependentsOf(connection, schema, name);
        QStringList failures;
        QStringList dependentLines = DependentScripts(connection, dependents, failures);
        if (!failures.isEmpty()) {
            ShowMessageBox(tablerebuildmsg::DependentsMissing.arg(failures.join(u'\n')), MB_OK | MB_ICONWARNING);
            return TTableApplyResult::Kept;
        }
        dependentLines += GrantStatements(schema, name, ReadObjectGrants(connection, schema, name));
        const bool backup = GlobalOption.BackupData && !table.Storage.Temporary;
        TTableRebuildPlan plan;
        plan.Schema = schema;
        plan.Name = name;
        plan.Cascade = !dependents.isEmpty();
        plan.Purge = purge;
        plan.PageScript = pageScript;
        plan.Dependents = dependentLines;
        if (backup) {
            TklQuery query(nullptr, &connection.dbsMain);
            backupName = BackupTableName(TruncateNameBytes(name, query), QDateTime::currentDateTime());
            plan.BackupName = backupName;
            if (request.Page != TTablePage::Source) {
                QList<TDictionaryColumn> stored;
                for (const QStringList& row :
                    readRows(connection, tablerebuildsql::StoredColumns(connection), { schema, name }, 2))
                    stored.append({ row[0], row[1].toInt() });
                plan.CopiedColumns = CopiedColumns(table.Columns, stored);
            }
        }
        script = TableRebuildScript(plan);
        if (!backup && !table.Storage.Temporary && !askRecreation(tablerebuildmsg::DataLost))
            return TTableApplyResult::Kept;
        if (backup && request.Page == TTablePage::Source && !askRecreation(tablerebuildmsg::SourceBackup))
            return TTableApplyResult::Kept;
    }

    const TDDLApplyResult result = ApplyDDLScript(connection, script, schema, name, [&] {
        if (!request.IsNew)
            connection.SaveBeforeSource(schema, name, 45);
    });
    const bool ranToEnd
        = result == TDDLApplyResult::Applied || (result == TDDLApplyResult::Failed && TfrmDDLExec::ExecCompleted);
    if (!ranToEnd) {
        if (!backupName.isEmpty() && result == TDDLApplyResult::Failed)
            ShowMessageBox(tablerebuildmsg::BackupKeptAfterError.arg(backupName), MB_OK | MB_ICONINFORMATION);
        return TTableApplyResult::Kept;
    }
    connection.SaveAfterSource(schema, name, 45);
    if (!backupName.isEmpty() && request.Page != TTablePage::Source) {
        if (result != TDDLApplyResult::Applied) {
            ShowMessageBox(tablerebuildmsg::BackupKeptAfterError.arg(backupName), MB_OK | MB_ICONINFORMATION);
        } else {
            const qint64 copied = rowCount(connection, schema, name);
            const qint64 saved = rowCount(connection, schema, backupName);
            if (copied != saved) {
                ShowMessageBox(
                    tablerebuildmsg::BackupKept.arg(copied).arg(backupName).arg(saved), MB_OK | MB_ICONWARNING);
                return TTableApplyResult::Reload;
            }
            connection.ExecuteSQL(QStringLiteral("DROP TABLE ") + qualified(schema, backupName)
                + (purge ? QStringLiteral(" PURGE") : QString()));
        }
    }
    return TTableApplyResult::Reload;
}
