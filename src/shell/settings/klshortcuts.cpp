/*
 * Keeps the key combinations of the main window's actions in a map by action name and moves them
 * between three places: the design table, the registry and the live actions. The map starts with
 * the designed shortcuts; a load lays the stored texts over it and sets the result on the window,
 * and a save first collects what the actions hold now. The window is followed through a guarded
 * pointer, so once it is destroyed the map alone answers. One shared object serves the whole
 * program.
 */
#include "shell/settings/klshortcuts.h"

#include <QAction>

#include <array>

namespace {

const auto kShortcutKeyName = QStringLiteral("SHORTCUT");

// The value name is what the registry holds, so renaming one loses the shortcut users saved under
// it. The action name must equal the QAction's object name, and it can differ from the value name
// by more than the prefix, as with EditOpen and actEditJumpDefine. Keep the array size in step
// with the rows: with fewer rows than the size, the last entries would have null names.
constexpr std::array<TShortcutEntry, 83> kShortcuts { {
    { "DBCommit", "actDBCommit", "" },
    { "DBRollback", "actDBRollback", "" },
    { "DBLogon", "actDBLogon", "" },
    { "DBLogoff", "actDBLogoff", "" },
    { "FileExit", "actFileExit", "" },
    { "EditUndo", "actEditUndo", "Ctrl+Z" },
    { "EditRedo", "actEditRedo", "Ctrl+Y" },
    { "EditCut", "actEditCut", "Ctrl+X" },
    { "EditCopy", "actEditCopy", "Ctrl+C" },
    { "EditPaste", "actEditPaste", "Ctrl+V" },
    { "EditDelete", "actEditDelete", "" },
    { "EditSelectAll", "actEditSelectAll", "Ctrl+A" },
    { "EditSelectMode", "actEditSelectMode", "" },
    { "EditFind", "actEditFind", "Ctrl+F" },
    { "EditFindNext", "actEditFindNext", "F3" },
    { "EditFindPrev", "actEditFindPrev", "Shift+F3" },
    { "EditFindClear", "actEditFindClear", "" },
    { "EditReplace", "actEditReplace", "Ctrl+R" },
    { "EditJump", "actEditJump", "Ctrl+G" },
    { "EditFormat", "actEditFormat", "" },
    { "EditComment", "actEditComment", "Ctrl+-" },
    { "EditUpperCase", "actEditUpperCase", "" },
    { "EditLowerCase", "actEditLowerCase", "" },
    { "EditHanToZen", "actEditHanToZen", "" },
    { "EditZenToHan", "actEditZenToHan", "" },
    { "EditIndentF", "actEditIndentF", "Ctrl+Shift+I" },
    { "EditIndentR", "actEditIndentR", "Ctrl+Shift+U" },
    { "EditMacroRec", "actEditMacroRec", "Ctrl+Shift+M" },
    { "EditMacroExec", "actEditMacroExec", "Ctrl+Shift+L" },
    { "EditMacroSave", "actEditMacroSave", "" },
    { "EditMacroLoad", "actEditMacroLoad", "" },
    { "EditOpen", "actEditJumpDefine", "" },
    { "ObjectNew", "actNew", "" },
    { "ObjectRename", "actRename", "" },
    { "ObjectOpen", "actOpen", "" },
    { "ObjectOpenDefine", "actOpenDefine", "" },
    { "ObjectOpenSource", "actOpenSource", "" },
    { "ObjectOpenData", "actOpenData", "" },
    { "ObjectOpenDataTop", "actOpenDataTop", "" },
    { "ObjectExec", "actExec", "" },
    { "ObjectCompile", "actCompile", "" },
    { "ObjectScript", "actScript", "" },
    { "ObjectPrint", "actPrint", "" },
    { "ObjectSynonym", "actSynonym", "" },
    { "ObjectCross", "actCross", "" },
    { "ObjectMatrix", "actMatrix", "" },
    { "ObjectGrant", "actGrant", "" },
    { "ObjectAnalyze", "actAnalyze", "" },
    { "ObjectComment", "actComment", "" },
    { "ObjectDelete", "actDelete", "Del" },
    { "ObjectGrep", "actGrep", "" },
    { "ObjectExport", "actExport", "" },
    { "ObjectExportdp", "actExportdp", "" },
    { "ObjectLoad", "actLoad", "" },
    { "ViewSQL", "actViewSQL", "Ctrl+S" },
    { "ViewScript", "actViewScript", "" },
    { "ViewField", "actViewField", "Ctrl+T" },
    { "ViewTemplate", "actViewTemplate", "Ctrl+J" },
    { "ViewSQLCatch", "actViewSQLCatch", "" },
    { "ViewSQLCRUD", "actViewSQLCRUD", "" },
    { "AdminUser", "actAdminUser", "" },
    { "AdminStorage", "actAdminStorage", "" },
    { "AdminSession", "actAdminSession", "" },
    { "AdminLock", "actAdminLock", "" },
    { "AdminDatabase", "actAdminDatabase", "" },
    { "AdminContainer", "actAdminCDB", "" },
    { "AdminInMemory", "actAdminInMemory", "" },
    { "AdminPerform", "actAdminPerform", "" },
    { "AdminDustBox", "actAdminDustBox", "" },
    { "AdminExport", "actAdminExport", "" },
    { "AdminExportdp", "actAdminExportdp", "" },
    { "AdminImport", "actAdminImport", "" },
    { "AdminImportdp", "actAdminImportdp", "" },
    { "AdminLoad", "actAdminLoad", "" },
    { "AdminStatsPack", "actAdminStatsPack", "" },
    { "ToolCommandSetup", "actToolCommandSetup", "" },
    { "ToolReportSetup", "actToolReportSetup", "" },
    { "ToolOption", "actToolOption", "" },
    { "ViewComp", "actViewComp", "" },
    { "ToolIndexAdviser", "actToolIndexAdviser", "" },
    { "ToolDBTest", "actToolDBTest", "" },
    { "ToolEditorOption", "actToolEditorOption", "" },
    { "ToolScriptOption", "actToolScriptOption", "" },
} };

// The stored text of an action without a shortcut; an empty text counts as missing and gives the design
// shortcut back.
const QString kNoShortcut = QStringLiteral("none");

// The text of a value that exists as a text, also an empty one; none for a missing or non-text value.
std::optional<QString> storedText(const TklRegistry& registry, const QString& name)
{
    using platform::registry::ValueType;
    const auto value = registry.value(name);
    // The type is checked first so that a number or binary value left under this name is treated
    // as missing.
    if (!value || (value->type != int(ValueType::Sz) && value->type != int(ValueType::ExpandSz)))
        return std::nullopt;
    return value->text;
}

} // namespace

