#pragma once

#include <QString>
#include <QtGlobal>

namespace platform::modules {

// The path of a module file beside the program.
QString ModulePath(const char* moduleFileName);

// Loads a module of the program (a shared library that start-up does not load) and finds its entry function; a
// module stays loaded once loaded. Null when the file or its entry cannot be loaded; error then names the file
// and says why.
QFunctionPointer ResolveModuleEntry(const QString& fileName, const char* entryName, QString* error);

// The table of a module's functions, as its entry function hands it out; null as ResolveModuleEntry says.
template <typename Functions>
const Functions* LoadModule(const QString& fileName, const char* entryName, QString* error)
{
    using Entry = const Functions* (*)();
    const auto entry = reinterpret_cast<Entry>(ResolveModuleEntry(fileName, entryName, error));
    return entry ? entry() : nullptr;
}

} // namespace platform::modules
