/*
 * Shows the completion candidates at the caret and keeps two copies of the typed word in step: the
 * hidden edit Buf, which filters the list, and the editor's own text. Keys enter through
 * keyPressEvent, which treats movement itself and hands characters to HandleCharacter; a change to
 * the filter runs through TypeIntoFilter, ShowItems and ForwardToEditor in that order. ShowItems
 * copies the matching candidates into the lists ending in W, and AddRows turns these into tree
 * rows in portions while the user moves down. Accept replaces the word around the caret, and
 * closing goes through the editor's CloseCodeAssist.
 */
#include "sqleditor/memo/klmemo.h"

#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/sqlquoting.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>

// The completion popup of the SQL editor control.

namespace {

constexpr int kMinWidth = 200;
constexpr int kMinHeight = 100;
constexpr int kRightGap = 30;
constexpr int kNarrowHeight = 150;
constexpr int kRowsPerPage = 8;
constexpr int kRowsPerScroll = 6;
constexpr int kKeywordPicture = 10;

// The word delimiters of the accepted word: those of the editor less the double quote.
bool EndsAcceptedWord(QChar c)
{
    return c != u'"' && TklMemo::IsWordDelimiter(c);
}

// Characters that finish the word: they accept the current row and, except for the carriage
// return, are then typed into the editor behind it.
bool IsAcceptingCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\r':
    case u'%':
    case u',':
    case u'.':
    case u';':
    case u' ':
        return true;
    default:
        return false;
    }
}

} // namespace

// Leaves a name bare only if it starts with an upper-case letter, goes on with the listed
// characters and is not reserved: EMP_1 stays as it is, while emp and 1EMP go to QuoteText. The
// pattern is anchored, because otherwise one matching part would make the whole name count as
// plain.
QString CodeAssistQuotedName(const QString& name)
{
    static const QRegularExpression plainName(QRegularExpression::anchoredPattern(u"[A-Z][A-Z0-9_$#]*"));
    if (plainName.match(name).hasMatch() && !IsSqlReservedWord(name))
        return name;
    return QuoteText(name, u'"');
}

TklCodeAssist::TklCodeAssist(TklMemo* AEdit, QWidget* AOwner, int X, int Y)
    : QTreeWidget(AOwner)
    , FOwner(AEdit)
    , Buf(new QLineEdit(this))
{
    Buf->hide();
    hide();
    setObjectName(QStringLiteral("CodeAssist"));
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));
    setMinimumSize(kMinWidth, kMinHeight);
    setFrameShape(QFrame::Box);

    int width = std::max(AEdit->CASize.Width, kMinWidth);
    int height = std::max(AEdit->CASize.Height, kMinHeight);
    int left = X;
    const int editorTop = AOwner ? AEdit->mapTo(AOwner, QPoint(0, 0)).y() : 0;
    // Y is taken as counted from the top of the editor, while the popup is a child of AOwner, so
    // the editor's offset inside the owner is added.
    const int top = Y + editorTop + AEdit->Prop().font.size + 40;
    // A popup reaching into the last 30 pixels of the editor's width is pushed left and gets the
    // fixed lower height. With an editor 800 wide, X 700 and width 200, 900 exceeds 770, so left
    // becomes 570.
    if (X + width > AEdit->width() - kRightGap) {
        width = std::min(width, AEdit->width());
        left = AEdit->width() - kRightGap - width;
        height = kNarrowHeight;
    }
    setGeometry(left, top, width, height);
    // A double click counts as a carriage return, which Accept does not pass on to the editor.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { Accept(QChar(u'\r')); });
}

TklCodeAssist::~TklCodeAssist() = default;

void TklCodeAssist::SetBuffer(const QString& buffer)
{
    Buf->setText(buffer);
    Buf->setCursorPosition(int(buffer.size()));
}

QString TklCodeAssist::Buffer() const
{
    return Buf->text();
}

