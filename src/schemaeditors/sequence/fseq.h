#pragma once

#include "schemaeditors/sequence/sequenceddl.h"
#include "tableeditors/editor/objecteditor.h"

class QLabel;
class TklCheckBox;
class TklNumEdit;

// The sequence editor: shows a sequence's numbers and options with its current value in the connection
// window's session, alters it in place, re-creates it (with its grants) for a new start value, and draws the next
// number on request.
class TfrmSeq : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmSeq(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE of a stored sequence for the script output (no grants); nothing when there is no such sequence.
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    QLabel* lblLastNo = nullptr;
    TklNumEdit* txtLastNo = nullptr;
    TklNumEdit* txtMin = nullptr;
    TklCheckBox* chkNoMin = nullptr;
    TklNumEdit* txtMax = nullptr;
    TklCheckBox* chkNomax = nullptr;
    TklNumEdit* txtInc = nullptr;
    TklCheckBox* chkCycle = nullptr;
    TklCheckBox* chkOrder = nullptr;
    TklNumEdit* txtCache = nullptr;
    QLabel* lblCurrent = nullptr;
    QLabel* pnlCurrent = nullptr;
    QAction* actInc = nullptr;

    // The sequence the boxes describe, and which boxes differ from the loaded sequence.
    TSequenceDefinition State() const;
    TSequenceChanges Changes() const;
    bool NeedsRebuild() const;

    void ChangedIsNew() override;
    void UpdateActions() override;
    // Draws the sequence's next number in the connection window's session and shows it.
    void actIncExecute();

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    QStringList SourceSuffix() const override;

private:
    void setupUi();
    void ShowState(const TSequenceDefinition& sequence);
    void ShowCurrentValue();
    // The grants to give again after a re-creation of the stored sequence.
    QStringList GrantsAgain() const;
};
