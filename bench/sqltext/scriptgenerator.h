#pragma once

#include <QString>
#include <QStringList>

// A script of mixed SQL and PL/SQL of about the given size, the same for every run.
struct GeneratedScript
{
    QString text;
    QStringList statements;
    qint64 utf8Bytes = 0;
};

GeneratedScript GenerateScript(qint64 targetBytes);
