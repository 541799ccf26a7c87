#pragma once

#include <QString>

class QWidget;

// The edit menu's definition jump: opens every object the selected name names (OWNER.NAME, or NAME of the
// login user or a public synonym) through the connection window. Every error is swallowed.
void JumpToDefinition(QWidget* connectionWindow, const QString& selectedText);
