#pragma once

#include <QString>
#include <QVariantMap>

class TfrmObject;

// Runs a statement of the administration windows on a connection window's main connection with its values bound by
// name: a qint64 as a number, anything else as text. Gives the value the statement left in the bind `result` (none
// when empty).
QVariant RunBoundStatement(
    TfrmObject& connection, const QString& sql, const QVariantMap& binds, const QString& result = {});

// A DBMS_JOB call with the job number bound as :JOB, committed at once, since the queue takes a change only once it
// is committed. Gives the value the call left in :JOB.
QVariant RunJobCall(TfrmObject& connection, const QString& sql, const QVariantMap& binds);
