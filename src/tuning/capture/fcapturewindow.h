#pragma once

#include "admin/ftoolwindow.h"

class QDateEdit;
class QMenu;
class QTimeEdit;
class TklListView;

// The frame of the windows that read the server's SQL trace files: the trace start and stop dialog, the trace folder
// command, the from-time of the files to read, and the commands on the statements of the result list (its plan in a
// new SQL window, a copy of its text, the list to Excel or the clipboard).
class TfrmCaptureWindow : public TfrmToolWindow
{
    Q_OBJECT

public:
    QAction* actStartTrace = nullptr;
    QAction* actEndTrace = nullptr;
    QAction* actSelectFolder = nullptr;
    QAction* actExplan = nullptr;
    QAction* actSQLCopy = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QMenu* popOutput = nullptr;
    QDateEdit* dtpFromDate = nullptr;
    QTimeEdit* dtpFromTime = nullptr;

    // The from-time: the date of the date picker at the time of the time picker.
    QDateTime FromTime() const;
    void actExplanExecute();
    void actSQLCopyExecute();

protected:
    // refreshHint: the refresh command's hint; excelName: the base name of the result list's workbook.
    TfrmCaptureWindow(QWidget* AOwner, const TToolWindowKind& kind, const QString& refreshHint, QString excelName);

    // The result list and its column of statements, once the window built it: the list's commands follow its rows
    // and selection. Gives the list's pop-up menu.
    QMenu* SetResultList(TklListView* list, int sqlColumn);
    // The statement of the selected row, empty when none.
    QString SelectedSQL() const;
    // The cell data of a row's statement that keeps the id of the user the statement was parsed under.
    static constexpr int kParsingUserRole = Qt::UserRole + 2;
    // The schema a statement was parsed in, by the user id its trace file gives; empty when none is known.
    QString ParsingSchema(int userId);
    // The window's menu: the trace commands, the refresh and folder commands, then the window's own.
    QMenu* AddWindowMenu(const QString& caption, const QList<QAction*>& own);
    // The label and the two pickers of the from-time.
    QWidget* NewFromTimeStrip(QWidget* parent);
    QString DatabaseName() const;
    void UpdateActions();
    void FormCreate() override;

private:
    QString FExcelName;
    TklListView* FResultList = nullptr;
    int FSQLColumn = 0;
};
