#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

// The edit group of the main window's commands: each acts on the control that has the keyboard focus,
// usually an SQL editor control, sometimes a plain edit, a combo box or a grid. The same actions fill the
// edit menu and the editor pop-up menu.
class TklEditCommands : public QObject
{
    Q_OBJECT

public:
    explicit TklEditCommands(QMainWindow* window);

    QMenu* popEditor = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* actEditUndo = nullptr;
    QAction* actEditRedo = nullptr;
    QAction* actEditCut = nullptr;
    QAction* actEditCopy = nullptr;
    QAction* actEditPaste = nullptr;
    QAction* actEditDelete = nullptr;
    QAction* actEditSelectAll = nullptr;
    QAction* actEditSelectMode = nullptr;
    QAction* actEditFind = nullptr;
    QAction* actEditFindNext = nullptr;
    QAction* actEditFindPrev = nullptr;
    QAction* actEditFindClear = nullptr;
    QAction* actEditReplace = nullptr;
    QAction* actEditJump = nullptr;
    QAction* actEditUpperCase = nullptr;
    QAction* actEditLowerCase = nullptr;
    QAction* actEditHanToZen = nullptr;
    QAction* actEditZenToHan = nullptr;
    QAction* actEditIndentF = nullptr;
    QAction* actEditIndentR = nullptr;
    QAction* actEditComment = nullptr;
    QAction* actEditFormat = nullptr;
    QAction* actEditMacroRec = nullptr;
    QAction* actEditMacroExec = nullptr;
    QAction* actEditMacroSave = nullptr;
    QAction* actEditMacroLoad = nullptr;
    QAction* actEditJumpDefine = nullptr;
    QAction* actToolEditorOption = nullptr;

    void actEditUndoExecute();
    void actEditRedoExecute();
    void actEditCutExecute();
    void actEditCopyExecute();
    void actEditPasteExecute();
    void actEditDeleteExecute();
    void actEditSelectAllExecute();
    void actEditSelectModeExecute();
    void actEditFindExecute();
    void actEditFindNextExecute();
    void actEditFindPrevExecute();
    void actEditFindClearExecute();
    void actEditReplaceExecute();
    void actEditJumpExecute();
    void actEditUpperCaseExecute();
    void actEditLowerCaseExecute();
    void actEditHanToZenExecute();
    void actEditZenToHanExecute();
    void actEditIndentFExecute();
    void actEditIndentRExecute();
    void actEditCommentExecute();
    void actEditFormatExecute();
    void actEditMacroRecExecute();
    void actEditMacroExecExecute();
    void actEditMacroSaveExecute();
    void actEditMacroLoadExecute();
    void actEditJumpDefineExecute();
    // The editor options dialog; on OK every SQL editor control of every window takes the settings again.
    // A sender that is an editor frame gets the new font size in its font-size box.
    void actToolEditorOptionExecute(QObject* Sender = nullptr);

    // The actions' enabled and checked states for the focused control. Paste stays off until the main window has
    // first been drawn: what the clipboard holds is asked from then on, since asking makes Qt load every
    // image-format plug-in, which start-up need not wait for.
    void UpdateActions();
    // Gives the actions their pictures once the main window has loaded its picture list.
    void SetActionImages();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddAction(const char* name, const QString& caption, int picture, void (TklEditCommands::*handler)());
    void ConvertText(QString (*convert)(const QString&));
    void FollowFocus(QWidget* now);

    QMainWindow* m_window;
    QPointer<QWidget> m_followed;
    QList<std::pair<QAction*, int>> m_pictures;
    bool m_windowDrawn = false;
};

// The edit commands of the main window while it exists.
TklEditCommands* EditCommands();
// The main window's editor pop-up menu, or none.
QMenu* EditorPopupMenu();
