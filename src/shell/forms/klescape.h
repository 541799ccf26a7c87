#pragma once

// The cancel test of long loops: true when an Esc key press waits for the active window; false when no
// window is active. The waiting input is looked at, not taken: it reaches its widgets once the loop gives
// control back to the event loop. Timers and socket notifiers do not run while it looks, and window close
// requests wait like the input, so nothing re-enters the loop that asks.
bool EscapePressed();
