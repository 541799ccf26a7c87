#pragma once

#include <QString>
#include <QVariantMap>

class TfrmObject;

// Runs a DBMS_JOB block on a connection window's main connection with its bind values (the job number as a number)
// and commits, since the queue takes a change only once it is committed. Gives the value the block left in :JOB.
QVariant RunJobCall(TfrmObject& connection, const QString& sql, const QVariantMap& binds);
