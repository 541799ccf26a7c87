#pragma once

#include "controls/reports/klxls.h"

#include <QList>
#include <QString>
#include <QStringList>

// One cell of a report definition's map: a sheet cell of the header, or a cell relative to one record of a
// body part; rows and columns count from 1.
struct TColRec
{
    int Row = 0;
    int Col = 0;
    TklRepData Val = rtObject;

    bool operator==(const TColRec&) const = default;
};

// A report definition (the "XLSDEF" content of a KLDOC document in the data folder's "xlsdef" folder).
struct TReportDefinition
{
    // The template workbook: a bare file name lies in the definitions' folder; empty for a new workbook.
    QString XlsFile;
    int BodyTop = 0;
    int BodyCount = 0;
    // 0: one workbook file per object, 1: one workbook with one sheet per object.
    int OutputType = 0;
    TklRepData Type = rtObject;
    QList<TColRec> Header;
    QList<TColRec> Body;
    QList<TColRec> Body2;

    bool operator==(const TReportDefinition&) const = default;
};

// The folder of the report definitions, with a trailing "/", and the file of a definition.
QString ReportDefinitionFolder();
QString ReportDefinitionFile(const QString& name);
// The names of the definitions in the folder, sorted.
QStringList ReportDefinitionNames();

// Reads a definition by the envelope rules: an unreadable file shows its message and ends the command
// silently, a refused envelope raises its error. The first "XLSDEF" element is the content.
TReportDefinition ReadReportDefinition(const QString& name);
// Writes a definition as the file of that name, replacing it; raises std::runtime_error when it cannot.
void WriteReportDefinition(const QString& name, const TReportDefinition& definition);

// A name that can stand as a definition's file name: not empty, no folder separators, no "..", none of the
// characters / * ? \ : < > " | and no control characters.
bool IsValidReportDefinitionName(const QString& name);

// The tag of a definition's menu item: 0 for the object-list kind, an unknown kind or a file that cannot be
// read; otherwise "OUTPUTTYPE" + 1 (1: one file per object, 2: one sheet per object).
int ReportMenuTag(const QString& fileName);
// The kind keyword of a definition file, empty when it cannot be read.
QString ReportDefinitionType(const QString& fileName);
