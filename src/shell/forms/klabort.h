#pragma once

#include <exception>
#include <functional>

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

// Runs work started from the event loop (a command, a timer, a window message): an error it raises is shown
// with the standard error display and the program goes on.
void RunCommand(const std::function<void()>& command);
