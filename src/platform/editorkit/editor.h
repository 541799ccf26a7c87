#pragma once

#include "platform/editorkit/editormarks.h"
#include "platform/editorkit/editorprop.h"
#include "platform/editorkit/largetextmode.h"

#include <Qsci/qsciscintilla.h>

#include <QPoint>
#include <QPointer>

namespace platform::editorkit {

class EditorRuler;
class SyntaxLexer;

enum TEditorSelectionMode { smLine, smBox };

// The options of a search, as one 16-bit set.
enum TSearchOption : quint16 {
    sfrDown = 0x0001,
    sfrMatchCase = 0x0002,
    sfrWholeWord = 0x0004,
    sfrNoMatchZenkaku = 0x0008,
    sfrReplace = 0x0010,
    sfrReplaceAll = 0x0020,
    sfrReplaceConfirm = 0x0040,
    sfrIncludeCRLF = 0x0080,
    sfrIncludeSpace = 0x0100,
    sfrWholeFile = 0x0200,
};
using TSearchOptions = quint16;

// How a search hit is shown: as the selection, or drawn over the text with the hit colours.
enum THitStyle { hsSelect, hsDraw };

// The row marks rm0 to rm15 of one row, one bit each.
using TRowMarks = quint16;

// A client point as a row and a character index in it.
struct TEditorStrInfo
{
    int Line = -1;
    int CharIndex = -1;
};

// The margins a Scintilla control has.
inline constexpr int kMarginCount = 5;

// The clipboard format of a box selection.
inline constexpr const char* kBoxClipboardFormat = "TEditor Box Type";

// The text editor control: a text of rows with CR LF line breaks, colouring, box selection, row marks,
// search and the completion triggers. Positions are rows and character indexes (UTF-16 units) or character
// offsets over the whole text, a line break counting as two characters; display columns count a tab up to
// the next tab stop and a character that is double-byte in code page 932 as two.
class TEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit TEditor(QWidget* parent = nullptr);
    ~TEditor() override;

    // The text. Setting it turns every line break into CR LF.
    QString Text() const;
    void SetText(const QString& text);
    // The text as a list of lines: a final line break gives no extra empty line, an empty text no line.
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    int LineCount() const;
    QString Line(int row) const;
    // Line numbers the left bar shows: 1 for an empty text, else the rows, plus one after a final line break.
    int GetLineNumberCount() const;

    int Row() const;
    // Display column of the caret.
    int Col() const;
    void SetRow(int row);
    void SetCol(int col);
    // Caret to a row and display column, clamped to the text; a row at or past the line count with a large
    // column puts the caret at the end of the text.
    void SetRowCol(int row, int col);
    int TopRow() const;
    void SetTopRow(int row);
    // Caret to a row and character index (clamped to the row).
    void SetCaretCharIndex(int row, int charIndex);
    int CaretCharIndex() const;
    int ColToChar(int row, int col) const;
    int CharToCol(int row, int charIndex) const;
    // The display width of a text: tabs by the tab width, double-byte characters as two.
    int DisplayWidth(const QString& text) const;
    // The display column after a character that starts at a column.
    int ColumnAfter(int col, QChar c) const;
    int TabSpaceCount() const { return m_prop.caret.tabSpaceCount; }

    // A client point as row and display column; false when it lies outside the text.
    bool PosToRowCol(const QPoint& point, int& row, int& col) const;
    TEditorStrInfo GetInfo(const QPoint& point) const;
    // An editor position as a row and a character index in it.
    TEditorStrInfo InfoOfPosition(int position) const;
    // The row and display column under a client point, also past the end of a row or of the text (rows
    // counted as unwrapped).
    void PointToRowCol(const QPoint& point, int& row, int& col) const;
    // The caret's client point: its left edge and the top of its row.
    QPoint CaretPoint() const;

