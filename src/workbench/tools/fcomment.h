#pragma once

#include "shell/forms/klforms.h"

#include <QList>

class QAction;
class QMenu;
class QTableWidget;
class QToolBar;
class QToolButton;
class TfrmObject;

// The comment check: every source line holding a comment in the stored programs selected in a connection
// window's list, one row per line, with the way to open the program's source at that line and to write the
// list to a workbook or the clipboard.
class TfrmComment : public TklForm
{
    Q_OBJECT

public:
    // A program to check, as the connection window's list showed it.
    struct TProgram
    {
        QString Name;
        QString Owner;
        QString TypeName; // such as PACKAGE BODY
        int Kind = 0;
    };

    explicit TfrmComment(QWidget* AOwner);

    // Lists the comment lines of every program again.
    void Reload(QObject* Sender) override;
    // Opens, or brings to the front, the source of the current row's program at its line.
    void ShowSource();
    void ExcelOutput();
    void ClipboardOutput();
    // The rows' texts, heading row first.
    QList<QStringList> GridTexts() const;

    QList<TProgram> ProgramList;

    QToolBar* tolCmd = nullptr;
    QAction* actRefresh = nullptr;
    QToolButton* btnOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QAction* actExit = nullptr;
    QTableWidget* grdComment = nullptr;
    QMenu* popComment = nullptr;
    QAction* mnuShowSource = nullptr;

    void LoadFormSettings() override;
    void SaveFormSettings() override;

protected:
    void FormCreate() override;

private:
    void setupUi();
    TfrmObject& Connection() const;
    void ListProgram(const TProgram& program);
    void AddRow(const TProgram& program, const QString& line, const QString& text, int startState, bool first);
};

// Opens the comment check for the objects selected in the connection window's list.
void OpenCommentCheck(QWidget* connectionWindow);
