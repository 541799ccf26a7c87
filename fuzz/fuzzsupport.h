#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Shared pieces of the fuzz targets.
namespace fuzz {

// The input as text: UTF-8 with invalid sequences replaced, as the program reads a file of unknown origin.
QString text(const uint8_t* data, size_t size);

// Stops the run with a message when a property of the code under test does not hold; libFuzzer keeps the input.
[[noreturn]] void fail(const char* what, const QString& detail = {});
inline void check(bool condition, const char* what, const QString& detail = {})
{
    if (!condition)
        fail(what, detail);
}

// A folder for the files an input is written to, in memory where the system has such a folder (file writes
// that sync to disk would slow the run down a hundredfold); removed at exit.
const QString& scratchFolder();

// A small number taken from the text, so that one input also picks the options it runs under.
quint32 choice(const QString& text);

} // namespace fuzz
