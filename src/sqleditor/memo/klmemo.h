#pragma once

#include "platform/editorkit/editor.h"
#include "shell/forms/klmemoservices.h"
#include "shell/klmacrolist.h"

#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <array>

class QLineEdit;
class TklMemo;

using platform::editorkit::TSearchOptions;

// The size of an editor's completion popup, kept between openings.
struct TklCodeAssistSize
{
    int Width = 400;
    int Height = 200;
    std::array<int, 2> ColumnWidth { 250, 120 };
};

// The completion popup: one row per candidate (name, second text, picture), filtered by what the user types
// while it is open. Rows are made lazily, at most ItemMax per filter pass.
class TklCodeAssist : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int ItemMax = 100;

    // A hidden popup for the editor on the window, for the caret point of the completion request.
    TklCodeAssist(TklMemo* AEdit, QWidget* AOwner, int X, int Y);
    ~TklCodeAssist() override;

    void SetBuffer(const QString& buffer);
    QString Buffer() const;
    // The filter pass: the candidates whose name starts with the filter (upper case) become the matching
    // lists; rows are made for the first ItemMax of them.
    void ShowItems();
    // One more row, while rows are fewer than the matches.
    void AddItems();
    // The chosen row goes into the editor and the popup closes; the accepting character other than Enter
    // is then typed into the editor.
    void Accept(QChar typed);

    QStringList CaptionList;
    QStringList SubItemList;
    QList<int> ImageList;
    QStringList CaptionListW;
    QStringList SubItemListW;
    QList<int> ImageListW;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void AddRows(int count);
    void TypeIntoFilter(const QKeyEvent& event);
    void ForwardToEditor(QKeyEvent* event);
    bool HandleCharacter(QKeyEvent* event);

    TklMemo* FOwner;
    QLineEdit* Buf;
};

// A chosen completion name as it goes into the editor: bare only when it is a plain upper-case name and no reserved
// word, otherwise in double quotes.
QString CodeAssistQuotedName(const QString& name);

// The SQL editor control: the text editor with completion, key macros, search and the program's word rule.
class TklMemo : public platform::editorkit::TEditor, public TklMemoServices
{
    Q_OBJECT

public:
    explicit TklMemo(QWidget* parent = nullptr);
    ~TklMemo() override;

    // Suspends the scrolling that keeps the caret in view.
    bool LockScrollCaret = false;
    QString ReplaceValue;
    TSearchOptions SearchOptions = 0;
    QString SearchValue;
    bool NotFindMsg = false;
    bool Research = false;
    TklCodeAssist* CodeAssist = nullptr;
    TklCodeAssistSize CASize;

    // The context menu; the kit's own menu when none is set.
    QPointer<QMenu> PopupMenu;

    TklMacroList* MacroList() const override { return FMacroList; }
    void SetMacroList(TklMacroList* list) { FMacroList = list; }

    // Caret to a character offset counted from the start of a row, scrolled into view.
    void SetSelIndex(int StartRow, int SelIndex);
    // Selects whole rows.
    void MultiLineSelect(int SP, int EP);
    void Jump(int Line) override;
    void UndoMessage(int wParam) override;

    // The partial, possibly qualified, name that ends at the caret.
    QString GetCodeAssistToken() const;
    void CloseCodeAssist();

    void ShowSearchDialog() override;
    void ShowReplaceDialog() override;
    int NextSearch() override;
    int PrevSearch() override;
    void ClearSearch(bool i_bSearchValCrear) override;

    virtual void BeginMacroRec() override;
    virtual void EndMacroRec() override;
    virtual void CancelMacroRec();
    virtual void ExecMacro() override;
    virtual void CancelMacroExec();
    void SaveMacroFile(const QString& i_sFilePath) override;
    bool LoadMacroFile(const QString& i_sFilePath) override;

    // One word delimiter of the word rule and the completion token.
    static bool IsWordDelimiter(QChar c);

    void CleanSelection() override;

protected:
    void DoCodeAssist(const QPoint& caret) override;
    void SelectWordAt(int row, int charIndex) override;
    void DblClick() override;
    void ScrollCaret() override;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void RecordKey(QKeyEvent* event);
    bool WrapProbe(bool forward) const;
    void ShowNotFound() const;
    int SearchOn(bool forward);
    void ReplaceOne();

    TklMacroList* FMacroList = nullptr;
};
