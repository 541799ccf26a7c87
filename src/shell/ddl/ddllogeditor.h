#pragma once

#include <QStringList>

class QPlainTextEdit;
class QWidget;

// The read-only script text of the DDL windows, lines never wrapped.
QPlainTextEdit* NewDDLLogEditor(QWidget* parent);

// Script lines as the DDL windows show and save them: a password after IDENTIFIED BY is masked, line by line.
QStringList MaskedLines(const QStringList& lines);
