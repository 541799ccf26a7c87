#include "platform/win/knownfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QFileDevice::Permissions othersAndGroup()
{
    return QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

} // namespace

// A private folder several levels below the last existing one: every folder made on the way is the user's alone,
// and the folder that existed before keeps its mode.
TEST(KnownFoldersTest, APrivateFolderMakesEachMissingParentPrivateToo)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(root.path(), shared));
    const QDir base(root.path());
    ASSERT_TRUE(platform::win::makeFolder(base.filePath("a/b/c"), true));
    for (const char* made : { "a", "a/b", "a/b/c" }) {
        const QFileDevice::Permissions mode = QFile::permissions(base.filePath(made));
        EXPECT_TRUE(mode & QFileDevice::ExeOwner) << made;
        EXPECT_FALSE(mode & othersAndGroup()) << made;
    }
    EXPECT_EQ(QFile::permissions(root.path()) & othersAndGroup(), shared & othersAndGroup());
}
