#pragma once

#include <QString>

// The message SQL*Plus gives after a statement other than a query ran: "Table created.", "3 rows updated.",
// "PL/SQL procedure successfully completed." ...; empty when it gives none.
QString SqlPlusFeedback(const QString& statement, qint64 rowsAffected);

// The kind and name of the stored program a CREATE statement makes ("PROCEDURE", "SCOTT.P"); empty kind for
// other statements.
struct SqlPlusUnit
{
    QString kind;
    QString owner;
    QString name;
};
SqlPlusUnit SqlPlusCreatedUnit(const QString& statement);
