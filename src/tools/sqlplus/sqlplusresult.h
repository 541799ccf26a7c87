#pragma once

#include "tools/sqlplus/sqlplussettings.h"

#include <QStringList>

#include <functional>

namespace platform::db {
class Query;
}

// Lays out the rows of an open query as SQL*Plus does: pages of PAGESIZE lines, each starting with a blank
// line, the headings and their underlines; numbers right-aligned in NUMWIDTH, text in the column's width,
// dates in the session's date format; then the feedback line. Every line goes to the sink without a line break.
class SqlPlusResultPrinter
{
public:
    using LineSink = std::function<void(const QString& line)>;

    SqlPlusResultPrinter(const SqlPlusSettings& settings, const SqlPlusColumns& columns, const QString& dateFormat);

    // Prints every row of the open query; returns the number of rows.
    qint64 print(platform::db::Query& query, const LineSink& sink) const;

private:
    struct Layout
    {
        QString heading;
        int width = 0;
        bool number = false;
        QString numberModel;
    };
    std::vector<Layout> layout(platform::db::Query& query) const;
    QString cellText(platform::db::Query& query, int index, const Layout& column) const;
    void printHeadings(const std::vector<Layout>& columns, const LineSink& sink) const;

    const SqlPlusSettings& m_settings;
    const SqlPlusColumns& m_columns;
    QString m_dateFormat;
};
