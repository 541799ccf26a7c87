#include "tableeditors/table/tablereport.h"

#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "controls/reports/xlsreport.h"
#include "platform/db/query.h"
#include "shell/files.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/serverfeatures.h"
#include "shell/settings/kloption.h"
#include "tableeditors/editor/rcross.h"
#include "tableeditors/inmemory/rinmemory.h"
#include "tableeditors/storage/rstorage.h"
#include "tableeditors/table/tableddloptions.h"
#include "tableeditors/table/tabledictionary.h"

#include <QFileInfo>

using platform::excel::CellValue;

namespace tablereportsql {
const QString Usage = QStringLiteral("SELECT MONITORING, START_MONITORING, END_MONITORING, USED FROM %1 "
                                     "WHERE TABLE_NAME = :TABNAME AND INDEX_NAME = :IDXNAME");
constexpr int kUsageViewVersion = 120100;
} // namespace tablereportsql

namespace tablereportvalues {
constexpr int kConstraintPicture = 66;
constexpr int kIndexPicture = 46;
constexpr int kInvisibleIndexPicture = 115;
constexpr int kTableKind = 45;

// One level-1 node of the constraint list: constraints first, then the indexes.
struct TEntryNode
{
    int Picture;
    QString Name;
    QString Detail;
};

QList<TEntryNode> entryNodes(const TTableDefinition& table)
{
    QList<TEntryNode> nodes;
    for (const TTableEntry& constraint : table.Constraints)
        nodes.append({ kConstraintPicture, constraint.Name, constraint.Parameter });
    for (const TTableEntry& index : table.Indexes)
        nodes.append({ index.InvisibleIndex() ? kInvisibleIndexPicture : kIndexPicture, index.Name, index.Parameter });
    return nodes;
}

// The records of the second body part: an empty record before each run of nodes of one picture, then the node.
QList<const TEntryNode*> secondPartRecords(const QList<TEntryNode>& nodes)
{
    QList<const TEntryNode*> records;
    for (int i = 0; i < nodes.size(); ++i) {
        if (i == 0 || nodes[i].Picture != nodes[i - 1].Picture)
            records.append(nullptr);
        records.append(&nodes[i]);
    }
    return records;
}

std::optional<CellValue> headerValue(const TTableReportSource& source, TklRepData item)
{
    const auto text = [](const QString& value) { return std::optional<CellValue>(ReportInput(value)); };
    const auto flag = [](bool value) { return std::optional<CellValue>(CellValue::ofBoolean(value)); };
    switch (item) {
    case rtSchema:
        return text(source.Table.Schema);
    case rtComment:
        return text(source.Table.Comment);
    case rtTableName:
        return text(source.Table.Name);
    case rtStorageType:
        return text(source.StorageType);
    case rtTableSpace:
        return text(source.Tablespace);
    case rtLogging:
        return flag(source.Logging);
    case rtPctFree:
        return text(source.PctFree);
    case rtPctUsed:
        return text(source.PctUsed);
    case rtIniTrans:
        return text(source.IniTrans);
    case rtMaxTrans:
        return text(source.MaxTrans);
    case rtInitExtent:
        return text(source.InitExtent);
    case rtNextExtent:
        return text(source.NextExtent);
    case rtPctIncrease:
        return text(source.PctIncrease);
    case rtMinExtent:
        return text(source.MinExtent);
    case rtMaxExtent:
        return text(source.MaxExtent);
    case rtFreeLists:
        return text(source.FreeLists);
    case rtFreeGroup:
        return text(source.FreeGroups);
    case rtBufferPool:
        return text(source.BufferPool);
    case rtCache:
        return flag(source.Cache);
    case rtPartitionKey:
        return text(source.PartitionKey);
    case rtCross:
    case rtCoverCross:
        return source.Cross ? std::optional<CellValue>(CellValue::ofText(source.Cross(item == rtCoverCross)))
                            : std::nullopt;
    case rtRowMovement:
        return flag(source.RowMovement);
    default:
        break;
    }
    if (!source.InMemoryShown)
        return std::nullopt;
    switch (item) {
    case rtIMTBLUse:
        return text(source.TBLUse ? QStringLiteral("●") : QString());
    case rtIMTBLComp:
        return text(source.TBLComp);
    case rtIMTBLPriority:
        return text(source.TBLPriority);
    case rtIMTBLDistribute:
        return text(source.TBLDistribute);
    case rtIMTBLDuplicate:
        return text(source.TBLDuplicate);
    default:
        return std::nullopt;
    }
}

void fillColumn(TReportBody& body, int record, const TTableReportSource& source, const QList<TColRec>& cells)
{
    const TTableColumn& column = source.Table.Columns[record];
    for (const TColRec& cell : cells) {
        if (SetColumnItem(body, record, cell, column))
            continue;
        if (cell.Val == rtIsPrimaryKey) {
            if (const int key = int(source.Table.PrimaryKey.indexOf(column.Name)); key >= 0)
                body.Set(record, cell, CellValue::ofNumber(key + 1));
        } else if (cell.Val == rtIMCOLUse && source.InMemoryShown) {
            body.Set(record, cell, ReportInput(source.COLUse ? QStringLiteral("Y") : QString()));
        } else if (cell.Val == rtIMCOLComp && source.InMemoryShown) {
            body.Set(record, cell, ReportInput(source.ColumnComp.value(record)));
        }
    }
}
} // namespace tablereportvalues

