#include "shell/documents/usercommand.h"

#include "shell/documents/kldoc.h"
#include "shell/settings/klregistry.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <stdexcept>
#include <unistd.h>

namespace usercommanddoc {
const QString Folder = QStringLiteral("USERCMD");
const QString Extension = QStringLiteral(".cmd");
const QString Element = QStringLiteral("USERCMD");
const QString Seq = QStringLiteral("SEQ");
const QString Name = QStringLiteral("NAME");
const QString ShortCut = QStringLiteral("SHORTCUT");
const QString Dialog = QStringLiteral("DIALOG");
const QString SqlWindow = QStringLiteral("SQLWINDOW");
const QString Error = QStringLiteral("ERROR");
const QString SQL = QStringLiteral("SQL");

constexpr int kShift = 0x2000;
constexpr int kCtrl = 0x4000;
constexpr int kAlt = 0x8000;

// The virtual key codes a command's shortcut may hold, besides letters and digits (which share their codes).
struct TVirtualKey
{
    int Code;
    Qt::Key Key;
};
constexpr TVirtualKey kVirtualKeys[] = {
    { 0x08, Qt::Key_Backspace },
    { 0x09, Qt::Key_Tab },
    { 0x0D, Qt::Key_Return },
    { 0x1B, Qt::Key_Escape },
    { 0x20, Qt::Key_Space },
    { 0x21, Qt::Key_PageUp },
    { 0x22, Qt::Key_PageDown },
    { 0x23, Qt::Key_End },
    { 0x24, Qt::Key_Home },
    { 0x25, Qt::Key_Left },
    { 0x26, Qt::Key_Up },
    { 0x27, Qt::Key_Right },
    { 0x28, Qt::Key_Down },
    { 0x2D, Qt::Key_Insert },
    { 0x2E, Qt::Key_Delete },
};
constexpr int kF1 = 0x70;
constexpr int kF24 = 0x87;

bool writableByOthers(const QFileInfo& info)
{
    return info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther);
}

bool trusted(const QFileInfo& info)
{
    return info.ownerId() == uint(::getuid()) && !writableByOthers(info);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace usercommanddoc

QString UserCommandFolder()
{
    return DataDir() + usercommanddoc::Folder + u'/';
}

QString UserCommandFile(const QString& name)
{
    return UserCommandFolder() + name + usercommanddoc::Extension;
}

QStringList UserCommandNames()
{
    QStringList names;
    // the extension is compared without regard to case
    const QFileInfoList files
        = QDir(UserCommandFolder()).entryInfoList({ QStringLiteral("*") + usercommanddoc::Extension }, QDir::Files);
    for (const QFileInfo& file : files)
        names.append(file.completeBaseName());
    return names;
}

void CheckUserCommandFile(const QString& fileName)
{
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    if (!usercommanddoc::trusted(file) || !usercommanddoc::trusted(folder))
        throw std::runtime_error(usercommandmsg::Untrusted.toStdString());
}

TUserCommand UserCommandOf(const QDomElement& element)
{
    TUserCommand command;
    command.Seq = KlDocInt(element, usercommanddoc::Seq);
    command.Name = element.attribute(usercommanddoc::Name);
    command.ShortCut = KlDocInt(element, usercommanddoc::ShortCut);
    command.Dialog = KlDocInt(element, usercommanddoc::Dialog) != 0;
    command.SqlWindow = KlDocInt(element, usercommanddoc::SqlWindow) != 0;
    command.IgnoreError = KlDocInt(element, usercommanddoc::Error) != 0;
    command.SQL = element.attribute(usercommanddoc::SQL);
    return command;
}

std::optional<QDomElement> ReadUserCommandElement(const QString& name, double missingVersion)
{
    const QString fileName = UserCommandFile(name);
    CheckUserCommandFile(fileName);
    std::optional<QDomDocument> document = LoadXmlDocument(fileName);
    if (!document)
        return std::nullopt;
    return KlDocContent(KlDocRoot(*document, missingVersion), usercommanddoc::Element);
}

int UserCommandSeq(const QString& name, double missingVersion)
{
    try {
        const std::optional<QDomElement> element = ReadUserCommandElement(name, missingVersion);
        return element ? KlDocInt(*element, usercommanddoc::Seq) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void WriteUserCommand(const TUserCommand& command)
{
    QDir().mkpath(UserCommandFolder());
    QFile::setPermissions(UserCommandFolder(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser | QFileDevice::ExeUser);
    using namespace usercommanddoc;
    WriteKlDoc(
        { { Element,
            { { Seq, QString::number(command.Seq) }, { Name, command.Name },
                { ShortCut, QString::number(command.ShortCut) }, { Dialog, flag(command.Dialog) },
                { SqlWindow, flag(command.SqlWindow) }, { Error, flag(command.IgnoreError) }, { SQL, command.SQL } },
            {} } },
        UserCommandFile(command.Name));
}

void SortUserCommands(QList<TUserCommandEntry>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const TUserCommandEntry& a, const TUserCommandEntry& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    for (qsizetype i = 0; i + 1 < list.size(); ++i) {
        for (qsizetype j = i + 1; j < list.size(); ++j) {
            if (list[j].Seq < list[i].Seq)
                std::swap(list[i], list[j]);
        }
    }
}

QKeySequence UserCommandShortCut(int code)
{
    using namespace usercommanddoc;
    const int key = code & 0xFF;
    Qt::Key qtKey = Qt::Key_unknown;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        qtKey = Qt::Key(key);
    else if (key >= kF1 && key <= kF24)
        qtKey = Qt::Key(Qt::Key_F1 + (key - kF1));
    for (const TVirtualKey& entry : kVirtualKeys)
        if (entry.Code == key)
            qtKey = entry.Key;
    if (qtKey == Qt::Key_unknown)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (code & kShift)
        modifiers |= Qt::ShiftModifier;
    if (code & kCtrl)
        modifiers |= Qt::ControlModifier;
    if (code & kAlt)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, qtKey));
}

int UserCommandShortCutCode(const QKeySequence& shortcut)
{
    using namespace usercommanddoc;
    if (shortcut.isEmpty())
        return 0;
    const QKeyCombination combination = shortcut[0];
    const int key = combination.key();
    int code = 0;
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        code = key;
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        code = kF1 + (key - Qt::Key_F1);
    for (const TVirtualKey& entry : kVirtualKeys)
        if (entry.Key == key)
            code = entry.Code;
    if (code == 0)
        return 0;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ShiftModifier)
        code |= kShift;
    if (modifiers & Qt::ControlModifier)
        code |= kCtrl;
    if (modifiers & Qt::AltModifier)
        code |= kAlt;
    return code;
}
