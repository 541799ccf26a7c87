#pragma once

#include "schemaeditors/mview/mviewddl.h"
#include "tableeditors/editor/objecteditor.h"

class TfraInMemory;
class TfraStorage;
class TklCheckBox;
class TklRadioButton;

// The materialized-view editor: the refresh settings and the defining query, the storage and the privileges of one
// materialized view. Changes of the refresh mode, the schedule and the storage are altered in place; a changed
// method, updatability or query re-creates the view with its grants. The view is refreshed on request. The data
// page shows its rows, read only.
class TfrmMView : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmMView(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE of a stored view for the script output (no DROP, no grants); nothing when there is no such view.
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    TklComboBox* cmbType = nullptr;
    TklRadioButton* rdoCommit = nullptr;
    TklRadioButton* rdoDemand = nullptr;
    TklCheckBox* chkUpdate = nullptr;
    TklStrEdit* txtStartDate = nullptr;
    TklStrEdit* txtNextDate = nullptr;
    TfraMemo* fraQueryMemo = nullptr;
    QWidget* tabStorage = nullptr;
    TfraStorage* fraStorage = nullptr;
    QWidget* tabInMemory = nullptr;
    TfraInMemory* fraInMemory = nullptr;
    QAction* actMVRefresh = nullptr;

    TMViewRefresh Refresh() const;
    bool NeedsRebuild() const;

    void UpdateActions() override;
    // Refreshes the view at once.
    void actMVRefreshExecute();

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    QStringList SourceSuffix() const override;
    bool CheckInput() override;
    QList<QWidget*> ExistingObjectPages() const override;
    void InitialValues() override;
    // Loads the In-Memory settings on the pages whose text carries them.
    void LoadPageFrames() override;
    bool AfterRun() override;
    void ShowDataPage() override;

private:
    void setupUi();
    void UpdateDateInputs();
    QStringList QueryLines() const;
    QStringList GrantsAgain() const;
    QStringList CreateScript(TSourceMode mode) const;
    void ShowInMemory();
    bool CheckInMemory();

    QString FQuerySave;
};