std::span<const TShortcutEntry> ShortcutTable()
{
    return kShortcuts;
}

// Just the first combination of a sequence is kept: "Ctrl+K, Ctrl+C" becomes "Ctrl+K". The
// portable form does not depend on the user's language, so a stored text reads back the same under
// another one.
QString ShortCutToText(const QKeySequence& shortcut)
{
    return shortcut.isEmpty() ? QString() : QKeySequence(shortcut[0]).toString(QKeySequence::PortableText);
}

QKeySequence TextToShortCut(const QString& text)
{
    const QKeySequence shortcut = QKeySequence::fromString(text, QKeySequence::PortableText);
    // An empty text parses to a count of 0 and "Ctrl+K, Ctrl+C" to a count of 2; both give no
    // shortcut. A single combination whose key Qt does not know is refused too.
    if (shortcut.count() != 1 || shortcut[0].key() == Qt::Key_unknown)
        return {};
    return shortcut;
}

TklShortcutKeys::TklShortcutKeys()
{
    for (const TShortcutEntry& entry : kShortcuts)
        m_shortcuts.insert(entry.actionName, TextToShortCut(entry.designShortcut));
}

QAction* TklShortcutKeys::liveAction(const QString& actionName) const
{
    // The search goes through all descendants of the window by object name. The result is null
    // before applyTo, after the window's destruction and for a name no action carries, so callers
    // test it.
    return m_window ? m_window->findChild<QAction*>(actionName) : nullptr;
}

