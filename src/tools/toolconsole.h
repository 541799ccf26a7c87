#pragma once

#include <QIODevice>
#include <QString>

// The standard streams of a console tool, as UTF-8 text.
class ToolConsole
{
public:
    ToolConsole(QIODevice& input, QIODevice& output, QIODevice& error);

    // The next line of the input without its line break; false at its end.
    bool readLine(QString& line);
    // A line read as readLine does, not shown on the terminal as it is typed (a password).
    bool readHiddenLine(QString& line);
    void write(const QString& text);
    void writeError(const QString& text);

private:
    QIODevice& m_input;
    QIODevice& m_output;
    QIODevice& m_error;
};
