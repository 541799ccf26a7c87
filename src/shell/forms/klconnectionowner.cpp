#include "shell/forms/klconnectionowner.h"

#include "platform/db/connectionparams.h"

QString ConnectionText(const platform::db::ConnectionParams& params)
{
    return params.userName() + QStringLiteral(" @ ") + params.database();
}
