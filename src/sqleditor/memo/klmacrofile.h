#pragma once

#include "shell/klmacrolist.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// Raised when a key-macro file cannot be read or written.
class EMacroFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One line of a key-macro file: the six fields of the event, each a decimal integer in double quotes,
// separated by commas.
QString MacroFileLine(const TKeyMacroData& event);

// Reads the events of one line: exactly six fields (double-quoted or not; unquoted blanks also separate),
// none empty, each a 64-bit integer, cut to the widths of the event's fields. False for any other line.
bool ParseMacroFileLine(const QString& line, TKeyMacroData& event);

// Writes the list's events, one line each ending with CR LF, in the ANSI code page, through a temporary
// file renamed into place.
void WriteMacroFile(const QString& filePath, const TklMacroList& list);

// Appends the file's events to the list (an encoding mark chooses UTF-16 or UTF-8, otherwise the ANSI code
// page). False at the first line that breaks the rules; the caller then empties the list.
bool ReadMacroFile(const QString& filePath, TklMacroList& list);
