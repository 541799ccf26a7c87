#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the refresh-group editor holds.
struct TRefreshGroup
{
    // The group's name as MAKE receives it (with the schema prefix of the script options).
    QString Name;
    // The members as "owner.name".
    QStringList Members;
    // A PL/SQL date expression, written unquoted; empty: NULL.
    QString StartDate;
    QString Interval;
    // Empty: NULL.
    QString RollbackSegment;
    bool PushDeferredRpc = true;
    bool RefreshAfterErrors = false;
};

// The member list literal's text: each member's parts quoted as identifiers, joined by ", ".
QString RefreshMemberList(const QStringList& members);
// The MAKE block, one argument a line, then "/".
QStringList RefreshMakeScript(const TRefreshGroup& group);
// The DESTROY of a re-creation (its apply list ends with a COMMIT of its own), then "/".
QStringList RefreshDestroyScript(const QString& schema, const QString& name);
// The DESTROY of the delete command, and the refresh of the group, each with its COMMIT.
QString RefreshDeleteStatement(const QString& schema, const QString& name);
QString RefreshGroupCall(const QString& schema, const QString& name);
// The start-date box's text for a stored next date: TO_DATE of the date (and the time of day when it has one) in
// the date format (and the time format, as the program shows it and as Oracle reads it); empty for no date.
QString RefreshStartDateText(
    const QDateTime& next, const QString& dateFormat, const QString& timeClient, const QString& timeOracle);
