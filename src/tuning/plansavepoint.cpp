#include "tuning/plansavepoint.h"

#include "connections/fobject.h"

TPlanSavepoint::TPlanSavepoint(TfrmObject& connection)
    : FConnection(connection)
    , FHadTransaction(connection.MainConnection().inTransaction())
{
    FConnection.ExecuteSQL(QStringLiteral("SAVEPOINT SV1"));
}

void TPlanSavepoint::End()
{
    try {
        if (FHadTransaction)
            FConnection.ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
        else
            FConnection.MainConnection().rollback();
    } catch (const std::exception&) {
        // nothing left to undo
    }
}
