#pragma once

#include <QDomElement>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

// User commands: named SQL texts kept one per file "<name>.cmd" in the folder "USERCMD" of the user's data
// folder, each a KLDOC document with one element "USERCMD". The main window lists them in a menu, the
// user-command editor writes them and the connection windows run them on the selected objects.
namespace usercommandmsg {
inline const QString Untrusted = QStringLiteral(
    "ユーザー定義コマンドのファイルは、他のユーザーが所有しているか他のユーザーも書き込めるため使用できません。");
} // namespace usercommandmsg

struct TUserCommand
{
    int Seq = 0;
    QString Name;
    int ShortCut = 0; // virtual key code + $2000 Shift + $4000 Ctrl + $8000 Alt; 0 for none
    bool Dialog = false; // ask before running
    bool SqlWindow = false; // run in a new SQL window
    bool IgnoreError = false; // go on after errors
    QString SQL;
};

// One entry of the command list: the file name without its extension and the command number.
struct TUserCommandEntry
{
    QString Name;
    int Seq = 0;
};

// The folder of the command files, with a trailing "/".
QString UserCommandFolder();
QString UserCommandFile(const QString& name);
// The names of the command files (without extension), in no particular order.
QStringList UserCommandNames();

// Raises std::runtime_error with usercommandmsg::Untrusted when the file or its folder belongs to another user
// or may be written by other users: its text runs as SQL under the user's logons.
void CheckUserCommandFile(const QString& fileName);

// The command of a document's "USERCMD" element; attributes that are missing or not numbers read as 0.
TUserCommand UserCommandOf(const QDomElement& element);
// The "USERCMD" element of a command file: the file must pass CheckUserCommandFile and be a KLDOC document of
// a version this program reads (missingVersion: what a missing version counts as). Raises std::runtime_error
// for a refused file and a refused envelope; a null element when the document has no "USERCMD" element; none
// read when the file cannot be loaded as XML (nullopt).
std::optional<QDomElement> ReadUserCommandElement(const QString& name, double missingVersion);
// The command number of a command file; 0 whenever it cannot be read.
int UserCommandSeq(const QString& name, double missingVersion);

// Writes the command to its file (the name is the command's name), creating the folder.
void WriteUserCommand(const TUserCommand& command);

// The list sorted by name without regard to case, then ordered by number with an exchange sort: for each
// position from the first to the last but one, each later entry whose number is smaller than the entry now at
// that position is exchanged with it. Equal numbers therefore do not always keep name order.
void SortUserCommands(QList<TUserCommandEntry>& list);

// The shortcut of a stored code, and the code of a shortcut (0 for none or a key the code cannot hold).
QKeySequence UserCommandShortCut(int code);
int UserCommandShortCutCode(const QKeySequence& shortcut);
