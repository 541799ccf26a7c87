#include "admin/boundstatement.h"

#include "admin/jobs/jobsql.h"
#include "connections/fobject.h"
#include "shell/forms/klquery.h"

QVariant RunBoundStatement(TfrmObject& connection, const QString& sql, const QVariantMap& binds, const QString& result)
{
    TklQuery query(nullptr, &connection.dbsMain);
    query.setParamCreation(true);
    query.setSql(sql);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it) {
        platform::db::Param& param = query.paramByName(it.key());
        if (it.value().typeId() == QMetaType::LongLong)
            param.setAsInteger(it.value().toLongLong());
        else
            param.setAsString(it.value().toString());
    }
    query.execSql();
    return result.isEmpty() ? QVariant() : query.paramByName(result).value();
}

QVariant RunJobCall(TfrmObject& connection, const QString& sql, const QVariantMap& binds)
{
    const QVariant job = RunBoundStatement(connection, sql, binds, QStringLiteral("JOB"));
    connection.ExecuteSQL(jobsql::Commit);
    return job;
}
