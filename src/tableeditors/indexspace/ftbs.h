#pragma once

#include "tableeditors/editor/objecteditor.h"
#include "tableeditors/indexspace/tablespaceddl.h"

class QMenu;
class TklCheckBox;
class TklListView;
class TklNumEdit;
class TklStringGrid;
class TfraInMemory;

// The tablespace editor: shows a permanent, temporary or undo tablespace with its data files, creates one, alters
// the changed properties and files, creates it again when a property cannot be altered, coalesces its free space
// and drops it.
class TfrmTBS : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmTBS(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE statement of a tablespace for the script output; nothing when the tablespace does not exist.
    static QStringList GetScript(TfrmObject& AOwner, const QString& ObjectName);

    TklStringGrid* grdFile = nullptr;
    TklComboBox* cmbType = nullptr;
    TklCheckBox* chkOnline = nullptr;
    TklCheckBox* chkLogging = nullptr;
    TklCheckBox* chkReadOnly = nullptr;
    TklCheckBox* chkReuse = nullptr;
    TklNumEdit* txtInit = nullptr;
    TklComboBox* cmbInit = nullptr;
    TklNumEdit* txtNext = nullptr;
    TklComboBox* cmbNext = nullptr;
    TklNumEdit* txtMin = nullptr;
    TklNumEdit* txtMax = nullptr;
    TklNumEdit* txtPctInc = nullptr;
    TklNumEdit* txtMinimum = nullptr;
    TklComboBox* cmbMinimum = nullptr;
    TklNumEdit* txtBlockSize = nullptr;
    TklComboBox* cmbBlockSize = nullptr;
    TklComboBox* cmbExtManagement = nullptr;
    TklNumEdit* txtLocalSize = nullptr;
    TklComboBox* cmbLocalSize = nullptr;
    TklComboBox* cmbSegManagement = nullptr;
    QAction* actCoalesce = nullptr;
    // The stored objects and the free extents, read again each time their page is shown.
    QWidget* tabContents = nullptr;
    TklListView* lstObject = nullptr;
    QMenu* mnuContents = nullptr;
    QAction* popOpen = nullptr;
    QAction* popDel = nullptr;
    QWidget* tabFreeSpace = nullptr;
    TklListView* lstFreeSpace = nullptr;
    // The tablespace's default In-Memory settings, on databases that have them.
    QWidget* tabInMemory = nullptr;
    TfraInMemory* fraInMemory = nullptr;

    // The tablespace the controls describe.
    TTablespaceDefinition State() const;

    void UpdateActions() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    // Enables the controls the type and the extent management allow.
    void cmbTypeChange();
    void cmbExtManagementChange();
    // Frees the tablespace's scattered free extents into larger ones.
    void actCoalesceExecute();
    void pagObjectChange() override;
    void LoadContents();
    void LoadFreeSpace();
    // Opens the editors of the selected stored objects, and drops them.
    void popOpenClick();
    void popDelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool ReadDefinition() override;
    void AfterLoadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    bool CheckInput() override;
    void RunFailed() override;
    bool ConfirmDelete() override;
    void InitialValues() override;
    void NewObjectDefaults() override;
    QList<QWidget*> ExistingObjectPages() const override;

private:
    void setupUi();
    void setupGrid();
    void setupListPages();
    // Fills a list from a query of the tablespace, one item per row.
    void FillList(TklListView& list, const QString& sql, const std::function<void(const QStringList&)>& addItem);
    void ShowDefinition(const TTablespaceDefinition& tablespace, const QList<QStringList>& fileCells);
    void grdFileSelectCell(int row, int col);
    void grdFileChanged(int row, int col);
    bool AccessPoint() const;
    bool Rebuilds() const;
    bool CheckDataFileGrid();
    bool HasInMemory() const;
    void ShowInMemory();
    TTablespaceScriptContext ScriptContext(bool rebuild) const;

    // The tablespace as loaded, the type the read-only box depends on, and the delete's cascade choice.
    TTablespaceDefinition FLoaded;
    int FLoadedType = ttNone;
    bool FCascade = false;
};
