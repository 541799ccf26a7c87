/*
 * Reads and changes the embedded engine's initialisation parameters through SQL and compares the
 * dynamic views with literal rows. A parameter has a value for the running instance, perhaps one
 * in the SPFILE and perhaps one of the session's own, and the tests follow which of them a view
 * shows after ALTER SYSTEM or ALTER SESSION. Statements run in the order listed, and the views are
 * read afterwards, so the expected rows depend on the changes made earlier in the same test.
 * Closing the last session ends the instance, which makes the lifetime of the connection objects
 * part of what is tested.
 */
#include "support/embeddedfixture.h"

using Rows = QList<QStringList>;

// V$PARAMETER describes the documented parameters with their types, defaults and how they change.
TEST_F(EmbeddedTest, TheParameterViewsListTheDocumentedParametersWithTheirTypesAndModifiability)
{
    auto sys = logon("SYSTEM", "kldemo");
    // The columns follow the SELECT below: name, type code, value, display value, ISDEFAULT,
    // ISSES_MODIFIABLE and ISSYS_MODIFIABLE. The type codes are 1 for boolean, 2 for string, 3 for
    // integer and 6 for big integer. A big integer is shown in bytes as VALUE and may be shortened
    // for display: 768M is 768 * 1048576 = 805306368.
    const Rows expected = {
        { "db_16k_cache_size", "6", "0", "0", "TRUE", "FALSE", "IMMEDIATE" },
        { "db_file_multiblock_read_count", "3", "128", "128", "TRUE", "TRUE", "IMMEDIATE" },
        { "enable_pluggable_database", "1", "TRUE", "TRUE", "FALSE", "FALSE", "FALSE" },
        { "log_archive_dest_state_31", "2", "enable", "enable", "TRUE", "TRUE", "IMMEDIATE" },
        { "optimizer_mode", "2", "ALL_ROWS", "ALL_ROWS", "TRUE", "TRUE", "IMMEDIATE" },
        { "processes", "3", "300", "300", "FALSE", "FALSE", "FALSE" },
        { "sga_target", "6", "805306368", "768M", "FALSE", "FALSE", "IMMEDIATE" },
        { "sort_area_size", "3", "65536", "65536", "TRUE", "TRUE", "DEFERRED" },
    };
    const QString names = "('db_16k_cache_size', 'db_file_multiblock_read_count', 'enable_pluggable_database', "
                          "'log_archive_dest_state_31', 'optimizer_mode', 'processes', 'sga_target', 'sort_area_size')";
    // Both views must give the same rows here, because this session has set nothing of its own;
    // they part once ALTER SESSION is used.
    for (const char* view : { "V$PARAMETER", "V$SYSTEM_PARAMETER" }) {
        EXPECT_EQ(rows(*sys,
                      QStringLiteral("SELECT NAME, TYPE, VALUE, DISPLAY_VALUE, ISDEFAULT, ISSES_MODIFIABLE, "
                                     "ISSYS_MODIFIABLE FROM %1 WHERE NAME IN %2 ORDER BY NAME")
                          .arg(QString::fromLatin1(view), names)),
            expected)
            << view;
    }
    // This view spells the type as a word instead of a code. sga_target is not specified here
    // although V$PARAMETER reports it as no default, so its value does not come from the SPFILE.
    EXPECT_EQ(rows(*sys,
                  "SELECT NAME, TYPE, ISSPECIFIED FROM V$SPPARAMETER WHERE NAME IN ('sort_area_size', 'sga_target', "
                  "'enable_pluggable_database') ORDER BY NAME"),
        Rows({ { "enable_pluggable_database", "boolean", "FALSE" }, { "sga_target", "big integer", "FALSE" },
            { "sort_area_size", "integer", "FALSE" } }));
    // The numbers are those of the parameters, one each.
    EXPECT_EQ(value(*sys, "SELECT COUNT(*) - COUNT(DISTINCT NUM) FROM V$PARAMETER"), "0");
}

