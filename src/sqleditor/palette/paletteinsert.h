#pragma once

#include <QList>
#include <QString>

namespace platform::editorkit {
class TEditor;
}

// One selected node of the palette's object tree while its insertion text is built.
struct TNodeSelInfo
{
    QString sText;
    QString sSchema; // the owner to put before the name, or empty
    int nObjType = 0; // the node's picture
    int nLevel = 0;
    int nIndex = 0; // the position among its siblings
    int nParentIndex = -1; // the parent's position among its siblings; -1 at the top level
    bool bParentExpanded = true;
};

// The names of the selected tree nodes: by level, parent position and position; nodes under a collapsed
// parent are left out; names of one kind at the object or column level are joined with ", ", others with a
// blank; an owner set goes before its name.
QString TreeInsertText(QList<TNodeSelInfo> nodes);

// One selected row of the reference list.
struct TRefRow
{
    QString name; // the referenced object
    QString schema;
    QString dbLink;
};

// The names of the selected reference rows, separated by blanks: the schema before the name unless it is
// the login user's, the database link after it.
QString ListInsertText(const QList<TRefRow>& rows, const QString& loginUser);

// Puts a text at the editor's caret (over the selection when there is one) and the caret behind it; a caret
// on the row after the last gets an empty row first.
void InsertAtCaret(platform::editorkit::TEditor& editor, const QString& text);

// Puts a dropped text at a row and display column of the editor: over the selection when the point lies in
// it, else into the row, which is padded with blanks up to the column when shorter; missing rows are added.
// The caret goes behind the text.
void DropIntoEditor(platform::editorkit::TEditor& editor, int row, int col, const QString& text);