bool SetColumnItem(TReportBody& body, int record, const TColRec& cell, const TTableColumn& column)
{
    const int comma = column.Length.indexOf(u',');
    switch (cell.Val) {
    case rtSeq:
        body.Set(record, cell, CellValue::ofNumber(record + 1));
        return true;
    case rtComment:
        // a comment that begins with "=" stays the text it is
        body.Set(record, cell,
            ReportInput(column.Comment.trimmed().startsWith(u'=') ? u'\'' + column.Comment : column.Comment));
        return true;
    case rtColumnName:
        body.Set(record, cell, CellValue::ofText(column.Name));
        return true;
    case rtDataType:
        body.Set(record, cell, CellValue::ofText(column.Type));
        return true;
    case rtDataLength:
        body.Set(record, cell, ReportInput(comma < 0 ? column.Length : column.Length.left(comma)));
        return true;
    case rtDataScale:
        body.Set(record, cell, ReportInput(comma < 0 ? QString() : column.Length.mid(comma + 1)));
        return true;
    case rtNotNull:
        body.Set(record, cell, ReportInput(column.NotNull ? QStringLiteral("Y") : QString()));
        return true;
    case rtDefaultValue:
        body.Set(record, cell, ReportInput(column.Default));
        return true;
    default:
        return false;
    }
}

std::function<QString(bool)> CrossReferenceText(
    TfraCross& cross, TfrmObject& connection, int kind, const QString& schema, const QString& name)
{
    TfraCross* frame = &cross;
    TfrmObject* owner = &connection;
    return [frame, owner, kind, schema, name](bool referencing) {
        frame->ShowData(*owner, kind, schema, name);
        return TfraCross::TreeText(referencing ? *frame->lstTree2 : *frame->lstTree1);
    };
}

TTableReportSource TTableReportSource::FromFrames(const TTableDefinition& table, const TfraStorage& storage,
    const TfraInMemory& inMemory, bool inMemoryShown, TfraCross& cross, TfrmObject& connection)
{
    TTableReportSource source;
    source.Table = table;
    source.StorageType = storage.cmbStorageType->currentText();
    source.Tablespace = storage.cmbTBS->currentText();
    source.PctFree = storage.txtPctFree->text();
    source.PctUsed = storage.txtPctUsed->text();
    source.IniTrans = storage.txtTrnInit->text();
    source.MaxTrans = storage.txtTrnMax->text();
    source.InitExtent = storage.txtInit->text();
    source.NextExtent = storage.txtNext->text();
    source.PctIncrease = storage.txtPctInc->text();
    source.MinExtent = storage.txtMin->text();
    source.MaxExtent = storage.txtMax->text();
    source.FreeLists = storage.txtList->text();
    source.FreeGroups = storage.txtListG->text();
    source.BufferPool = storage.cmbBufPool->currentText();
    source.PartitionKey = storage.txtPartItem->text();
    source.Logging = storage.chkLogging->isChecked();
    source.Cache = storage.chkCache->isChecked();
    source.RowMovement = storage.chkRowMovement->isChecked();
    source.InMemoryShown = inMemoryShown;
    if (inMemoryShown) {
        source.TBLUse = inMemory.chkTBLUse->isChecked();
        source.COLUse = inMemory.chkCOLUse->isChecked();
        source.TBLComp = inMemory.cmbTBLComp->currentText();
        source.TBLPriority = inMemory.cmbTBLPriority->currentText();
        source.TBLDistribute = inMemory.cmbTBLDistribute->currentText();
        source.TBLDuplicate = inMemory.cmbTBLDuplicate->currentText();
        for (int row = 1; row < inMemory.grdColumn->RowCount(); ++row)
            source.ColumnComp.append(inMemory.grdColumn->Cells(2, row));
    }
    source.Cross = CrossReferenceText(cross, connection, tablereportvalues::kTableKind, table.Schema, table.Name);
    return source;
}

