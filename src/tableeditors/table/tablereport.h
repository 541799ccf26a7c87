#pragma once

#include "tableeditors/table/tabledefinition.h"

#include <QString>
#include <QStringList>

#include <functional>

class TfraCross;
class TfraInMemory;
class TfraStorage;
class TfrmObject;
class TfrmTable;
class TReportBody;
struct ConnectionsHooks;
struct TColRec;

namespace platform::excel {
class Worksheet;
}

// What a table-definition report writes: the table's definition page, storage page, In-Memory page and
// cross references as the table editor shows them.
struct TTableReportSource
{
    TTableDefinition Table;
    // The storage page's texts and check boxes.
    QString StorageType;
    QString Tablespace;
    QString PctFree;
    QString PctUsed;
    QString IniTrans;
    QString MaxTrans;
    QString InitExtent;
    QString NextExtent;
    QString PctIncrease;
    QString MinExtent;
    QString MaxExtent;
    QString FreeLists;
    QString FreeGroups;
    QString BufferPool;
    QString PartitionKey;
    bool Logging = false;
    bool Cache = false;
    bool RowMovement = false;
    // The In-Memory page, on a database that has it.
    bool InMemoryShown = false;
    bool TBLUse = false;
    bool COLUse = false;
    QString TBLComp;
    QString TBLPriority;
    QString TBLDistribute;
    QString TBLDuplicate;
    // The compression of each column, in the column grid's order.
    QStringList ColumnComp;
    // The cross-reference text of the objects the table refers to (false) or that refer to it (true).
    std::function<QString(bool referencing)> Cross;

    // The source read from an editor's frames.
    static TTableReportSource FromFrames(const TTableDefinition& table, const TfraStorage& storage,
        const TfraInMemory& inMemory, bool inMemoryShown, TfraCross& cross, TfrmObject& connection);
};

// The items of a column's record that table and view reports share (number, comment, name, type, length,
// scale, not null, default); false for any other item.
bool SetColumnItem(TReportBody& body, int record, const TColRec& cell, const TTableColumn& column);
// The cross-reference text of an object, read through a cross-reference frame when a report asks for it: the
// objects it refers to (false) or that refer to it (true).
std::function<QString(bool)> CrossReferenceText(
    TfraCross& cross, TfrmObject& connection, int kind, const QString& schema, const QString& name);

// Fills a sheet with a table-definition report of a definition. Raises the definition's refusal and the
// database's errors.
void WriteTableReportSheet(TfrmObject& connection, const TTableReportSource& source, const QString& repName,
    platform::excel::Worksheet& sheet);
// Writes a workbook file with a table-definition report, from the definition's template workbook.
void WriteTableReportFile(
    TfrmObject& connection, const TTableReportSource& source, const QString& repName, const QString& fileName);

// Runs a report of a table read from the dictionary, without a window: the workbook files and worksheets of
// the connection window's report command. A table the dictionary does not hold writes nothing.
void RunTableReport(TfrmObject& connection, const QString& schema, const QString& name,
    const std::function<void(const TTableReportSource&)>& write);

// The table report writers of the connection window's report command.
void RegisterTableReports(ConnectionsHooks& hooks);
