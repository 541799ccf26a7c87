#pragma once

class QPlainTextEdit;
class QWidget;

// The read-only script text of the DDL windows, lines never wrapped.
QPlainTextEdit* NewDDLLogEditor(QWidget* parent);
