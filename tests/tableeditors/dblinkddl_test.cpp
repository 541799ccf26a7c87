/*
 * Checks the helpers behind the database link editor on plain values: the scripts that create and
 * drop a link, the checks made on its definition, and the name under which a link is stored.
 * Scripts are compared line by line, including the closing slash. No statement is executed in
 * these tests.
 */
#include "support/embeddedfixture.h"

#include "tableeditors/indexspace/dblinkddl.h"

TEST(DBLinkDDL, CreateStatementsByUserPasswordAndConnectString)
{
    struct Case
    {
        TDBLinkDefinition link;
        QStringList script;
    };
    // The placeholder goes into the script as it is, without the double quotes that a real
    // password gets.
    const QString blanks = DBLinkPasswordPlaceholder;
    // The fields are public or not, name, user, password and connect string. An empty connect
    // string drops the USING line, and CURRENT_USER drops the password even when one is given. A
    // quote in the connect string is doubled, and a dotted name is quoted part by part:
    // "lower"."Part".
    const Case cases[] = {
        { { false, "HQ_LINK", "SCOTT", "tiger", "KLDEMO" },
            { "CREATE DATABASE LINK HQ_LINK", "CONNECT TO SCOTT", "IDENTIFIED BY \"tiger\"", "USING 'KLDEMO'", "/" } },
        { { true, "KL_REPORTS", "REPORTER", blanks, "REPORTS" },
            { "CREATE PUBLIC DATABASE LINK KL_REPORTS", "CONNECT TO REPORTER", "IDENTIFIED BY " + blanks,
                "USING 'REPORTS'", "/" } },
        { { false, "L", "CURRENT_USER", "x", "" }, { "CREATE DATABASE LINK L", "CONNECT TO CURRENT_USER", "/" } },
        { { false, "L", "", "", "" }, { "CREATE DATABASE LINK L", "/" } },
        { { false, "REMOTE.EXAMPLE.COM@HR", "app user", "a b", "host:1521/o'rcl" },
            { "CREATE DATABASE LINK REMOTE.EXAMPLE.COM@HR", "CONNECT TO \"app user\"", "IDENTIFIED BY \"a b\"",
                "USING 'host:1521/o''rcl'", "/" } },
        { { false, "lower.Part", "U", "p", "" },
            { "CREATE DATABASE LINK \"lower\".\"Part\"", "CONNECT TO U", "IDENTIFIED BY \"p\"", "/" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DBLinkCreateScript(c.link), c.script) << c.link.Name.toStdString();
}

TEST(DBLinkDDL, DropStatementsOfPrivateAndPublicLinks)
{
    EXPECT_EQ(DBLinkDropScript(false, "HQ_LINK"), QStringList({ "DROP DATABASE LINK HQ_LINK", "/" }));
    EXPECT_EQ(
        DBLinkDropScript(true, "KL_REPORTS.WORLD"), QStringList({ "DROP PUBLIC DATABASE LINK KL_REPORTS.WORLD", "/" }));
    // A hyphen is not allowed in a bare Oracle name, so this one has to be quoted.
    EXPECT_EQ(DBLinkDropScript(false, "a-b"), QStringList({ "DROP DATABASE LINK \"a-b\"", "/" }));
}

TEST(DBLinkDDL, ChecksInTheirOrder)
{
    struct Case
    {
        TDBLinkDefinition link;
        QString schema;
        bool onSource;
        // No value means that the definition passes.
        std::optional<TDBLinkFault> fault;
    };
    // The third link lacks a name and a password too, yet OtherUsersLink is reported, so the owner
    // is checked first. A public link under PUBLIC does not count as another user's. A name or
    // password made up of blanks counts as missing.
    const Case cases[] = {
        { { false, "L", "U", "p", "" }, "SCOTT", false, std::nullopt },
        { { true, "L", "U", "p", "" }, "PUBLIC", false, std::nullopt },
        { { false, "", "U", "", "" }, "SALES", false, TDBLinkFault::OtherUsersLink },
        { { false, " ", "U", "p", "" }, "SCOTT", false, TDBLinkFault::NameMissing },
        { { false, "L", "U", "   ", "" }, "SCOTT", false, TDBLinkFault::PasswordMissing },
        // The source page carries its own password; CURRENT_USER and no user need none.
        { { false, "L", "U", "", "" }, "SCOTT", true, std::nullopt },
        { { false, "L", "CURRENT_USER", "", "" }, "SCOTT", false, std::nullopt },
        { { false, "L", "", "", "" }, "SCOTT", false, std::nullopt },
        { { false, "L", "U", "a\"b", "" }, "SCOTT", false, TDBLinkFault::PasswordWithQuote },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckDBLink(c.link, c.schema, "SCOTT", c.onSource), c.fault) << c.link.Name.toStdString();
}

TEST(DBLinkDDL, SourceWithoutPasswordAndStoredNames)
{
    // Only an IDENTIFIED BY with nothing but blanks after it counts; a source without that clause
    // needs no password and gives false.
    EXPECT_TRUE(DBLinkSourceLacksPassword({ "CREATE DATABASE LINK L", "CONNECT TO U", "IDENTIFIED BY    ", "/" }));
    EXPECT_FALSE(DBLinkSourceLacksPassword({ "CREATE DATABASE LINK L", "CONNECT TO U IDENTIFIED BY x", "/" }));
    EXPECT_FALSE(DBLinkSourceLacksPassword({ "CREATE DATABASE LINK L", "/" }));

    // A name without a dot is trimmed, turned to upper case and given the domain if there is one.
    // A name that already has a dot is kept as typed, lower case included.
    EXPECT_EQ(DBLinkStoredName("HQ", "example.com"), "HQ.EXAMPLE.COM");
    EXPECT_EQ(DBLinkStoredName(" hq ", ""), "HQ");
    EXPECT_EQ(DBLinkStoredName("hq.other", "example.com"), "hq.other");
}
