#pragma once

#include "platform/editorkit/editor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;
class QPushButton;
class TklRegistry;

// The product key of the find and replace dialogs' settings: "KL13R" when the executable's file name holds
// "13" and an "R" (in any case), otherwise "KL13".
QString SearchDialogProductKey(const QString& executableFileName);

// Puts a text at the top of a history (removing its first equal entry), at most 32 entries.
void PushHistory(QStringList& history, const QString& text);

// What the find and the replace dialog share: the search combo with its history, the five option boxes,
// the stored position and the result.
class TfrmEditSearchBase : public QDialog
{
    Q_OBJECT

public:
    QComboBox* cmbSearch = nullptr;
    QCheckBox* chkMatchCase = nullptr;
    QCheckBox* chkWholeWord = nullptr;
    QCheckBox* chkIncludeCRLF = nullptr;
    QCheckBox* chkNotFindMsg = nullptr;
    QCheckBox* chkResearch = nullptr;
    QGroupBox* grpOptions = nullptr;

    QString L_sSearchText;
    platform::editorkit::TSearchOptions L_wSearchOptions = 0;
    bool L_bNotFindMsg = false;
    bool L_bResearch = false;
    QString KL_VER;

protected:
    // keyName: "SEARCH" or "REPLACE" below "\Software\Zentravik\<KL_VER>\EDITOR"; parent: the editor that asks.
    TfrmEditSearchBase(const QString& keyName, const QString& caption, const QSize& clientSize, QWidget* parent);

    QString KeyPath() const;
    QString SearchKeyPath() const;
    // The top rows of the layout and the option boxes; the caller adds what it has more.
    QGridLayout* Grid() const { return m_grid; }
    QPushButton* AddButton(const QString& caption, int row);
    QCheckBox* AddOption(const QString& caption);
    // A label whose mnemonic moves the focus to the control beside it.
    void AddLabel(const QString& caption, QWidget* buddy, int row);
    void ReadSettings();
    // Takes the texts and the message and wrap boxes, stores options and histories.
    virtual void TakeTexts();
    void Finish(platform::editorkit::TSearchOptions set, platform::editorkit::TSearchOptions clear);
    // The arguments' options after OK, by the boxes.
    platform::editorkit::TSearchOptions ResultOptions() const;
    // The stored position, or on first use the middle of the asking editor's window; the dialog is kept whole
    // on the screen.
    void RestorePosition();
    void StorePosition();

private:
    QString m_keyName;
    QGridLayout* m_grid = nullptr;
    QVBoxLayout* m_options = nullptr;
};
