#pragma once

#include "schemaeditors/cluster/clusterddl.h"
#include "tableeditors/editor/objecteditor.h"

#include <QAbstractItemView>

class QTreeWidget;
class TfraStorage;
class TklCheckBox;
class TklNumEdit;
class TklRadioButton;
class TklStringGrid;

// The cluster editor: the key columns, the index or hash type, the key size, caching and the storage of one cluster,
// and the tables stored in it. The key size and the storage attributes that can be altered are altered; every other
// change re-creates the cluster.
class TfrmCluster : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmCluster(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    enum TKeyCell { kcName = 0, kcType, kcLength };

    TklStringGrid* grdColumn = nullptr;
    QAction* btnIns = nullptr;
    QAction* btnDel = nullptr;
    QAction* actColUp = nullptr;
    QAction* actColDown = nullptr;
    TklRadioButton* rdoIndex = nullptr;
    TklRadioButton* rdoHash = nullptr;
    TklNumEdit* txtHashKey = nullptr;
    TklStrEdit* txtHashis = nullptr;
    TklNumEdit* txtSize = nullptr;
    TklComboBox* cmbSize = nullptr;
    TklCheckBox* chkCache = nullptr;
    QWidget* tabStorage = nullptr;
    TfraStorage* fraStorage = nullptr;
    QWidget* tabTable = nullptr;
    QTreeWidget* lstTable = nullptr;

    TClusterDefinition State() const;
    bool NeedsRebuild() const;

    void UpdateActions() override;
    void pagObjectChange() override;
    void btnInsClick();
    void btnDelClick();
    void MoveRow(int by);

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    bool CheckInput() override;
    bool ConfirmDelete() override;
    QString DeleteStatement() const override;
    QList<QWidget*> ExistingObjectPages() const override;
    void InitialValues() override;

private:
    void setupUi();
    void ShowColumns(const QList<QStringList>& columns);
    void UpdateHashInputs();
    void UpdateCellEditing(int row, int col);
    void GridTextStored(int col, int row);
    void LoadTableList();

    QAbstractItemView::EditTriggers FEditTriggers;
    bool FIncludingTables = false;
    bool FCascade = false;
};
