#pragma once

#include <QString>

class QWidget;
class TklRegistry;

// The placement of a floating tool window in its key below "\Software\Zentravik\KL13\GUI": "WindowState" (0
// normal, 2 maximised; a minimised window opens normal) and, in the normal state, "Left", "Top", "Width" and
// "Height".
enum class TPlacementOrigin {
    Stored, // the stored position
    AtCursor // the mouse cursor less a caption's height; the stored position is not read
};

// Opens the window's key (created when missing) and applies what it holds; the key stays open for the window's
// own values. False when the key was not there before.
bool RestoreToolWindowPlacement(QWidget& window, TklRegistry& reg, const QString& name, TPlacementOrigin origin);
// Writes the placement into the window's key, which stays open; false when it cannot be opened.
bool StoreToolWindowPlacement(const QWidget& window, TklRegistry& reg, const QString& name);
