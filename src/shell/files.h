#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class ConnectionParams;
}

// Files the program writes and the logon argument of the Oracle tools it runs.

// The file name itself when no such file exists, otherwise the first free name with a counter before the
// extension: REPORT.LST, REPORT01.LST ... REPORT99.LST, REPORT100.LST and so on.
QString UniqueFileName(const QString& fileName);
// The text without the characters a file name cannot hold: / * ? \ : < > " | and control characters.
QString SanitizeFileName(const QString& text);
// True when the extension of the name's last part is one the program knows (save dialogs append their
// default extension to other names).
bool IsKnownFileExtension(const QString& fileName);
// The folder with a trailing "/", or an empty text when there is no such folder.
QString ShortPathDir(const QString& folder);
// The encoding of the text files the program writes and reads by the options, by the option Encoding: 1
// UTF-7, 2 UTF-8, 3 UTF-16 little-endian, 4 UTF-16 big-endian, any other the ANSI code page.
QByteArray ScriptEncoding();
// A text file the program reads by the options: a byte order mark decides its encoding, else ScriptEncoding.
// None when the file cannot be read.
std::optional<QString> ReadScriptFile(const QString& fileName);
// Writes a text in ScriptEncoding, with a byte order mark for the Unicode encodings when asked, replacing
// the file only once the whole text is written. False when it cannot be written.
bool WriteScriptFile(const QString& fileName, const QString& text, bool byteOrderMark);

// The logon argument of the Oracle tools: user/password@database, followed by " AS " and the connect mode
// unless that is normal. It holds the password: it belongs in a parameter file or on standard input, never
// on a command line or in a log.
QString LogonString(const platform::db::ConnectionParams& params);

// A text in the script encoding, without a byte order mark.
QByteArray ScriptBytes(const QString& text);
// Writes lines, each ended by CR LF, into a new file (an existing one is replaced) in the script encoding;
// raises std::runtime_error naming the file when it cannot be written.
void WriteScriptFile(const QString& fileName, const QStringList& lines);
