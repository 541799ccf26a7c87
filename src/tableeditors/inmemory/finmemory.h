#pragma once

#include "tableeditors/storage/storageddl.h"

#include <QDialog>

class TfraInMemory;
class TfrmObject;
struct TInMemoryState;

// The In-Memory settings of one partition or subpartition of a table or materialized view, edited in the In-Memory
// frame and handed back to the storage page with the partition's clause. Runs no SQL.
class TfrmInmemory : public QDialog
{
    Q_OBJECT

public:
    // Shows the settings of a partition's (or a subpartition's) record; on OK the record takes the new settings and
    // true is returned, on cancel it stays as it was.
    static bool ShowWindow(QWidget* AOwner, TfrmObject& connection, const QString& Schema, const QString& ObjName,
        bool subpartition, bool NewObj, TPartitionInMemory& IMInf);

    TfrmInmemory(QWidget* AOwner, TfrmObject& connection);

    TfraInMemory* fraInMemory = nullptr;

    // The record of the frame's settings: the four list texts and the clause lines ended by CR LF when In-Memory is
    // on, all empty when it is off.
    TPartitionInMemory Result() const;

private:
    void setupUi();
};

// The record of a partition's settings and its clause lines.
TPartitionInMemory PartitionInMemoryRecord(const TInMemoryState& state, const QStringList& clause);
