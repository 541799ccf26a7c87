#pragma once

#include "connections/script/scriptgenerator.h"
#include "tableeditors/editor/objecteditor.h"
#include "tableeditors/table/tabledefinition.h"
#include "tableeditors/table/tabledictionary.h"
#include "tableeditors/table/tablerebuild.h"

class QMenu;
class QSplitter;
class TfraInMemory;
class TfraStorage;
class TklStringGrid;
class TklTreeNode;
class TklTreeView;

// The table editor: the table's columns, comments, constraints, indexes and triggers, its storage, rows and
// grants. The definition page holds the column grid, edited in place, over the list of the table's constraints,
// indexes and triggers, whose menu acts on them at once.
class TfrmTable : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmTable(QWidget* AOwner, const TOpenArgs& args);
    ~TfrmTable() override;

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The table's script for the script output, with its rows and indexes as the script options say.
    static QStringList GetScript(TfrmObject& AOwner, const TScriptRequest& request);

    // Columns of the column grid.
    enum TColumnCell { ccName = 0, ccType, ccLength, ccNotNull, ccDefault, ccComment };
    // The roots of the constraint list.
    enum TListRoot { lrConstraint = 0, lrIndex, lrTrigger };

    // Definition page.
    QWidget* pnlFieldTop = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* btnColInsert = nullptr;
    QAction* btnColDelete = nullptr;
    QAction* actColUp = nullptr;
    QAction* actColDown = nullptr;
    TklStrEdit* txtComment = nullptr;
    TklStrEdit* txtFind = nullptr;
    QAction* btnFind = nullptr;
    TklStringGrid* grdColumn = nullptr;
    QSplitter* spl1 = nullptr;
    QWidget* pnlConst = nullptr;
    TklTreeView* lstConst = nullptr;
    QMenu* popConst = nullptr;
    QAction* mnuConstOpen = nullptr;
    QAction* mnuConstDelete = nullptr;
    QAction* mnuConstNew = nullptr;
    QAction* mnuConstEnable = nullptr;
    QAction* mnuConstDisable = nullptr;
    // Storage page.
    QWidget* tabStorage = nullptr;
    TfraStorage* fraStorage = nullptr;
    // In-Memory page.
    QWidget* tabInMemory = nullptr;
    TfraInMemory* fraInMemory = nullptr;

    // The table as the controls describe it now, and as the last load read it.
    TTableDefinition State() const;
    const TTableDefinition& Loaded() const { return FLoaded; }
    TTableDictionary& Dictionary() { return FDictionary; }

    // The load position of a grid row (0 for a row added in the window).
    int RowPosition(int row) const;
    void SetRowPosition(int row, int position);

    // Fills the constraint list from the dictionary (only the roots for a new table).
    void LoadConstraintList();

    // Column grid.
    void btnColInsertClick();
    void btnColDeleteClick();
    void actColUpExecute();
    void actColDownExecute();
    void grdColumnSetEditText(int col, int row, const QString& value);
    void grdColumnEditButtonClick();
    void btnFindClick();
    // Constraint list: the menu's items act on the selected entry at once.
    void popConstPopup(const QPoint& pos);
    void mnuConstOpenClick();
    void mnuConstNewClick();
    void mnuConstDeleteClick();
    void mnuConstEnableClick();
    void mnuConstDisableClick();

    // The table-definition report of the window's table, as the window shows it, into a workbook file.
    void WriteReportFile(const QString& RepName, const QString& FileName);

    // Applies the window's changes: by ALTER where the table allows it, else by re-creating it around a backup copy
    // of its rows; the window reloads after a run that went through.
    void Compile(QObject* Sender) override;
    void UpdateActions() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QList<QWidget*> ExistingObjectPages() const override;
    bool ConfirmDelete() override;
    void InitialValues() override;
    void NewObjectDefaults() override;
    void LoadPageFrames() override;

private:
    void setupUi();
    void setupDefinePage();
    void setupConstraintList();
    void setupInMemoryPage();
    // Loads the In-Memory frame for the table; a new table's settings are loaded once.
    void ShowInMemory();
    // The In-Memory check before an apply; a failure shows the In-Memory page with the faulty cell.
    bool CheckInMemory();
    void ShowColumns(const QList<TTableColumn>& columns);
    void ShowEntries(const TTableDefinition& table);
    void UpdateColumnActions();
    void UpdateCellEditing(int row);
    void SetEntryEnabled(bool enable);
    TklTreeNode* SelectedEntry() const;
    TTableEntryKind EntryKind(const TklTreeNode* node) const;
    // The checks of the column grid before an apply from the definition page; a failing one tells the user and
    // selects the cell.
    bool ValidateColumnGrid();
    TTablePage ApplyPage() const;
    TTableDdlOptions CreateOptions(bool sourcePage) const;

    QStringList FDataType;
    // The height of the constraint list from the settings, placed when the window first shows; none for a third
    // of the page.
    std::optional<int> FConstHeight;
    bool FShown = false;
    // The delete question's choices for the DROP.
    bool FDropCascade = false;
    bool FDropPurge = false;
    // Reads the LOB and nested-table storage while the CREATE text is built.
    mutable TTableDictionary FDictionary;
    TTableDefinition FLoaded;
};
