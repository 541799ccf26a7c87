#include "shell/ddl/ddllogeditor.h"

#include "platform/db/recorder.h"

#include <QPlainTextEdit>

QPlainTextEdit* NewDDLLogEditor(QWidget* parent)
{
    auto* editor = new QPlainTextEdit(parent);
    editor->setObjectName(QStringLiteral("txtLog"));
    editor->setReadOnly(true);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    return editor;
}

QStringList MaskedLines(const QStringList& lines)
{
    QStringList masked;
    masked.reserve(lines.size());
    for (const QString& line : lines)
        masked.append(platform::db::maskPasswords(line));
    return masked;
}
