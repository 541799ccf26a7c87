#include "queryheadings.h"

#include "platform/db/query.h"

using namespace platform::db;

QStringList fieldNames(Connection& c, const QString& sql)
{
    Query q(&c);
    q.setSql(sql);
    q.open();
    QStringList names;
    for (int i = 0; i < q.fieldCount(); ++i)
        names.append(q.field(i).name());
    return names;
}
