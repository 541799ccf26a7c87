#include "embeddedfixture.h"
#include "tools/toolprograms.h"

#include <QDir>
#include <QFile>

namespace {
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}
} // namespace

class ToolProgramsTest : public EmbeddedTest
{
};

TEST_F(ToolProgramsTest, EmbeddedDatabasesGetTheOwnToolsAndOthersTheClientsPrograms)
{
    const QString root = m_dir->path();
    touch(root + "/tools/exp");
    touch(root + "/client/bin/exp80.exe");
    touch(root + "/client/bin/exp73");
    const QStringList names { "exp", "exp80", "exp73" };
    EXPECT_EQ(FindToolProgram("KLDEMO", root + "/client", names, root + "/tools"), root + "/tools/exp");
    EXPECT_EQ(FindToolProgram(" kldemo ", root + "/client", names, root + "/tools"), root + "/tools/exp");
    EXPECT_EQ(FindToolProgram("ORCL", root + "/client", names, root + "/tools"), root + "/client/bin/exp80.exe");
    EXPECT_EQ(FindToolProgram("ORCL", QString(), names, root + "/tools"), QString());
    EXPECT_EQ(FindToolProgram("KLDEMO", root + "/client", { "imp" }, root + "/tools"), QString());
}
