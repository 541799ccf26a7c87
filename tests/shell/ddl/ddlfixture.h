#pragma once

#include "embeddedfixture.h"

#include "platform/db/query.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "support/testenvironment.h"

#include <memory>

// A connection window as the DDL windows see it: SCOTT's session on a fresh demo database.
class EmbeddedConnectionOwner final : public TklConnectionOwner
{
public:
    explicit EmbeddedConnectionOwner(std::unique_ptr<platform::db::Connection> connection)
        : m_connection(std::move(connection))
    {
    }

    platform::db::Connection& MainConnection() override { return *m_connection; }
    void ExecuteSQL(const QString& SQLText) override
    {
        platform::db::Query query(m_connection.get());
        query.setParamCreation(false);
        query.setSql(SQLText);
        query.execSql();
    }
    TServerTraits ServerTraits() const override { return traits; }
    int ObjectCount() const override { return 0; }
    int SelectedObjectCount() const override { return 0; }
    void SetObjectListReport(bool) override { }

private:
    std::unique_ptr<platform::db::Connection> m_connection;
    TServerTraits traits;
};

// The settings unit on a fresh registry and SCOTT's session on a fresh demo database.
class DDLTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        testsupport::resetRegistry();
        InitializeSettingsUnit();
        owner = std::make_unique<EmbeddedConnectionOwner>(logon("SCOTT", "tiger"));
    }
    void TearDown() override
    {
        owner.reset();
        FinalizeSettingsUnit();
        EmbeddedTest::TearDown();
    }

    bool tableExists(const QString& name)
    {
        return value(owner->MainConnection(), "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = :1", { name })
            == "1";
    }

    std::unique_ptr<EmbeddedConnectionOwner> owner;
};
