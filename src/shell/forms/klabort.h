#pragma once

#include <exception>

// The silent abort: ends a command without a message. A window constructor that finds its window already
// open, or a dialog the user cancelled, raises it; callers that must know catch it, everybody else lets the
// event loop swallow it.
class EAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();

// The application's standard error display: the error's message in a message box with the error icon. A
// silent abort shows nothing.
void ShowException(const std::exception& error);