void WriteTableReportSheet(
    TfrmObject& connection, const TTableReportSource& source, const QString& repName, platform::excel::Worksheet& sheet)
{
    using namespace tablereportvalues;
    const TSqlWaitCursor cursor;
    const TReportLayout layout = TReportLayout::Read(repName, true);
    const int columns = layout.Body.isEmpty() ? 0 : int(source.Table.Columns.size());
    const QList<TEntryNode> nodes = entryNodes(source.Table);
    const QList<const TEntryNode*> second
        = layout.Body2.isEmpty() ? QList<const TEntryNode*>() : secondPartRecords(nodes);
    const bool ownTable = source.Table.Schema.toUpper() == connection.LoginUserName().toUpper();
    const QString usageSql = tablereportsql::Usage.arg(connection.DBVer >= tablereportsql::kUsageViewVersion
            ? QStringLiteral("USER_OBJECT_USAGE")
            : QStringLiteral("V$OBJECT_USAGE"));

    TReportFill fill;
    fill.Records = columns + int(second.size());
    fill.HeaderValue = [&source](TklRepData item) { return headerValue(source, item); };
    fill.FillBody = [&](TReportBody& body) {
        for (int k = 0; k < columns; ++k)
            fillColumn(body, k, source, layout.Body);
        int number = 0;
        for (int i = 0; i < second.size(); ++i) {
            const TEntryNode* node = second[i];
            if (!node)
                continue;
            ++number;
            const int record = columns + i;
            for (const TColRec& cell : layout.Body2) {
                switch (cell.Val) {
                case rtSeq:
                    body.Set(record, cell, CellValue::ofNumber(number));
                    break;
                case rtConstName:
                    body.Set(record, cell, CellValue::ofText(node->Name));
                    break;
                case rtConstValue:
                    body.Set(record, cell, CellValue::ofText(node->Detail));
                    break;
                case rtIndexStatus:
                case rtIndexMonStart:
                case rtIndexMonEnd:
                case rtIndexUsed: {
                    if (!ownTable)
                        break;
                    platform::db::Query& usage = connection.OpenSQL(usageSql, { source.Table.Name, node->Name });
                    if (!usage.eof())
                        body.Set(record, cell, ReportInput(usage.field(cell.Val - rtIndexStatus).asString()));
                    break;
                }
                default:
                    break;
                }
            }
        }
    };
    FillReportSheet(sheet, layout, fill);
}

void WriteTableReportFile(
    TfrmObject& connection, const TTableReportSource& source, const QString& repName, const QString& fileName)
{
    WriteReportWorkbook(repName, fileName,
        [&](platform::excel::Worksheet& sheet) { WriteTableReportSheet(connection, source, repName, sheet); });
}

void RunTableReport(TfrmObject& connection, const QString& schema, const QString& name,
    const std::function<void(const TTableReportSource&)>& write)
{
    TTableDictionary dictionary(connection);
    std::optional<TTableDefinition> table = dictionary.Read(schema, name);
    if (!table)
        return;
    TfraStorage storage(nullptr);
    storage.SetObjectName(schema, name);
    storage.Init(TableStorageContext(connection, smShow), false, &connection);
    storage.ShowState(table->Storage);
    TfraInMemory inMemory(nullptr);
    inMemory.SetConnection(&connection);
    inMemory.SetStorage(&storage);
    inMemory.SetTableColumns([&table] {
        QList<QStringList> rows;
        for (const TTableColumn& column : table->Columns)
            rows.append({ column.Name, column.Type, column.Length,
                column.NotNull ? QStringLiteral("1") : QStringLiteral("0"), column.Default, column.Comment });
        return rows;
    });
    const bool inMemoryShown = connection.DBVerEx >= kInMemoryVersion;
    if (inMemoryShown)
        inMemory.ShowData(TInMemoryKind::Table, schema, name, {}, false);
    TfraCross cross(nullptr);
    write(TTableReportSource::FromFrames(*table, storage, inMemory, inMemoryShown, cross, connection));
}

void RegisterTableReports(ConnectionsHooks& hooks)
{
    TReportWriter writer;
    writer.File = [](TfrmObject& owner, const QString& repName, const QString& schema, const QString& name,
                      const QString& folder) {
        RunTableReport(owner, schema, name, [&](const TTableReportSource& source) {
            const QString file = UniqueFileName(folder + SanitizeFileName(name) + GlobalOption.ExcelExt);
            WriteTableReportFile(owner, source, repName, file);
        });
    };
    writer.Sheet = [](TfrmObject& owner, const QString& repName, const QString& schema, const QString& name,
                       platform::excel::Worksheet& sheet) {
        RunTableReport(owner, schema, name,
            [&](const TTableReportSource& source) { WriteTableReportSheet(owner, source, repName, sheet); });
    };
    hooks.reportWriters[tablereportvalues::kTableKind] = writer;
}
