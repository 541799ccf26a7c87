#include "shell/ddl/ddllogeditor.h"

#include <QPlainTextEdit>

QPlainTextEdit* NewDDLLogEditor(QWidget* parent)
{
    auto* editor = new QPlainTextEdit(parent);
    editor->setObjectName(QStringLiteral("txtLog"));
    editor->setReadOnly(true);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    return editor;
}
