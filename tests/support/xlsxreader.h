#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace testsupport {

// Reads a workbook file with an independent reader (python3 with openpyxl) and gives, per sheet in the
// workbook's order, {"name", "active", "cells": {"A1": {"type": "n"|"s"|"b"|"d"|"f", "value": ...}},
// "widths": {"A": 12.0}, "formats": {"A1": "@"}}. Empty object when the reader fails; error tells why.
QJsonObject ReadWorkbook(const QString& fileName, QString* error = nullptr);

// Runs a python3 script that uses openpyxl (Debian's interpreter, where python3-openpyxl lives) with the
// arguments; true when it ends with exit code 0. output receives its standard output, error its error output.
bool RunOpenpyxl(
    const char* script, const QStringList& arguments, QByteArray* output = nullptr, QString* error = nullptr);

// The cell of a sheet read by ReadWorkbook ("type" and "value"), or an empty object.
QJsonObject SheetCell(const QJsonObject& book, const QString& sheet, const QString& cell);

} // namespace testsupport
