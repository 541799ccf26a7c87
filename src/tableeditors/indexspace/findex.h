#pragma once

#include "tableeditors/editor/objecteditor.h"
#include "tableeditors/indexspace/indexddl.h"

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TfraStorage;
class TklCheckBox;

// The index editor: shows, creates, alters, rebuilds and drops one index. A change that ALTER INDEX can make is
// applied in place; any other drops the index and creates it again.
class TfrmIndex : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmIndex(QWidget* AOwner, const TOpenArgs& args, const QString& TableName = {});

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE statement of an index for the script output; nothing when the index does not exist. A domain
    // index, whose creation cannot be written, raises.
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    TklComboBox* cmbTableOwner = nullptr;
    TklComboBox* cmbTableName = nullptr;
    TklComboBox* cmbIndexType = nullptr;
    QLabel* lblTableName = nullptr;
    TklCheckBox* chkUnique = nullptr;
    TklCheckBox* chkBitmap = nullptr;
    TklCheckBox* chkReverse = nullptr;
    TklCheckBox* chkVisibility = nullptr;
    QStackedWidget* pagIndexType = nullptr;
    QWidget* tabNormal = nullptr;
    QWidget* tabCluster = nullptr;
    QWidget* tabFunc = nullptr;
    QListWidget* lstIdxCol = nullptr;
    QListWidget* lstTabCol = nullptr;
    QLineEdit* txtTFind = nullptr;
    QToolButton* btnTFind = nullptr;
    QPushButton* btnIns = nullptr;
    QPushButton* btnDel = nullptr;
    TklMemo* txtFunc = nullptr;
    QWidget* tabStorage = nullptr;
    TfraStorage* fraStorage = nullptr;

    // The index the controls describe.
    TIndexDefinition State() const;
    TIndexKind GetIndexKind() const;

    void cmbIndexTypeSelect();
    // Fills the table box with the tables (the clusters for a cluster index) of the table owner.
    void cmbTableNameDropDown();
    void btnInsClick();
    void btnDelClick();
    // Reads the columns of the table the boxes name, when it is another one than those shown.
    void TableNameExit();

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    bool CheckInput() override;
    void RunFailed() override;
    void InitialValues() override;
    void NewObjectDefaults() override;

private:
    void setupUi();
    void ShowKind(TIndexKind kind);
    void InitStorage();
    void LoadTableColumns(const QString& owner, const QString& table);
    bool Visibility() const;
    bool Rebuilds() const;

    QString FTableName;
    QString FColumnsOf;
    TIndexDefinition FLoaded;
};
