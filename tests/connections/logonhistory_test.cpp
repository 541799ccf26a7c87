#include "logonfixture.h"

namespace {

const QString kEntry = QStringLiteral("DB000");

using LogonHistoryTest = LogonFixture;

TEST_F(LogonHistoryTest, FirstStartHasNoLastLogonAndNoSavedConnections)
{
    EXPECT_FALSE(ReadLastLogon().has_value());
    EXPECT_TRUE(ReadSavedLogons().isEmpty());
}

TEST_F(LogonHistoryTest, OrderFollowsSortWithDeletedNamesDroppedAndNewKeysLast)
{
    struct Case
    {
        const char* what;
        QStringList keys;
        std::optional<QString> sort;
        QStringList listed;
    };
    const Case cases[] = {
        { "no Sort: the registry's order", { "DB000", "DB001", "DB002" }, std::nullopt, { "DB000", "DB001", "DB002" } },
        { "empty Sort: the registry's order", { "DB000", "DB001" }, QString(), { "DB000", "DB001" } },
        { "Sort naming every key", { "DB000", "DB001", "DB002" }, "DB002\r\nDB000\r\nDB001\r\n",
            { "DB002", "DB000", "DB001" } },
        { "a deleted key skipped, a new one last", { "DB000", "DB001", "DB003" }, "DB001\r\nDB005\r\nDB000\r\n",
            { "DB001", "DB000", "DB003" } },
        { "names compared ignoring case", { "DB000", "DB001" }, "db001\r\nDB000\r\n", { "db001", "DB000" } },
        { "a name given twice keeps its last place", { "DB000", "DB001" }, "DB000\r\nDB001\r\nDB000\r\n",
            { "DB001", "DB000" } },
    };
    for (const Case& c : cases) {
        testsupport::resetRegistry();
        for (const QString& key : c.keys)
            writeOldEntry(key, "U" + key, "KLDEMO", "pw");
        if (c.sort)
            writeSort(*c.sort);
        EXPECT_EQ(keyNames(ReadSavedLogons()), c.listed) << c.what;
        if (c.sort && !c.sort->isEmpty()) {
            EXPECT_EQ(storedText(SavedLogonsKey(), "Sort"), *c.sort) << c.what << ": reading writes nothing back";
        }
    }
}

TEST_F(LogonHistoryTest, EntryValuesAndDefaults)
{
    writeOldEntry(kEntry, "SCOTT", "KLDEMO", "tiger", 1, "-1");
    {
        platform::registry::Registry reg;
        ASSERT_TRUE(reg.openKey(SavedLogonsKey() + "\\DB001", true));
        reg.writeString("UserID", "SALES");
        reg.closeKey();
    }
    const QList<TSavedLogon> logons = ReadSavedLogons();
    ASSERT_EQ(logons.size(), 2);
    EXPECT_EQ(logons[0].UserID, "SCOTT");
    EXPECT_EQ(logons[0].Database, "KLDEMO");
    EXPECT_EQ(ReadSavedLogonPassword(logons[0].KeyName), "tiger") << "the scrambled copy of an older version is read";
    EXPECT_EQ(logons[0].Mode, 1);
    EXPECT_EQ(logons[0].OS, "-1");
    EXPECT_EQ(ReadSavedLogonPassword(logons[1].KeyName), "");
    EXPECT_EQ(logons[1].Mode, 0);
    EXPECT_EQ(logons[1].OS, "0");
    EXPECT_EQ(logons[1].CharSet, "UTF-8");
    EXPECT_EQ(logons[1].AccessPoint, 0);
}

TEST_F(LogonHistoryTest, MatchIgnoresAsciiCaseOnlyAndTheLastMatchWins)
{
    QList<TSavedLogon> logons(3);
    logons[0] = { "SCOTT", "KLDEMO", "first" };
    logons[1] = { "Scott", "kldemo", "second" };
    logons[2] = { "ÄRNE", "KLDEMO", "umlaut" };
    EXPECT_EQ(FindSavedLogon(logons, "scott", "KLDemo"), 1);
    EXPECT_EQ(FindSavedLogon(logons, "SCOTT", "OTHER"), -1);
    EXPECT_EQ(FindSavedLogon(logons, "äRNE", "KLDEMO"), -1) << "only ASCII letters are folded";
    EXPECT_EQ(FindSavedLogon(logons, "ÄRNE", "kldemo"), 2);
}

TLogonValues typed(const QString& user, const QString& database, const QString& password)
{
    TLogonValues values;
    values.UserID = user;
    values.Database = database;
    values.Password = password;
    values.Comment = "typed comment";
    values.Mode = 2;
    values.CharSet = "JA16SJIS";
    values.AccessPoint = 1;
    return values;
}

TEST_F(LogonHistoryTest, LastLogonAndOrderAreWrittenOnlyAsAsked)
{
    writeOldEntry("DB000", "SCOTT", "KLDEMO", "tiger");
    writeOldEntry("DB001", "SALES", "KLDEMO", "sales");
    QList<TSavedLogon> listed = ReadSavedLogons();
    std::swap(listed[0], listed[1]);

    TLogonValues values = typed("NOBODY", "KLDEMO", "x");
    values.OS = true;
    SaveLogonHistory(listed, values, false, false);
    EXPECT_EQ(storedText(SavedLogonsKey(), "Sort"), "DB001\r\nDB000\r\n");
    EXPECT_FALSE(storedValue(SavedLogonsKey(), "UserID").has_value());

    SaveLogonHistory(listed, values, true, false);
    const std::optional<TLastLogon> last = ReadLastLogon();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->UserID, "NOBODY");
    EXPECT_EQ(last->Database, "KLDEMO");
    EXPECT_TRUE(last->OS);
    EXPECT_EQ(storedText(SavedLogonsKey(), "OS"), "-1");
    EXPECT_EQ(last->CharSet, "JA16SJIS");
    EXPECT_EQ(last->AccessPoint, 1);
    EXPECT_EQ(keyNames(ReadSavedLogons()), (QStringList { "DB001", "DB000" }));
    EXPECT_EQ(ReadSavedLogons().size(), 2) << "no entry without the save box";
}