// Rebuilds the candidates from the full lists. The match ignores case and looks at the start of
// the caption, so "em" keeps EMP but not TEMP; an empty filter keeps everything. The three W lists
// grow together, so one index means the same candidate in each of them and in the tree.
void TklCodeAssist::ShowItems()
{
    if (isVisible())
        setFocus();
    CaptionListW.clear();
    SubItemListW.clear();
    ImageListW.clear();
    clear();
    const QString filter = Buf->text().trimmed();
    if (filter != Buf->text())
        SetBuffer(filter);
    const QString upperFilter = filter.toUpper();
    for (int i = 0; i < CaptionList.size(); ++i) {
        if (!filter.isEmpty() && !CaptionList[i].toUpper().startsWith(upperFilter))
            continue;
        CaptionListW.append(CaptionList[i]);
        // The companion lists may be shorter than CaptionList; value then gives an empty text, or
        // -1 for the picture.
        SubItemListW.append(SubItemList.value(i));
        ImageListW.append(ImageList.value(i, -1));
    }
    AddRows(ItemMax);
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

// Appends at most count rows, going on at the index equal to the rows already present, and does
// nothing once the filtered lists are used up. Rows must stay in this order: Accept looks up the
// picture in ImageListW by row index, so sorting the tree would break it.
void TklCodeAssist::AddRows(int count)
{
    for (int added = 0; added < count && topLevelItemCount() < CaptionListW.size(); ++added) {
        const int index = topLevelItemCount();
        auto* item = new QTreeWidgetItem(this, { CaptionListW[index], SubItemListW[index] });
        item->setIcon(0, MainWindowPicture(ImageListW[index]));
    }
}

void TklCodeAssist::AddItems()
{
    AddRows(1);
}

// Writes the current candidate over the word, closes the popup and then types the character that
// caused it: a period accepted on EMP leaves "EMP." in the editor. Without a current row the text
// stays as typed.
void TklCodeAssist::Accept(QChar typed)
{
    TklMemo* editor = FOwner;
    if (QTreeWidgetItem* item = currentItem()) {
        const QString name = item->text(0);
        const QString line = editor->Line(editor->Row());
        const int caret = editor->CaretCharIndex();
        // The word is widened both ways from the caret. As a double quote does not end it, quotes
        // already typed are replaced too and do not pile up around the new name.
        int end = caret;
        while (end < line.size() && !EndsAcceptedWord(line[end]))
            ++end;
        int start = caret;
        while (start > 0 && !EndsAcceptedWord(line[start - 1]))
            --start;
        const int row = editor->Row();
        editor->SendScintilla(
            QsciScintillaBase::SCI_SETSEL, long(editor->PositionOf(row, start)), long(editor->PositionOf(row, end)));
        // Keywords and the asterisk go in as listed. CodeAssistQuotedName would quote a reserved
        // word and so turn it into an identifier.
        const bool keyword = ImageListW.value(indexOfTopLevelItem(item)) == kKeywordPicture;
        editor->SetSelText(keyword || name == u'*' ? name : CodeAssistQuotedName(name));
    }
    editor->CloseCodeAssist();
    // From here on no member of the popup is used, only the local editor pointer and the argument.
    if (!typed.isNull() && typed != u'\r') {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
        QCoreApplication::sendEvent(editor, &key);
    }
}

// Repeats the key on the editor so that its text follows the filter, then takes the focus back.
// Without the focus it does nothing, and so does not pull it away from another widget.
void TklCodeAssist::ForwardToEditor(QKeyEvent* event)
{
    if (!hasFocus())
        return;
    QKeyEvent copy(
        event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(FOwner, &copy);
    setFocus();
}

// The key's effect on the filter text is made on the hidden edit by hand: a key sent to the edit would come back
// up to the popup, its parent, whenever the edit leaves it unused.
void TklCodeAssist::TypeIntoFilter(const QKeyEvent& event)
{
    const bool select = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Backspace:
        Buf->backspace();
        return;
    case Qt::Key_Delete:
        Buf->del();
        return;
    case Qt::Key_Left:
        Buf->cursorBackward(select);
        return;
    case Qt::Key_Right:
        Buf->cursorForward(select);
        return;
    default:
        break;
    }
    const QString text = event.text();
    if (!text.isEmpty() && text[0].isPrint() && !(event.modifiers() & Qt::ControlModifier))
        Buf->insert(text);
}

// Returns true when the key is used up. The accepting characters must be tested before
// TypeIntoFilter, since a comma or a blank is printable and would otherwise land in the filter.
bool TklCodeAssist::HandleCharacter(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() != 1)
        return false;
    const QChar c = text[0];
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Swallowed here, or the blank would count as an accepting character.
    if (c == u' ' && ctrl)
        return true;
    if (IsAcceptingCharacter(c) || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Accept(event->key() == Qt::Key_Enter ? QChar(u'\r') : c);
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        FOwner->CloseCodeAssist();
        return true;
    }
    // With the filter caret at 0, Backspace would delete text in front of the word, so the popup
    // closes first and the editor gets the key.
    if (event->key() == Qt::Key_Backspace && Buf->cursorPosition() == 0) {
        TklMemo* editor = FOwner;
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        editor->CloseCodeAssist();
        QCoreApplication::sendEvent(editor, &copy);
        return true;
    }
    if (c.unicode() < u' ' && event->key() != Qt::Key_Backspace)
        return false;
    TypeIntoFilter(*event);
    ShowItems();
    ForwardToEditor(event);
    return true;
}