    // The selection as character offsets.
    QString SelText() const;
    void SetSelText(const QString& text);
    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int offset);
    void SetSelLength(int length);
    bool Selected() const;
    // Removes the selection and the search hit; also ends a temporary box selection.
    virtual void CleanSelection();
    void SelectAll();
    // Character offsets and the editor's own positions.
    int OffsetOfPosition(int position) const;
    int PositionOfOffset(int offset) const;
    int PositionOf(int row, int charIndex) const;

    TEditorSelectionMode SelectionMode() const { return m_selectionMode; }
    void SetSelectionMode(TEditorSelectionMode mode);
    bool FreeCaret() const { return m_freeCaret; }
    void SetFreeCaret(bool on);

    void Undo();
    void Redo();
    // Forgets the undo history.
    void ClearUndo();

    // Inserts text at the caret as if typed.
    void PutStringToLine(const QString& text);
    void SelectWordFromCaret();
    void SelectWordFromPos(const QPoint& point);
    void SelTabIndent();
    void SelTabUnIndent();

    // Searches from behind the selection (forward) or before it (backward), or from the caret; a hit is
    // selected with the caret at its start and scrolled into view.
    bool Search(const QString& value, TSearchOptions options);
    QString HitText() const { return m_hitText; }
    // Every occurrence of the hit text is drawn in the hit colours.
    void SetHitText(const QString& text);
    int HitSelLength() const { return m_hitSelLength; }
    void SetHitSelLength(int length) { m_hitSelLength = length; }
    THitStyle HitStyle() const { return hsSelect; }
    // The hit becomes the selection (a hit is always the selection here).
    void HitToSelected() { }

    TRowMarks GetListRowMarks(int row) const;
    void SetListRowMarks(int row, TRowMarks marks);
    // A click in the left bar (line numbers and row marks) reports its row by leftBarClicked instead of
    // selecting the row.
    void SetLeftBarClickable(bool on);

    // Suspend and resume repainting; calls nest.
    void BeginUpdate();
    void EndUpdate();

    // The settings of the control; applying them colours the text again.
    void ApplyProp(const EditorProp& prop);
    const EditorProp& Prop() const { return m_prop; }
    void SetReserveWordList(const QStringList& words);
    QStringList ReserveWordList() const;
    SyntaxLexer* Lexer() const { return m_lexer; }
    // Whether the text is large enough for the large-text mode (see LargeTextMode).
    bool LargeText() const { return m_largeText.Active(); }
    EditorRuler* RulerBar() const { return m_ruler; }

    // Toggles "--" at the start of the selected rows (the caret row without a selection).
    void SelCommentOut();

    // The window that gets the completion requests; the parent widget unless set.
    QObject* Owner() const;
    void SetOwner(QObject* owner) { m_owner = owner; }

    // Completion requests.
    bool CodeAssistCallOfDot = false;
    bool CodeAssistDelayShow = false;
    int CodeAssistDelayTime = 0;
    // The normal selection and free-caret modes; a held Alt key uses the other mode for a new selection.
    TEditorSelectionMode DefaultSelectMode = smLine;
    bool DefaultCaretFreeCaret = false;
    bool KeyDownAltKey = false;

    // Waits after "." for the delay, processing events; true when the caret moved meanwhile.
    bool WaitCodeAssistDelay();

signals:
    void codeAssistRequested(const QPoint& caret);
    void leftBarClicked(int row);

protected:
    // Sends the completion request for the caret point; the default emits codeAssistRequested.
    virtual void DoCodeAssist(const QPoint& caret);
    // Selects the word at a character index of a row; the default takes the editor's own word bounds.
    virtual void SelectWordAt(int row, int charIndex);
    // Runs after a double click has selected its word.
    virtual void DblClick() { }
    // Scrolls the view to the caret.
    virtual void ScrollCaret();
    // Sets the mode of a selection about to be anchored at the caret.
    void AnchorSelectionMode();
    void RestoreDefaultModes();

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;

private:
    void RequestCodeAssist();
    void ApplySelectionMode();
    void ApplyVirtualSpace();
    void ApplyLeftBar();
    void UpdateVisibleDecorations();
    void EnsureCharacterIndex() const;
    int LineStart(int row) const;
    int LineEndPosition(int row) const;
    bool SearchPlain(const QString& value, TSearchOptions options, int from, int& hitStart, int& hitEnd) const;
    bool SearchPattern(const QString& value, TSearchOptions options, int from, int& hitStart, int& hitEnd) const;
    QMouseEvent RemappedMouse(QMouseEvent* event) const;
    void SelCommentOutStream();
    void SelCommentOutBox();
    bool RowFitsWrap(int row, int extra) const;
    void ReplaceRows(int first, int last, const QStringList& rows);

    EditorProp m_prop;
    SyntaxLexer* m_lexer = nullptr;
    EditorRuler* m_ruler = nullptr;
    EditorMarks m_marks;
    QPointer<QObject> m_owner;
    TEditorSelectionMode m_selectionMode = smLine;
    bool m_freeCaret = false;
    QString m_hitText;
    int m_hitSelLength = 0;
    int m_updateDepth = 0;
    mutable bool m_characterIndex = false;
    bool m_textMarginNumbers = false;
    int m_lineNumberDigits = 0; // the digits the line numbers' margin has room for
    LargeTextMode m_largeText { *this };
};

} // namespace platform::editorkit