// ALTER SYSTEM takes a parameter as Oracle does: ORA-02065 only for a name no parameter has, the value checked
// against the parameter's type and choices, with the cause under ORA-02097.
TEST_F(EmbeddedTest, AlterSystemChecksTheParameterItsModifiabilityAndItsValue)
{
    auto sys = logon("SYSTEM", "kldemo");
    struct Case
    {
        // The statements run on one session in the order listed, and the successful ones leave the
        // values that the queries after the loop expect.
        const char* statement;
        // The ORA number expected, 0 where the statement must succeed.
        int code;
        // Text that the message must contain besides the number; null where the number alone is
        // checked.
        const char* cause;
    };
    // Whether a change is accepted depends on how the parameter changes. db_block_size is refused
    // for the running instance but accepted with SCOPE = SPFILE. sort_area_size changes only for
    // later sessions, so it needs the word DEFERRED, while open_cursors takes effect at once and
    // refuses that word.
    const Case cases[] = {
        { "ALTER SYSTEM SET no_such_parameter = 1", 2065, nullptr },
        { "ALTER SYSTEM SET db_file_multiblock_read_count = 64", 0, nullptr },
        { "ALTER SYSTEM SET db_block_size = 4096", 2095, nullptr },
        { "ALTER SYSTEM SET db_block_size = 16384 SCOPE = SPFILE", 0, nullptr },
        { "ALTER SYSTEM SET sort_area_size = 1M", 2096, nullptr },
        { "ALTER SYSTEM SET sort_area_size = 1M DEFERRED", 0, nullptr },
        { "ALTER SYSTEM SET open_cursors = 400 DEFERRED", 2096, nullptr },
        { "ALTER SYSTEM SET optimizer_mode = best", 2097,
            "ORA-00096: invalid value best for parameter optimizer_mode, must be from among ALL_ROWS, FIRST_ROWS, "
            "FIRST_ROWS_1, FIRST_ROWS_10, FIRST_ROWS_100, FIRST_ROWS_1000" },
        { "ALTER SYSTEM SET resource_limit = YES", 2097,
            "ORA-00096: invalid value YES for parameter resource_limit, must be from among TRUE, FALSE" },
        { "ALTER SYSTEM SET open_cursors = 70000", 2097,
            "ORA-00068: invalid value 70000 for parameter open_cursors, must be between 0 and 65535" },
        { "ALTER SYSTEM SET open_cursors = 'many'", 2017, nullptr },
        { "ALTER SYSTEM SET db_create_file_dest = '/no/such/folder'", 2097,
            "ORA-01261: Parameter db_create_file_dest destination string cannot be translated" },
        { "ALTER SYSTEM SET star_transformation_enabled = 'true'", 0, nullptr },
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.statement);
        // Each statement runs twice, here for its message and below for its code, so a case has to
        // give the same result when repeated.
        const QString text = errorText([&] { exec(*sys, sql); });
        EXPECT_EQ(oraCode([&] { exec(*sys, sql); }), c.code) << c.statement << ": " << text.toStdString();
        if (c.cause)
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.cause))) << text.toStdString();
    }
    // The instance keeps a block size of 8192 because that change went to the SPFILE alone. 1M is
    // stored as 1048576, and the quoted 'true' is shown in the parameter's own spelling, TRUE.
    EXPECT_EQ(rows(*sys,
                  "SELECT NAME, VALUE, ISMODIFIED FROM V$SYSTEM_PARAMETER WHERE NAME IN ('db_block_size', "
                  "'db_file_multiblock_read_count', 'sort_area_size', 'star_transformation_enabled') ORDER BY NAME"),
        Rows({ { "db_block_size", "8192", "FALSE" }, { "db_file_multiblock_read_count", "64", "MODIFIED" },
            { "sort_area_size", "1048576", "MODIFIED" }, { "star_transformation_enabled", "TRUE", "MODIFIED" } }));
    EXPECT_EQ(value(*sys, "SELECT VALUE FROM V$SPPARAMETER WHERE NAME = 'db_block_size'"), "16384");
}

