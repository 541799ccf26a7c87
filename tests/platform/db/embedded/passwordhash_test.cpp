/*
 * Checks the hashing and verifying of passwords without a database, on stored texts of four parts
 * separated by '$': scheme, iteration count, salt and hash.
 */
#include "platform/db/embedded/session/passwordhash.h"

#include <gtest/gtest.h>

using namespace platform::db::embedded;

// The count is read from the stored text, so hashes written with 1,000 or 2 iterations still
// verify while new ones use at least 10,000.
TEST(PasswordHash, StoredHashesOfAnyCountAreVerified)
{
    // PBKDF2-HMAC-SHA256 known answers: a hash written with 1,000 iterations, and one of a non-ASCII password.
    const QString stored = "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
                           "b6410207f0ff5d993c45323c9cac2e5a60550e6803f54b492e8ee982bc9a6251";
    EXPECT_TRUE(verifyPassword("tiger", stored));
    EXPECT_FALSE(verifyPassword("Tiger", stored));
    EXPECT_TRUE(verifyPassword(
        "日本語", "pbkdf2-sha256$2$73616c74$66abecbe19c77e4aaf79fb9a45f74fa91265baf8a4252707ba7b51b4cd5f9add"));
}

// The random salt makes equal passwords give different texts, so a new hash is checked by
// verifying it and not by comparing it.
TEST(PasswordHash, NewHashesAreSaltedAndNameTheirCount)
{
    const QString first = hashPassword("tiger");
    const QString second = hashPassword("tiger");
    EXPECT_NE(first, second) << "each hash has its own salt";
    EXPECT_TRUE(verifyPassword("tiger", first));
    EXPECT_FALSE(verifyPassword("tiger ", first));
    const QStringList parts = first.split(u'$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_GE(parts[1].toInt(), 10000);
}

TEST(PasswordHash, DamagedHashesNeverMatch)
{
    // Covers missing parts, counts of zero, below zero and far too large, another scheme and an
    // empty hash. Each must give false.
    const QStringList damaged
        = { "", "plain", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$-5$00$00", "pbkdf2-sha256$999999999$00112233$b641",
              "md5$1000$00$00", "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$" };
    for (const QString& hash : damaged)
        EXPECT_FALSE(verifyPassword("tiger", hash)) << hash.toStdString();
}

TEST(PasswordHash, AMatchIsRememberedOnlyForThatPasswordAndThatHash)
{
    const QString stored = "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
                           "b6410207f0ff5d993c45323c9cac2e5a60550e6803f54b492e8ee982bc9a6251";
    const QString changed = "pbkdf2-sha256$2$73616c74$66abecbe19c77e4aaf79fb9a45f74fa91265baf8a4252707ba7b51b4cd5f9add";
    // The second round meets whatever the first one remembered, and a remembered match must not
    // answer for another password or another hash.
    for (int logon = 0; logon < 2; ++logon) {
        EXPECT_TRUE(verifyPassword("tiger", stored)) << "logon " << logon;
        EXPECT_FALSE(verifyPassword("tigers", stored)) << "logon " << logon;
        EXPECT_FALSE(verifyPassword("tiger", changed)) << "a changed password needs the new one";
        EXPECT_FALSE(verifyPassword("日本語", stored));
    }
    EXPECT_TRUE(verifyPassword("日本語", changed));
}
