#pragma once

#include "schemaeditors/mviewlog/mviewlogddl.h"
#include "tableeditors/editor/objecteditor.h"

class TfraStorage;
class TklDBGridV;

namespace platform::db {
class DataSet;
}

// The materialized-view log editor: the keys a master table's log records and the log table's storage, and the
// rows of the log. A log is named by its master table, chosen on the definition page; another table, another key
// choice or a storage change that needs it re-create the log, other storage changes alter it.
class TfrmMViewlog : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmMViewlog(QWidget* AOwner, const TOpenArgs& args);
    ~TfrmMViewlog() override;

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    TklComboBox* cmbTableOwner = nullptr;
    TklComboBox* cmbTableName = nullptr;
    TklComboBox* cmbKey = nullptr;
    QWidget* tabLog = nullptr;
    TklDBGridV* grdLog = nullptr;
    platform::db::DataSet* qryLog = nullptr;
    QWidget* tabStorage = nullptr;
    TfraStorage* fraStorage = nullptr;

    bool NeedsRebuild() const;
    void UpdateActions() override;
    void pagObjectChange() override;

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    bool CheckInput() override;
    bool AfterRun() override;
    QWidget* PageOfMode(TOpenMode mode) const override;
    QList<QWidget*> ExistingObjectPages() const override;
    void InitialValues() override;

private:
    void setupUi();
    void ShowLog();

    // The log table as the dictionary names it, read with the definition.
    QString FLogOwner;
    QString FLogTable;
};
