#pragma once

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "support/qtprinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Every test gets its own copy of the demo database, built once per test run.
class EmbeddedTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::unique_ptr<platform::db::Connection> logon(
        const QString& user, const QString& password, const QStringList& extra = {});
    // All rows of a query as text (NULL as "<null>").
    static QList<QStringList> rows(platform::db::Connection& c, const QString& sql, const QVariantList& params = {});
    static QString value(platform::db::Connection& c, const QString& sql, const QVariantList& params = {});
    static qint64 exec(platform::db::Connection& c, const QString& sql, const QVariantList& params = {});
    // The ORA number the call raises, 0 when it succeeds.
    static int oraCode(const std::function<void()>& call);
    static QString errorText(const std::function<void()>& call);

    static QString demoFile();
    // The user's password was set `days` ago, as that much time passing leaves it.
    static void agePassword(const QString& user, int days);
    std::unique_ptr<QTemporaryDir> m_dir;

private:
    static QString keptSeed();
    QString seedFile() const;
};
