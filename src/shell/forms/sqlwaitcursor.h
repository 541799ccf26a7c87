#pragma once

#include <QGuiApplication>

// The SQL-wait cursor while a window works on the database; the previous cursor comes back when
// the work ends, also when it fails.
class TSqlWaitCursor
{
public:
    TSqlWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSqlWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TSqlWaitCursor(const TSqlWaitCursor&) = delete;
    TSqlWaitCursor& operator=(const TSqlWaitCursor&) = delete;
};