void TklCodeAssist::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    TklMemo* editor = FOwner;
    // The key is copied and the popup closed before the editor sees the key, so the editor handles
    // it as an ordinary one.
    const auto closeAndForward = [&] {
        QKeyEvent copy(event->type(), key, modifiers, event->text());
        editor->CloseCodeAssist();
        QCoreApplication::sendEvent(editor, &copy);
    };
    switch (key) {
    case Qt::Key_Escape:
        editor->CloseCodeAssist();
        return;
    case Qt::Key_Left:
        if (Buf->cursorPosition() == 0) {
            closeAndForward();
            return;
        }
        TypeIntoFilter(*event);
        ForwardToEditor(event);
        return;
    case Qt::Key_Right:
        if (Buf->cursorPosition() == Buf->text().size()) {
            closeAndForward();
            return;
        }
        TypeIntoFilter(*event);
        ForwardToEditor(event);
        return;
    case Qt::Key_Delete:
        TypeIntoFilter(*event);
        ShowItems();
        ForwardToEditor(event);
        return;
    case Qt::Key_Up:
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_Down:
        // The row must exist before the base class moves the selection, or the movement would stop
        // at the last row made so far. Page Down and End load ahead for the same reason.
        AddItems();
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_PageDown:
        AddRows(kRowsPerPage);
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_End:
        AddRows(int(CaptionListW.size()));
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_Home:
        if (key == Qt::Key_Home)
            Buf->setCursorPosition(0);
        QTreeWidget::keyPressEvent(event);
        return;
    default:
        break;
    }
    if ((modifiers & Qt::ControlModifier) && key == Qt::Key_V) {
        editor->paste();
        return;
    }
    if ((modifiers & Qt::ControlModifier) && key == Qt::Key_X) {
        editor->cut();
        return;
    }
    if (HandleCharacter(event))
        return;
    TypeIntoFilter(*event);
    ForwardToEditor(event);
}

void TklCodeAssist::inputMethodEvent(QInputMethodEvent* event)
{
    // Composition steps without committed text leave filter and editor alone; only the commit goes
    // into both.
    if (event->commitString().isEmpty()) {
        event->accept();
        return;
    }
    Buf->insert(event->commitString());
    ShowItems();
    if (hasFocus()) {
        QInputMethodEvent copy(event->preeditString(), event->attributes());
        copy.setCommitString(event->commitString());
        QCoreApplication::sendEvent(FOwner, &copy);
        QCoreApplication::processEvents();
        setFocus();
    }
    event->accept();
}

void TklCodeAssist::wheelEvent(QWheelEvent* event)
{
    AddRows(kRowsPerPage);
    QTreeWidget::wheelEvent(event);
}

void TklCodeAssist::scrollContentsBy(int dx, int dy)
{
    // A negative dy means scrolling down, so more rows are added before the end is reached.
    if (dy < 0)
        AddRows(kRowsPerScroll);
    QTreeWidget::scrollContentsBy(dx, dy);
}

void TklCodeAssist::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    // The editor and the filter edit may take the focus without closing the popup; focus on
    // another widget, or on none at all, closes it.
    QWidget* now = QApplication::focusWidget();
    if (now != this && now != FOwner && now != Buf)
        FOwner->CloseCodeAssist();
}
