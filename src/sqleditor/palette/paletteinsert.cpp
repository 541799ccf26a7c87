#include "sqleditor/palette/paletteinsert.h"

#include "platform/editorkit/editor.h"
#include "shell/sqlquoting.h"

using platform::editorkit::TEditor;

namespace {

constexpr int kInsertObjectLevel = 2;

bool SortsBefore(const TNodeSelInfo& a, const TNodeSelInfo& b)
{
    if (a.nLevel != b.nLevel)
        return a.nLevel < b.nLevel;
    if (a.nParentIndex != b.nParentIndex)
        return a.nParentIndex < b.nParentIndex;
    return a.nIndex < b.nIndex;
}

QString QualifiedName(const QString& schema, const QString& name)
{
    return schema.isEmpty() ? QuoteIdentifier(name) : QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name);
}

// Groups the editor's changes into one undo step and its repainting into one.
class EditorChange
{
public:
    explicit EditorChange(TEditor& editor)
        : m_editor(editor)
    {
        m_editor.BeginUpdate();
        m_editor.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    }
    ~EditorChange()
    {
        m_editor.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
        m_editor.EndUpdate();
    }
    EditorChange(const EditorChange&) = delete;
    EditorChange& operator=(const EditorChange&) = delete;

private:
    TEditor& m_editor;
};

void AppendEmptyRows(TEditor& editor, int untilRow)
{
    const QByteArray lineBreak("\r\n");
    while (editor.lines() <= untilRow)
        editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, long(lineBreak.size()), lineBreak.constData());
}

void InsertInRow(TEditor& editor, int row, int charIndex, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, long(editor.PositionOf(row, charIndex)), bytes.constData());
}

bool DropsInSelection(const TEditor& editor, int row, int col)
{
    if (!editor.Selected())
        return false;
    const auto [firstRow, firstIndex]
        = editor.InfoOfPosition(int(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)));
    const auto [lastRow, lastIndex]
        = editor.InfoOfPosition(int(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)));
    const int firstCol = editor.CharToCol(firstRow, firstIndex);
    const int lastCol = editor.CharToCol(lastRow, lastIndex);
    if (firstRow == lastRow)
        return row == firstRow && col > firstCol && col < lastCol;
    return (row == firstRow && col > firstCol) || (row > firstRow && row < lastRow)
        || (row == lastRow && col < lastCol);
}

} // namespace

QString TreeInsertText(QList<TNodeSelInfo> nodes)
{
    for (qsizetype pass = 0; pass + 1 < nodes.size(); ++pass) {
        for (qsizetype i = 0; i + 1 < nodes.size() - pass; ++i) {
            if (SortsBefore(nodes[i + 1], nodes[i]))
                std::swap(nodes[i], nodes[i + 1]);
        }
    }
    QString text;
    bool first = true;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const TNodeSelInfo& node = nodes[i];
        if (!node.bParentExpanded)
            continue;
        if (!first) {
            const TNodeSelInfo& previous = nodes[i - 1];
            const bool sameKind = node.nLevel > kInsertObjectLevel && node.nLevel == previous.nLevel
                && node.nObjType == previous.nObjType;
            text += sameKind ? QStringLiteral(", ") : QStringLiteral(" ");
        }
        // a kind folder gives its kind's words, every other node a name
        text += node.nLevel == kInsertObjectLevel ? node.sText : QualifiedName(node.sSchema, node.sText);
        first = false;
    }
    return text;
}

QString ListInsertText(const QList<TRefRow>& rows, const QString& loginUser)
{
    QStringList names;
    for (const TRefRow& row : rows) {
        QString name = QualifiedName(row.schema == loginUser ? QString() : row.schema, row.name);
        if (!row.dbLink.isEmpty())
            name += u'@' + QuoteIdentifier(row.dbLink);
        names << name;
    }
    return names.join(u' ');
}

void InsertAtCaret(TEditor& editor, const QString& text)
{
    const int row = editor.Row();
    const int col = editor.Col();
    {
        const EditorChange change(editor);
        AppendEmptyRows(editor, row);
        if (editor.Selected())
            editor.SetSelText(text);
        else
            InsertInRow(editor, row, editor.ColToChar(row, col), text);
    }
    editor.setFocus();
    editor.SetRowCol(row, col + editor.DisplayWidth(text));
}

void DropIntoEditor(TEditor& editor, int row, int col, const QString& text)
{
    const bool inSelection = DropsInSelection(editor, row, col);
    {
        const EditorChange change(editor);
        AppendEmptyRows(editor, row);
        if (inSelection) {
            editor.SetSelText(text);
        } else {
            const QString line = editor.Line(row);
            const int width = editor.DisplayWidth(line);
            if (width < col)
                InsertInRow(editor, row, int(line.size()), QString(col - width, u' ') + text);
            else
                InsertInRow(editor, row, editor.ColToChar(row, col), text);
        }
    }
    editor.SetRowCol(row, col + editor.DisplayWidth(text));
}
