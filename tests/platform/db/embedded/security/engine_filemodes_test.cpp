#include "embeddedfixture.h"
#include "platform/db/embedded/session/servicedirectory.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>

using namespace platform::db;

namespace {

// The permission bits of a file or folder, as "0600".
QString modeOf(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("0%1").arg(info.st_mode & 0777, 3, 8, QLatin1Char('0'));
}

} // namespace

// The database holds password hashes and its traces bind values: a new database's folder and files are the user's
// alone.
TEST_F(EmbeddedTest, ANewDatabasesFolderAndFilesAreTheUsersAlone)
{
    const QString folder = m_dir->path() + "/fresh/embedded";
    embedded::ServiceDirectory::setFolder(folder);
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    value(*scott, "SELECT COUNT(*) FROM EMP");
    exec(*scott, "UPDATE DEPT SET LOC = LOC WHERE DEPTNO = 10");
    scott->commit();
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "ALTER SYSTEM SET SQL_TRACE = FALSE");
    scott.reset();

    EXPECT_EQ(modeOf(folder), "0700");
    const QString database = folder + "/KLDEMO.db";
    for (const QString& file : { database, database + "-wal", database + "-shm" })
        EXPECT_EQ(modeOf(file), "0600") << file.toStdString();
    QStringList traces;
    QStringList alertLogs;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (file.endsWith(".trc"))
            traces.append(file);
        if (QFileInfo(file).fileName().startsWith("alert_"))
            alertLogs.append(file);
        EXPECT_EQ(modeOf(file), "0600") << file.toStdString();
    }
    EXPECT_FALSE(traces.isEmpty());
    EXPECT_FALSE(alertLogs.isEmpty());
    for (const QString& file : traces + alertLogs)
        EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), "0700") << file.toStdString();
}
