#pragma once

#include "schemaeditors/synonym/synonymddl.h"
#include "tableeditors/editor/objecteditor.h"

class TklCheckBox;

// The synonym editor: shows, creates, re-creates and drops one private or public synonym, and opens the editor of
// the object the synonym names. A synonym is never altered: every change drops it and creates it again.
class TfrmSynonym : public TObjectEditor
{
    Q_OBJECT

public:
    // TableSchema, TableName and ObjectType fill a new synonym's object (and name it after the object).
    TfrmSynonym(QWidget* AOwner, const TOpenArgs& args, const QString& TableSchema = {}, const QString& TableName = {},
        const QString& ObjectType = {});

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // A new synonym's window for an object of the connection window's list.
    static QWidget* CreateFor(
        TfrmObject& AOwner, const QString& TableSchema, const QString& TableName, const QString& ObjectType);
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    TklCheckBox* chkPublic = nullptr;
    TklComboBox* cmbTableOwner = nullptr;
    TklComboBox* cmbType = nullptr;
    TklComboBox* cmbTableName = nullptr;
    TklComboBox* cmbDBLink = nullptr;
    QAction* actOpen = nullptr;

    TSynonymDefinition State() const;

    void ChangedIsNew() override;
    void UpdateActions() override;
    void chkPublicClick();
    // Opens the editor of the object the synonym names.
    void actOpenExecute();

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList SourcePrefix() const override;
    bool CheckInput() override;
    bool AfterRun() override;
    void InitialValues() override;
    void NewObjectDefaults() override;

private:
    void setupUi();

    QString FTableSchema;
    QString FTableName;
    QString FObjectType;
};
