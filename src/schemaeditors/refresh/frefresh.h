#pragma once

#include "schemaeditors/refresh/refreshddl.h"
#include "tableeditors/editor/objecteditor.h"

class QTreeWidget;
class TklCheckBox;

// The refresh-group editor: the schedule, options and member materialized views of one refresh group, written
// through DBMS_REFRESH: a group is made anew (DESTROY and MAKE) for every change, refreshed and destroyed on request.
class TfrmRefresh : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmRefresh(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    TklStrEdit* txtStartDate = nullptr;
    TklStrEdit* txtNextDate = nullptr;
    TklCheckBox* chk1 = nullptr;
    TklCheckBox* chk2 = nullptr;
    TklComboBox* cmbRBS = nullptr;
    QTreeWidget* lstChild = nullptr;
    QTreeWidget* lstSnap = nullptr;
    TklStrEdit* txtFind = nullptr;
    QAction* btnFind = nullptr;
    QAction* btnInsAll = nullptr;
    QAction* btnIns = nullptr;
    QAction* btnDel = nullptr;
    QAction* btnDelAll = nullptr;
    QAction* actUpdate = nullptr;

    TRefreshGroup Group(TSourceMode mode) const;

    void UpdateActions() override;
    // Refreshes the group's members at once.
    void actUpdateExecute();
    void btnInsClick();
    void btnDelClick();
    void btnInsAllClick();
    void btnDelAllClick();

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    QStringList SourceSuffix() const override;
    QString DeleteStatement() const override;
    void NewObjectDefaults() override;
    // Fills the member and available lists, for a new group too.
    void LoadPageFrames() override;

private:
    void setupUi();
};
