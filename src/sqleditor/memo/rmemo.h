#pragma once

#include "sqleditor/sqlconvert.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolBar;
class QToolBox;
class TklMemo;
class TObjectTreePalette;
class TRefSearchPalette;

// The editor frame: an SQL editor control under a tool bar, with a collapsible tool palette on its right.
// It binds itself to the connection of the window that holds it, gives its editor the program-wide editor
// settings, saves the editor text under a name the user chooses and answers the editor's completion
// requests on the connection window's completion query.
class TfraMemo : public QWidget
{
    Q_OBJECT

public:
    explicit TfraMemo(QWidget* AOwner);

    QToolBar* tlbHeader = nullptr;
    TklMemo* txtSQL = nullptr;
    QSplitter* splPalette = nullptr;
    QWidget* pnlToolPalette = nullptr;
    QToolBox* ctgToolPalette = nullptr;
    TObjectTreePalette* cpnlObjTree = nullptr;
    TRefSearchPalette* cpnlRefSearch = nullptr;
    QWidget* cpnlConvert = nullptr;
    QSpinBox* spnFontSize = nullptr;
    QPushButton* btnClosePalette = nullptr;
    QPushButton* pnlPaletteOpen = nullptr;
    QAction* actSaveAs = nullptr;
    QAction* actEditorOption = nullptr;

    // The conversion category.
    QComboBox* cmbRule = nullptr;
    QLineEdit* txtRowSt = nullptr;
    QLineEdit* txtRowEd = nullptr;
    QLineEdit* txtStrChar = nullptr;
    QLineEdit* txtBefore[3] = {};
    QLineEdit* txtAfter[3] = {};
    QCheckBox* chkHdSpaceOn = nullptr;
    QPushButton* btnRuleAdd = nullptr;
    QPushButton* btnRuleDelete = nullptr;
    QPushButton* btnRuleUpdate = nullptr;
    QPushButton* btnToSource = nullptr;
    QPushButton* btnToSQL = nullptr;

    QPointer<QWidget> L_wOwnerForm;
    bool m_dragFreeCaret = false;
    int L_wPaletteWidth = 0;
    int L_nSchemaDisp = 1;
    TRuleInf L_wRuleInf;

    // Called by the owner whenever the page holding the frame is shown.
    void ShowData();
    // Called after the owner switched to another connection: the tree is rebuilt and the reference list
    // emptied.
    void DBChanged();
    // The user boxes of the object tree and of the reference list.
    void cmbTreeChange(int index);
    void cmbListChange(int index);
    void actShowPaletteExecute();
    void actHidePaletteExecute();
    bool PaletteShown() const;
    int PaletteWidth() const;

    // The save-as command's proposal: schema.name.sql, name.sql or Script.sql, by the owner window's kind.
    QString DefaultFileName() const;
    void actSaveAsExecute();
    // The display width of a text: the tab width for a tab, 2 for a double-byte character, else 1.
    int StrByteLength(const QString& text) const;

signals:
    // The editor's text was written to a file the user chose.
    void textSaved();

public:
    // The conversion category.
    void cmbRuleChange();
    void btnRuleAddClick();
    void btnRuleDeleteClick();
    void btnRuleUpdateClick();
    void ConvertToSourceClick();
    void ConvertToSQLClick();
    // The rule the conversion category's controls show.
    TRuleDetails ShownRule() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    QWidget* setupConvertCategory();
    void SetupEditor();
    void InitPalette();
    void ShowRule(const TRuleDetails& rule);
    void SetPaletteConnection();
    void WriteSchemaDisp() const;
    bool DragOverEditor(QEvent* event);
    void RebuildRuleBox();
    QStringList CollectConvertLines(bool& endsWithBreak);
    void UpdateSaveAs();
};

// The owner's text of a control it publishes by name (a combo box's or an edit's text), or an empty text.
QString PublishedText(const QWidget* owner, const char* name);