TEST_F(LogonHistoryTest, NewEntryTakesTheLowestFreeNumberAndItsPasswordGoesToTheSecretStore)
{
    writeOldEntry("DB000", "SCOTT", "KLDEMO", "tiger");
    writeOldEntry("DB002", "SALES", "KLDEMO", "sales");
    SaveLogonHistory(ReadSavedLogons(), typed("KLADMIN", "KLDEMO", "kladmin"), true, true);

    const QString key = SavedLogonsKey() + "\\DB001";
    EXPECT_EQ(storedText(key, "UserID"), "KLADMIN");
    EXPECT_EQ(storedText(key, "Comment"), "typed comment");
    EXPECT_EQ(storedValue(key, "Mode")->number, 2u);
    EXPECT_EQ(storedText(key, "OS"), "0");
    EXPECT_EQ(storedText(key, "CharSet"), "JA16SJIS");
    EXPECT_EQ(storedValue(key, "AccessPoint")->number, 1u);
    EXPECT_FALSE(storedValue(key, "Password").has_value()) << "the password never reaches the registry";
    EXPECT_EQ(storedSecret("DB001"), "kladmin");
    EXPECT_EQ(storedText(SavedLogonsKey(), "Sort"), "DB000\r\nDB002\r\n") << "the new name is not added to Sort";

    ForgetPasswordState();
    const QList<TSavedLogon> logons = ReadSavedLogons();
    ASSERT_EQ(keyNames(logons), (QStringList { "DB000", "DB002", "DB001" }));
    EXPECT_EQ(ReadSavedLogonPassword(logons[2].KeyName), "kladmin");
}

TEST_F(LogonHistoryTest, OverwriteComparesTheUserExactlyAndTheDatabaseIgnoringCase)
{
    writeOldEntry("DB000", "SCOTT", "KLDEMO", "tiger");
    const QString entry = SavedLogonsKey() + "\\DB000";

    SaveLogonHistory(ReadSavedLogons(), typed("scott", "KLDEMO", "lower"), true, true);
    EXPECT_EQ(storedText(SavedLogonsKey() + "\\DB001", "UserID"), "scott") << "another user's case: a new entry";
    EXPECT_EQ(storedText(entry, "Comment"), "");

    SaveLogonHistory(ReadSavedLogons(), typed("SCOTT", "kldemo", "changed"), true, true);
    EXPECT_EQ(storedText(entry, "Database"), "KLDEMO") << "user and database stay as stored";
    EXPECT_EQ(storedText(entry, "Comment"), "typed comment");
    EXPECT_EQ(storedText(entry, "CharSet"), "JA16SJIS");
    EXPECT_FALSE(storedValue(entry, "Password").has_value()) << "the scrambled copy is removed";
    EXPECT_EQ(storedSecret("DB000"), "changed");
    EXPECT_FALSE(storedValue(SavedLogonsKey() + "\\DB002", "UserID").has_value());
}

TEST_F(LogonHistoryTest, WithoutLastValuesOnlyAMatchingEntryIsStored)
{
    writeOldEntry("DB000", "SCOTT", "KLDEMO", "tiger");
    SaveLogonHistory(ReadSavedLogons(), typed("SALES", "KLDEMO", "sales"), false, true);
    EXPECT_EQ(keyNames(ReadSavedLogons()), QStringList { "DB000" });

    SaveLogonHistory(ReadSavedLogons(), typed("SCOTT", "KLDEMO", "tiger2"), false, true);
    EXPECT_EQ(storedText(SavedLogonsKey() + "\\DB000", "Comment"), "typed comment");
    EXPECT_EQ(storedSecret("DB000"), "tiger2");
}

TEST_F(LogonHistoryTest, DeletingAnEntryRemovesItsKeyAndItsPassword)
{
    writeOldEntry("DB000", "SCOTT", "KLDEMO", "tiger");
    SaveLogonHistory(ReadSavedLogons(), typed("SALES", "KLDEMO", "sales"), true, true);
    ASSERT_EQ(storedSecret("DB001"), "sales");

    DeleteSavedLogon("DB001");
    EXPECT_FALSE(storedSecret("DB001").has_value());
    EXPECT_EQ(keyNames(ReadSavedLogons()), QStringList { "DB000" });
}

} // namespace
