/*
 * Runs Python with openpyxl as a child process and turns what it prints into JSON objects for the
 * tests. ReadWorkbook hands the embedded script and the file name to RunOpenpyxl, which collects
 * both output streams and judges the exit. The printed JSON is then parsed, and SheetCell looks up
 * single cells in the result.
 */
#include "xlsxreader.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace testsupport {

namespace {

// bool is tested before int because Python counts True as an int, which would otherwise come out
// as "n". Cells without a value are skipped, so a formatted but empty cell is absent from both
// cells and formats.
const char* const kReader = R"PY(
import json, sys, datetime
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for ws in book.worksheets:
    cells = {}
    formats = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            v = c.value
            if isinstance(v, bool):
                t = "b"
            elif isinstance(v, (int, float)):
                t = "n"
            elif isinstance(v, datetime.datetime):
                t = "d"; v = v.isoformat()
            elif isinstance(v, str) and c.data_type == "f":
                t = "f"
            else:
                t = "s"; v = str(v)
            cells[c.coordinate] = {"type": t, "value": v}
            formats[c.coordinate] = c.number_format
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    sheets.append({"name": ws.title, "active": ws is book.active, "cells": cells, "formats": formats,
                   "widths": widths})
print(json.dumps({"sheets": sheets}))
)PY";

} // namespace

bool RunOpenpyxl(const char* script, const QStringList& arguments, QByteArray* output, QString* error)
{
    const QString program = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    QProcess python;
    python.start(program, QStringList { QStringLiteral("-c"), QString::fromUtf8(script) } + arguments);
    // False after 60 seconds or when Python could not be started. The streams are read either way,
    // so the error text of a failed run still reaches the caller.
    const bool finished = python.waitForFinished(60000);
    if (output)
        *output = python.readAllStandardOutput();
    if (error)
        *error = QString::fromUtf8(python.readAllStandardError());
    return finished && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

QJsonObject ReadWorkbook(const QString& fileName, QString* error)
{
    QByteArray out;
    if (!RunOpenpyxl(kReader, { fileName }, &out, error))
        return {};
    // Output that is not valid JSON also ends as an empty object, with nothing added to error.
    return QJsonDocument::fromJson(out).object();
}

QJsonObject SheetCell(const QJsonObject& book, const QString& sheet, const QString& cell)
{
    for (const QJsonValue& s : book.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject o = s.toObject();
        if (o.value(QStringLiteral("name")).toString() == sheet)
            return o.value(QStringLiteral("cells")).toObject().value(cell).toObject();
    }
    return {};
}

} // namespace testsupport
