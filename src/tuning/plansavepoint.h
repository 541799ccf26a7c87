#pragma once

class TfrmObject;

// The plan rows a statement leaves in the plan table are undone: a savepoint is set before, and End rolls back to
// it, or ends the transaction when the connection had none before, so that the connection is left as it was.
class TPlanSavepoint
{
public:
    explicit TPlanSavepoint(TfrmObject& connection);
    // Errors of the rollback are not raised: a statement that ended the transaction took the savepoint with it.
    void End();

private:
    TfrmObject& FConnection;
    bool FHadTransaction;
};
