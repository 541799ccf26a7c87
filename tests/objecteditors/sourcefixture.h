#pragma once

#include "connections/fobjectfixture.h"

#include "objecteditors/fsource.h"

// A main window with connection windows on a private demo database and the source editor registered as the
// program registers it.
class SourceEditorTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        RegisterSourceEditor(connectionsHooks());
    }

    static TfrmSource* openSource(
        TfrmObject& window, int kind, const QString& schema, const QString& name, TOpenMode mode = omSource)
    {
        return dynamic_cast<TfrmSource*>(window.OpenObject(kind, schema, name, mode, false, 0));
    }

    // The status of a stored unit, empty when there is none.
    static QString statusOf(const QString& owner, const QString& name, const QString& type)
    {
        const auto admin = logon("KLADMIN", "kladmin");
        return rows(*admin, "SELECT STATUS FROM DBA_OBJECTS WHERE OWNER = :1 AND OBJECT_NAME = :2 AND OBJECT_TYPE = :3",
            { owner, name, type })
            .value(0)
            .value(0);
    }

    static QStringList errorItems(const TfrmSource& editor);
};
