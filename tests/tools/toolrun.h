#pragma once

#include <QString>
#include <QStringList>

// One in-process run of a console tool: its standard input, what it wrote and its exit code.
struct ToolRun
{
    int exitCode = -1;
    QString output;
    QString error;
};

ToolRun RunSqlPlusWith(const QStringList& arguments, const QString& input);
ToolRun RunSqlLoaderWith(const QStringList& arguments, const QString& input);
ToolRun RunExpdpWith(const QStringList& arguments, const QString& input);
ToolRun RunImpdpWith(const QStringList& arguments, const QString& input);
ToolRun RunExpWith(const QStringList& arguments, const QString& input);
ToolRun RunImpWith(const QStringList& arguments, const QString& input);
ToolRun RunTkprofWith(const QStringList& arguments, const QString& input);

// The text of a file below tests/tools/expected.
QString ExpectedText(const QString& name);
QString ReadText(const QString& path);
void WriteText(const QString& path, const QString& text);
