#pragma once

#include <QString>

class QMenu;
class TfrmObject;
struct ShellHooks;

// The report command of a connection window: a report definition run on the objects selected in its list.
// The object-list kind writes one workbook of the selection; the table and view kinds write one workbook per
// object (tag 1) or one workbook with one sheet per object (tag 2) through the editors' report writers.
class TObjectReports
{
public:
    explicit TObjectReports(TfrmObject& owner);

    // Asks for the output (a file for tags 0 and 2, a folder for tag 1), writes the report and says so.
    void ReportClick(const QString& RepName, int Tag);
    // The object-list report of the selected objects into one workbook: one sheet per kind and owner, one
    // record per object. The selection is consumed.
    void OutputExcelReport(const QString& RepName, const QString& FileName);

private:
    void WriteFiles(const QString& RepName, const QString& folder);
    void WriteSheets(const QString& RepName, const QString& FileName);

    TfrmObject& FOwner;
};

// Fills a connection window's report menu with the items of the main window's report menu.
void FillReportMenu(QMenu& menu, TfrmObject& owner);
// Whether the main window's report menu lists any definition.
bool HasReportDefinitions();

// Makes the main window's report menu run its reports on the current connection window.
void RegisterObjectReports(ShellHooks& hooks);
