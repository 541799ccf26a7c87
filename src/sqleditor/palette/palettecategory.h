#pragma once

#include "connections/fobject.h"

#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QKeyEvent;
class QMenu;
class TklMemo;

// The data type of a palette drag: the names to drop into the editor, as UTF-8 text.
inline constexpr const char* kPaletteMimeType = "application/x-kelvara-palette-names";

// The tree and the list of the palette: they drag the text their owner gives for the selection.
class TPaletteTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TPaletteTree(QWidget* parent);
    std::function<QString()> dragText;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

// What the object tree and the reference search of the editor frame's palette share: the connection window
// they query, the editor they write into, the user box, the keys of their lists and their context menus.
class TPaletteCategory : public QWidget
{
    Q_OBJECT

public:
    // The user box's entries.
    enum TUserChoice { ucAllUsers, ucLoginUser, ucChosenUsers };

    TPaletteCategory(TklMemo& editor, QWidget* parent);

    void SetConnection(TfrmObject* connection) { m_connection = connection; }
    TfrmObject* Connection() const { return m_connection; }
    TklMemo& Editor() const { return m_editor; }
    // The main connection's user name.
    QString LoginUser() const;
    // The users a user box entry stands for: all (with PUBLIC), the login user, or those chosen in the object
    // tree's user filter of this database.
    QStringList Users(int choice) const;
    // Lets the user choose the users of "設定" for the connection's database; false when cancelled.
    bool ChooseUsers();

    // The names of the selection; empty when nothing is selected.
    virtual QString InsertText() const = 0;
    // The names of the selection at the editor's caret; nothing without a selection.
    void InsertIntoEditor();
    // Opens the definition window of the selected object.
    virtual void OpenSelectedDefinition() = 0;

    QAction* actInsert = nullptr;
    QAction* actOpenDefinition = nullptr;

protected:
    // A user box with the three entries.
    QComboBox* NewUserBox();
    // The context menu: the insertion into the editor, a separator, the entries `ownEntries` adds, and the
    // opening of the selected object's definition.
    QMenu* NewPopup(const std::function<void(QMenu*)>& ownEntries);
    // The tree or list of the category: it drags the insertion text, its keys go to the category's eventFilter
    // and a right click opens `popup` for the row under the mouse (the selection when the row is in it).
    TPaletteTree* NewList(const QString& name, QMenu* popup);
    // Enables the context menu's entries for the selection before the menu shows.
    virtual void UpdateActions() = 0;
    // Opens the definition window of an object of the connection window.
    void OpenDefinition(int kind, const QString& schema, const QString& name) const;
    // Ctrl+Z and Ctrl+Y undo and redo in the editor while the list has a selection, and the focus goes back
    // to the list; true when the key was one of them.
    bool HandleEditorKeys(QTreeWidget* list, QKeyEvent* event);

private:
    TklMemo& m_editor;
    QPointer<TfrmObject> m_connection;
};
