#pragma once

#include "tableeditors/table/tabledefinition.h"

#include <QString>
#include <QStringList>

#include <functional>

class TfrmObject;
struct ConnectionsHooks;

namespace platform::excel {
class Worksheet;
}

// What a view-definition report writes: the view's schema, name, comment and columns, its CREATE script and
// its cross references.
struct TViewReportSource
{
    QString Schema;
    QString Name;
    QString Comment;
    QList<TTableColumn> Columns;
    // The CREATE OR REPLACE VIEW statement with its column list and the COMMENT ON statements, each followed
    // by a line "/".
    QStringList Script;
    std::function<QString(bool referencing)> Cross;
};

// Fills a sheet with a view-definition report: one record per column.
void WriteViewReportSheet(const TViewReportSource& source, const QString& repName, platform::excel::Worksheet& sheet);

// Runs a report of a view read from the dictionary; a view the dictionary does not hold writes nothing.
void RunViewReport(TfrmObject& connection, const QString& schema, const QString& name,
    const std::function<void(const TViewReportSource&)>& write);

// The view report writers of the connection window's report command.
void RegisterViewReports(ConnectionsHooks& hooks);