QKeySequence TklShortcutKeys::shortcut(const QString& actionName) const
{
    if (const QAction* action = liveAction(actionName))
        return action->shortcut();
    return m_shortcuts.value(actionName);
}

void TklShortcutKeys::setShortcut(const QString& actionName, const QKeySequence& shortcut)
{
    // The map is updated even when there is a live action, so the shortcut outlasts the window. A
    // name outside the table is remembered as well, but Save does not write it.
    m_shortcuts.insert(actionName, shortcut);
    if (QAction* action = liveAction(actionName))
        action->setShortcut(shortcut);
}

QString TklShortcutKeys::KeyName() const
{
    return kShortcutKeyName;
}

void TklShortcutKeys::Load(TklRegistry& registry)
{
    // Current shortcuts are collected before the stored ones are laid over them. Without this
    // step, putOnWindow would reset an action changed since the last exchange to an older shortcut
    // whenever the registry has no text for it.
    takeFromWindow();
    OpenSettingsKey(registry, KeyName());
    for (const TShortcutEntry& entry : kShortcuts) {
        const auto text = storedText(registry, entry.valueName);
        // Skipping leaves the map entry as it is: the live action's shortcut just taken or,
        // without a window, the remembered one.
        if (!text || text->isEmpty())
            continue;
        // The comparison ignores case, so "None" also removes a shortcut.
        m_shortcuts.insert(entry.actionName,
            text->compare(kNoShortcut, Qt::CaseInsensitive) == 0 ? QKeySequence() : TextToShortCut(*text));
    }
    registry.closeKey();
    putOnWindow();
}

void TklShortcutKeys::Save(TklRegistry& registry)
{
    takeFromWindow();
    OpenSettingsKey(registry, KeyName());
    for (const TShortcutEntry& entry : kShortcuts) {
        const QString text = ShortCutToText(m_shortcuts.value(entry.actionName));
        // An empty text would be skipped by the next load. If the user removed Ctrl+Z from
        // actEditUndo, the designed shortcut would then be back at the next program start; "none"
        // keeps it removed.
        registry.writeString(entry.valueName, text.isEmpty() ? kNoShortcut : text);
    }
    registry.closeKey();
}

// Nothing is taken from the new window first: shortcuts its actions already have are replaced by
// the map's, also by empty ones. Actions created after this call stay untouched until the next
// load or applyTo. A null window ends the following and leaves the map alone.
void TklShortcutKeys::applyTo(QWidget* mainWindow)
{
    m_window = mainWindow;
    putOnWindow();
}

// Entries without a live action keep their remembered shortcut, so a save without a window still
// writes the full table.
void TklShortcutKeys::takeFromWindow()
{
    for (const TShortcutEntry& entry : kShortcuts) {
        if (const QAction* action = liveAction(entry.actionName))
            m_shortcuts.insert(entry.actionName, action->shortcut());
    }
}

void TklShortcutKeys::putOnWindow() const
{
    for (const TShortcutEntry& entry : kShortcuts) {
        if (QAction* action = liveAction(entry.actionName))
            action->setShortcut(m_shortcuts.value(entry.actionName));
    }
}

TklShortcutKeys& GlobalShortcutKeys()
{
    static TklShortcutKeys keys;
    return keys;
}

void ApplyShortcuts(QWidget* mainWindow)
{
    GlobalShortcutKeys().applyTo(mainWindow);
}
