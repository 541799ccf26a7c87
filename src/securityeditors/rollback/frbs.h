#pragma once

#include "securityeditors/rollback/rollbackddl.h"
#include "tableeditors/editor/objecteditor.h"

class TklCheckBox;
class TklNumEdit;

// The rollback-segment editor: a segment's tablespace, extents, optimal size and state; creates it, alters what can
// be altered, re-creates it for the rest, shrinks and drops it. While the database manages undo itself the window
// only shows the segment.
class TfrmRBS : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmRBS(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE of a stored segment for the script output; nothing when there is no such segment.
    static QStringList GetScript(TfrmObject& AOwner, const QString& ObjectName);

    TklCheckBox* chkPublic = nullptr;
    TklComboBox* cmbTBS = nullptr;
    TklNumEdit* txtInit = nullptr;
    TklComboBox* cmbInit = nullptr;
    TklNumEdit* txtNext = nullptr;
    TklComboBox* cmbNext = nullptr;
    TklNumEdit* txtMin = nullptr;
    TklNumEdit* txtMax = nullptr;
    TklNumEdit* txtOptimal = nullptr;
    TklComboBox* cmbOptimal = nullptr;
    TklCheckBox* chkOnline = nullptr;
    QAction* actShrink = nullptr;
    TklQuery* qryAny = nullptr;
    // The database manages undo itself (or does not say): nothing can be changed.
    bool L_bSysPrmUndoAuto = false;

    TRollbackSegment State() const;

    void OnChange() override;
    void UpdateActions() override;
    // Shrinks the segment to its optimal size, after asking.
    void actShrinkExecute();

protected:
    void FormCreate() override;
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    void NothingToRun() override { }
    void NewObjectDefaults() override;
    QString DeleteStatement() const override;

private:
    void setupUi();
    void ShowState(const TRollbackSegment& segment);
    bool NeedsRebuild() const;

    TRollbackSegment FLoaded;
};
