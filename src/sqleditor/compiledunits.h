#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The stored program units a script creates and the lines their compilation errors are listed in, shared by the
// windows that run CREATE statements of stored programs.

// A stored unit a CREATE statement of the text makes, and the text's row its statement starts on.
struct TCreatedUnit
{
    QString Schema;
    QString Name;
    // The dictionary's TYPE value: "PACKAGE", "PACKAGE BODY", "TYPE BODY", ...
    QString Type;
    int FirstRow = 0;

    bool operator==(const TCreatedUnit&) const = default;
};
// The units the statements of a text create (statements cut at the "/" lines, as a compile runs them), in order;
// an unqualified name lies in defaultSchema. Statements that create no stored program are left out.
QList<TCreatedUnit> CreatedUnits(const QStringList& lines, const QString& defaultSchema);

// The error list's item of one compilation error: "line,position:text".
QString ErrorItemText(int line, int position, const QString& text);

// Whether a compilation error is listed: the follow-up "PL/SQL: Statement ignored" lines are not.
bool IsListedError(const QString& text);
