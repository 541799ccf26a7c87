#include "embeddedfixture.h"

#include "platform/db/embedded/session/servicedirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace platform::db;

namespace {
// The demo database every test of the program copies; removed when the program ends.
std::unique_ptr<QTemporaryDir> g_template;
} // namespace

void EmbeddedTest::SetUpTestSuite()
{
    if (g_template)
        return;
    g_template = std::make_unique<QTemporaryDir>();
    embedded::ServiceDirectory::setFolder(g_template->path());
    Connection c({ "User_Name=SCOTT", "Password=tiger", "Database=KLDEMO" });
    c.open();
    c.close();
}

QString EmbeddedTest::demoFile()
{
    return embedded::ServiceDirectory::folder() + QStringLiteral("/KLDEMO.db");
}

void EmbeddedTest::agePassword(const QString& user, int days)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(demoFile().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db,
        "UPDATE KL$USERS SET PASSWORD_CHANGED = DATETIME('now', 'localtime', '-' || ?1 || ' days') WHERE NAME = ?2", -1,
        &update, nullptr);
    const QByteArray name = user.toUtf8();
    sqlite3_bind_int(update, 1, days);
    sqlite3_bind_text(update, 2, name.constData(), int(name.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// The seed of the pluggable databases is built the first time a test creates one; later tests start with a copy.
void EmbeddedTest::SetUp()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(
        QFile::copy(g_template->path() + QStringLiteral("/KLDEMO.db"), m_dir->path() + QStringLiteral("/KLDEMO.db")));
    // The demo's data files lie beside it and hold no rows: a file of the same size stands for each.
    for (const QFileInfo& file : QDir(g_template->path()).entryInfoList({ QStringLiteral("*.dbf") }, QDir::Files)) {
        QFile copy(m_dir->path() + u'/' + file.fileName());
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.resize(file.size())) << file.fileName().toStdString();
    }
    if (QFile::exists(keptSeed()))
        QFile::copy(keptSeed(), seedFile());
    embedded::ServiceDirectory::setFolder(m_dir->path());
}

void EmbeddedTest::TearDown()
{
    if (!QFile::exists(keptSeed()) && QFile::exists(seedFile()))
        QFile::copy(seedFile(), keptSeed());
    embedded::ServiceDirectory::setFolder(QString());
}

QString EmbeddedTest::keptSeed()
{
    return g_template->path() + QStringLiteral("/seed.db");
}

QString EmbeddedTest::seedFile() const
{
    return m_dir->path() + QStringLiteral("/KLDEMO_pdbseed.db");
}

std::unique_ptr<Connection> EmbeddedTest::logon(const QString& user, const QString& password, const QStringList& extra)
{
    auto c = std::make_unique<Connection>(
        QStringList { "User_Name=" + user, "Password=" + password, "Database=KLDEMO", "OSAuthent=No" } + extra);
    c->open();
    return c;
}

namespace {
void bindAll(Query& q, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i)
        q.params()[i].setValue(params[i]);
}
} // namespace

QList<QStringList> EmbeddedTest::rows(Connection& c, const QString& sql, const QVariantList& params)
{
    Query q(&c);
    q.setSql(sql);
    bindAll(q, params);
    q.open();
    QList<QStringList> result;
    while (!q.eof()) {
        QStringList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.append(q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
        result.append(row);
        q.next();
    }
    return result;
}

QString EmbeddedTest::value(Connection& c, const QString& sql, const QVariantList& params)
{
    const auto all = rows(c, sql, params);
    return all.isEmpty() ? QStringLiteral("<no row>") : all.first().value(0);
}

qint64 EmbeddedTest::exec(Connection& c, const QString& sql, const QVariantList& params)
{
    Query q(&c);
    q.setSql(sql);
    bindAll(q, params);
    q.execSql();
    return q.rowsAffected();
}

int EmbeddedTest::oraCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DatabaseError& e) {
        return e.code() == 0 ? -1 : e.code();
    }
    return 0;
}

QString EmbeddedTest::errorText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}
