#include "controls/klshortcutlist.h"

#include "shell/forms/klmessage.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klshortcuts.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

namespace klshortcutlistmsg {
const QString FunctionColumn = QStringLiteral("機能");
const QString ShortcutColumn = QStringLiteral("ショートカット");
const QString Duplicate = QStringLiteral("同じ%sが既に存在しています。");
const QString Shortcut = QStringLiteral("ショートカット");
const QString Instruction
    = QStringLiteral("項目を選択し、割り当てたいショートカットキーを入力して下さい。(削除したい場合はSPACEキー)");
} // namespace klshortcutlistmsg

constexpr int kCommandRole = Qt::UserRole + 1;

// The menus of the list: caption and the commands in order.
struct ShortcutMenu
{
    const char* caption;
    QList<const char*> commands;
};

const QList<ShortcutMenu>& ShortcutMenus()
{
    static const QList<ShortcutMenu> menus {
        { "ファイルメニュー", { "actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "actFileExit" } },
        { "編集メニュー",
            { "actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete",
                "actEditSelectAll", "actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev",
                "actEditFindClear", "actEditReplace", "actEditJump", "actEditUpperCase", "actEditLowerCase",
                "actEditHanToZen", "actEditZenToHan", "actEditIndentF", "actEditIndentR", "actEditComment",
                "actEditFormat", "actEditMacroRec", "actEditMacroExec", "actEditMacroSave", "actEditMacroLoad",
                "actEditJumpDefine" } },
        { "オブジェクトリストメニュー",
            { "actNew", "actOpen", "actRename", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop",
                "actExec", "actCompile", "actScript", "actPrint", "actSynonym", "actCross", "actMatrix", "actGrant",
                "actAnalyze", "actComment", "actDelete", "actGrep", "actExport", "actExportdp", "actLoad" } },
        { "表示メニュー", { "actViewSQL", "actViewScript", "actViewField", "actViewTemplate" } },
        { "管理メニュー",
            { "actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase", "actAdminCDB",
                "actAdminInMemory", "actAdminPerform", "actAdminDustBox", "actAdminExport", "actAdminExportdp",
                "actAdminImport", "actAdminImportdp", "actAdminLoad", "actAdminStatsPack" } },
        { "ツールメニュー",
            { "actToolCommandSetup", "actToolReportSetup", "actViewComp", "actToolIndexAdviser", "actViewSQLCatch",
                "actViewSQLCRUD", "actToolDBTest", "actToolOption", "actToolEditorOption", "actToolScriptOption" } },
    };
    return menus;
}

// The caption of a main-window command without its accelerator and ellipsis; the name without a main window.
QString CaptionOf(const QString& command)
{
    QWidget* main = MainWindowWidget();
    const QAction* action = main ? main->findChild<QAction*>(command) : nullptr;
    if (!action)
        return command;
    QString caption = action->text();
    caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    caption.remove(u'&');
    return caption.remove(QStringLiteral("..."));
}

// The keys that form a shortcut also without Shift, Ctrl or Alt: F1 to F10 and the punctuation keys.
bool FormsShortcutAlone(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10)
        return true;
    switch (key) {
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
    case Qt::Key_Equal:
    case Qt::Key_Plus:
    case Qt::Key_Comma:
    case Qt::Key_Less:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
    case Qt::Key_Period:
    case Qt::Key_Greater:
    case Qt::Key_Slash:
    case Qt::Key_Question:
    case Qt::Key_At:
    case Qt::Key_QuoteLeft:
    case Qt::Key_BracketLeft:
    case Qt::Key_Backslash:
    case Qt::Key_BracketRight:
    case Qt::Key_AsciiCircum:
        return true;
    default:
        return false;
    }
}

bool IsNavigationKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

TklShortcutList::TklShortcutList(QWidget* parent)
    : TklTreeView(parent)
{
    setObjectName(QStringLiteral("lstShortCut"));
    setColumnCount(2);
    setHeaderLabels({ klshortcutlistmsg::FunctionColumn, klshortcutlistmsg::ShortcutColumn });
    SetHeaderControl(header());
    header()->resizeSection(0, 260);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setStyleSheet(QStringLiteral("QTreeView::item:selected { color: white; background: palette(highlight); }"));
    // F1 is assignable here: the help request skips a focus widget that says so
    setProperty("kl_f1IsKey", true);
}

QWidget* TklShortcutList::NewPage(TklShortcutList*& list)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    list = new TklShortcutList(page);
    layout->addWidget(list);
    layout->addWidget(new QLabel(klshortcutlistmsg::Instruction, page));
    return page;
}

QString TklShortcutList::CommandOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kCommandRole).toString() : QString();
}

void TklShortcutList::Fill()
{
    clear();
    for (const ShortcutMenu& menu : ShortcutMenus()) {
        auto* menuNode = new TklTreeNode(this, QString::fromUtf8(menu.caption));
        for (const char* name : menu.commands) {
            const QString command = QString::fromLatin1(name);
            auto* node = new TklTreeNode(menuNode, CaptionOf(command));
            node->setData(0, kCommandRole, command);
            node->SetSubItem(0, ShortCutToText(GlobalShortcutKeys().shortcut(command)));
        }
    }
    expandAll();
    scrollToTop();
}

void TklShortcutList::ShortCutKey(int key, Qt::KeyboardModifiers modifiers)
{
    auto* node = TklTreeNode::From(currentItem());
    if (!node || CommandOf(node).isEmpty())
        return;
    if (key == Qt::Key_Space) {
        node->SetSubItem(0, QString());
        return;
    }
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool letterOrDigit = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    if (!(letterOrDigit && held) && !FormsShortcutAlone(key))
        return;
    const QString text = ShortCutToText(QKeySequence(QKeyCombination(held, Qt::Key(key))));
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const TklTreeNode* other = TklTreeNode::From(*it);
        if (other && other != node && !CommandOf(other).isEmpty() && other->SubItems().value(0) == text) {
            ShowMessageBox(
                QString(klshortcutlistmsg::Duplicate).replace(QStringLiteral("%s"), klshortcutlistmsg::Shortcut),
                MB_ICONWARNING);
            return;
        }
    }
    node->SetSubItem(0, text);
}

void TklShortcutList::Store()
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const TklTreeNode* node = TklTreeNode::From(*it);
        const QString command = CommandOf(node);
        if (!command.isEmpty())
            GlobalShortcutKeys().setShortcut(command, TextToShortCut(node->SubItems().value(0)));
    }
    SetShortCut();
}

bool TklShortcutList::event(QEvent* event)
{
    // every key but the moves belongs to the list, before any shortcut of the windows
    if (event->type() == QEvent::ShortcutOverride && !IsNavigationKey(static_cast<QKeyEvent*>(event)->key())) {
        event->accept();
        return true;
    }
    return TklTreeView::event(event);
}

void TklShortcutList::keyPressEvent(QKeyEvent* event)
{
    if (IsNavigationKey(event->key()))
        TklTreeView::keyPressEvent(event);
    else
        event->accept();
}

void TklShortcutList::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (event->isAutoRepeat())
        return;
    try {
        ShortCutKey(event->key(), event->modifiers());
    } catch (const std::exception&) {
        // a key that cannot be assigned is ignored
    }
}
