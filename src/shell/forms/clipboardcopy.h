#pragma once

#include <QChar>
#include <QString>

#include <optional>

// The copy of a list to the clipboard as the options set it: comma or tab separated, asked first when the
// options say so; the choice is kept in the options.
namespace clipboardcopy {

// The separator the user chose, or none when the user declined the copy. With headings given, the question
// also offers the list's headings, starting from the option.
std::optional<QChar> AskSeparator(bool* headings = nullptr);
// Puts the text on the clipboard and says so.
void Put(const QString& text);

} // namespace clipboardcopy
