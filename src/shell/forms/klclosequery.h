#pragma once

// An MDI child that may refuse to let the program end (for example a window with unapplied changes). The
// main window asks every such child before it closes; one refusal cancels the exit.
class TklCloseQuery
{
public:
    virtual bool CloseQuery() = 0;

protected:
    ~TklCloseQuery() = default;
};
