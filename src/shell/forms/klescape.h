#pragma once

// The cancel test of long loops: true when an Esc key press waits for the active window; false when no
// window is active. The waiting input is looked at, not taken: it reaches its widgets once the loop gives
// control back to the event loop.
bool EscapePressed();
