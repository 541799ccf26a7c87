#pragma once

#include "shell/mainwindow/mainwindowaccess.h"

#include <utility>

namespace testsupport {

// Gives a program-wide value (a hooks structure, an option record) another value for the life of the guard
// and puts the old one back afterwards.
template <class Value> class ScopedOverride
{
public:
    ScopedOverride(Value& slot, Value value)
        : m_slot(slot)
        , m_saved(std::exchange(slot, std::move(value)))
    {
    }
    ~ScopedOverride() { m_slot = std::move(m_saved); }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    Value& m_slot;
    Value m_saved;
};

// Makes a stand-in the main window the program's windows talk to, for the life of the guard.
class ScopedMainWindow
{
public:
    explicit ScopedMainWindow(TMainWindowAccess* window)
        : m_saved(MainWindow())
    {
        SetMainWindow(window);
    }
    ~ScopedMainWindow() { SetMainWindow(m_saved); }
    ScopedMainWindow(const ScopedMainWindow&) = delete;
    ScopedMainWindow& operator=(const ScopedMainWindow&) = delete;

private:
    TMainWindowAccess* m_saved;
};

} // namespace testsupport
