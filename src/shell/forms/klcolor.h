#pragma once

#include <QColor>

class QWidget;

// Lets the user choose a colour; the dialog's sixteen custom colours are kept in the registry key "COLORS"
// (also when the dialog is cancelled). True when a colour was chosen, which is then in color.
bool PickColor(QWidget* owner, QColor& color);

// The sixteen "Color_A" .. "Color_P" values as the dialog's custom-colour lines ("ColorA=RRGGBB" style,
// black when a value is missing or empty).
QStringList ReadCustomColors();
void WriteCustomColors(const QStringList& lines);
