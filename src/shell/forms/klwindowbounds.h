#pragma once

#include <QString>

class QWidget;

// A window's "Left", "Top", "Width" and "Height" under a settings key: loading reads them only when the key
// exists, the window's current bounds serving as defaults; saving creates the key when missing.
void LoadWindowBounds(const QString& key, QWidget& window);
void SaveWindowBounds(const QString& key, const QWidget& window);
