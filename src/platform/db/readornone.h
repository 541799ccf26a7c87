#pragma once

#include <QLoggingCategory>

#include <exception>
#include <optional>
#include <type_traits>

namespace platform::db {

Q_DECLARE_LOGGING_CATEGORY(lcReadOrNone)

// Runs a read whose failure only means that there is nothing to read, and gives its value, or none when it
// raised an error. The reason says in one line why an error may stand for "none" at that place; it goes to
// the debug log with the error. A read without a value gives whether it succeeded.
template <class Read> auto ReadOrNone(const char* reason, Read&& read)
{
    using Value = std::invoke_result_t<Read>;
    using Result = std::conditional_t<std::is_void_v<Value>, bool, std::optional<Value>>;
    try {
        if constexpr (std::is_void_v<Value>) {
            read();
            return Result(true);
        } else {
            return Result(read());
        }
    } catch (const std::exception& error) {
        qCDebug(lcReadOrNone) << reason << error.what();
    }
    return Result {};
}

} // namespace platform::db
