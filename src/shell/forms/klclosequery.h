#pragma once

// An MDI child that may refuse to let the program end (for example a window with unapplied changes). The
// main window asks every such child before it closes; one refusal cancels the exit.
class TklCloseQuery
{
public:
    virtual bool CloseQuery() = 0;
    // The close the window agreed to was called off by a later window's answer: what the window kept of its
    // answers for the close is dropped, as nothing was acted on.
    virtual void CloseCancelled() { }

protected:
    ~TklCloseQuery() = default;
};