// ALTER SESSION refuses what only the instance changes; what it sets shows in the session's V$PARAMETER only.
TEST_F(EmbeddedTest, AlterSessionSetsTheSessionsOwnValueOfAParameter)
{
    auto admin = logon("KLADMIN", "kladmin");
    // Invalid choices and ranges come back as ORA-00096 and ORA-00068 themselves, where ALTER
    // SYSTEM puts them under ORA-02097; the folder that does not exist still gives 2097. The
    // statement with two assignments checks that one ALTER SESSION can set several parameters.
    const std::pair<const char*, int> cases[] = {
        { "ALTER SESSION SET no_such_parameter = 1", 2248 },
        { "ALTER SESSION SET processes = 10", 2095 },
        { "ALTER SESSION SET open_cursors = 10", 2096 },
        { "ALTER SESSION SET optimizer_mode = best", 96 },
        { "ALTER SESSION SET optimizer_index_cost_adj = 0", 68 },
        { "ALTER SESSION SET db_create_file_dest = '/no/such/folder'", 2097 },
        { "ALTER SESSION SET db_file_multiblock_read_count = 16 sort_area_size = 64K", 0 },
        { "ALTER SESSION SET optimizer_mode = first_rows_10", 0 },
    };
    for (const auto& [statement, code] : cases) {
        const QString sql = QString::fromUtf8(statement);
        EXPECT_EQ(oraCode([&] { exec(*admin, sql); }), code) << statement;
    }
    const QString query = "SELECT NAME, VALUE, ISMODIFIED FROM %1 WHERE NAME IN ('db_file_multiblock_read_count', "
                          "'optimizer_mode', 'sort_area_size') ORDER BY NAME";
    // 64K is 65536, the value sort_area_size had already, yet it counts as MODIFIED: the mark
    // records that the session set it, not that the value differs.
    EXPECT_EQ(rows(*admin, query.arg("V$PARAMETER")),
        Rows({ { "db_file_multiblock_read_count", "16", "MODIFIED" }, { "optimizer_mode", "FIRST_ROWS_10", "MODIFIED" },
            { "sort_area_size", "65536", "MODIFIED" } }));
    EXPECT_EQ(rows(*admin, query.arg("V$SYSTEM_PARAMETER")),
        Rows({ { "db_file_multiblock_read_count", "128", "FALSE" }, { "optimizer_mode", "ALL_ROWS", "FALSE" },
            { "sort_area_size", "65536", "FALSE" } }));
    // A second session of the same user starts from the instance's value, so the 16 set above
    // belongs to the session and not to the user.
    auto other = logon("KLADMIN", "kladmin");
    EXPECT_EQ(value(*other, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_file_multiblock_read_count'"), "128");
}

// A value set in memory only ends with the instance: once the last session has closed the database, the next start
// takes the SPFILE's value, else the value the database was made with, else the default.
TEST_F(EmbeddedTest, ValuesSetInMemoryOnlyEndWithTheInstance)
{
    // Ordering by name fixes the positions used below: 0 is archive_lag_target, 1 is
    // job_queue_processes and 2 is open_cursors.
    const QString names = "SELECT NAME, VALUE, ISDEFAULT FROM V$PARAMETER WHERE NAME IN ('archive_lag_target', "
                          "'job_queue_processes', 'open_cursors') ORDER BY NAME";
    // Declared outside the block so that the values of the first start outlive the session that
    // read them.
    Rows started;
    {
        // This is the only session, and it closes at the end of the block, which ends the
        // instance. If it stayed open past the second logon, the values in memory would still be
        // there.
        auto sys = logon("SYSTEM", "kldemo");
        started = rows(*sys, names);
        exec(*sys, "ALTER SYSTEM SET job_queue_processes = 7 SCOPE = MEMORY");
        exec(*sys, "ALTER SYSTEM SET open_cursors = 500 SCOPE = MEMORY");
        // BOTH writes 60 to memory and to the SPFILE; the next statement then raises the value in
        // memory to 120. The running instance shows 120 and the next start 60, which tells the two
        // places apart.
        exec(*sys, "ALTER SYSTEM SET archive_lag_target = 60 SCOPE = BOTH");
        exec(*sys, "ALTER SYSTEM SET archive_lag_target = 120 SCOPE = MEMORY");
        EXPECT_EQ(rows(*sys, names),
            Rows({ { "archive_lag_target", "120", "FALSE" }, { "job_queue_processes", "7", "FALSE" },
                { "open_cursors", "500", "FALSE" } }));
    }
    auto sys = logon("SYSTEM", "kldemo");
    // Stops the test before the list is indexed if a parameter was not listed.
    ASSERT_EQ(started.size(), 3);
    // ISDEFAULT is FALSE although no statement has set the parameter yet: 300 is the value the
    // database was made with.
    EXPECT_EQ(started[2], QStringList({ "open_cursors", "300", "FALSE" }));
    EXPECT_EQ(rows(*sys, names), Rows({ { "archive_lag_target", "60", "FALSE" }, started[1], started[2] }));
}
