#pragma once

// The cancel test of long loops: true when an Esc key press waits for the active window; false when no
// window is active. The waiting input is looked at, not taken: it reaches its widgets once the loop gives
// control back to the event loop. Timers and socket notifiers do not run while it looks, and window close
// requests wait like the input, so nothing re-enters the loop that asks.
bool EscapePressed();

class QWidget;

// The same for an Esc key press that waits for the given window, whether or not it is the active one yet: a
// loop run from a window that stays on top asks it of that window.
bool EscapePressedFor(QWidget& window);
