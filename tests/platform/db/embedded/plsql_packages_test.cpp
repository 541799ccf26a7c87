/*
 * Blocks that call Oracle's supplied packages run here against the embedded server, and their
 * results or error codes are compared with fixed expectations. Most checks go through result(),
 * which runs a block and turns what it left in :r into text, so that numbers, strings, binary
 * values and NULL fit the same tables. Tables of cases are pasted into a block template one at a
 * time, and the failing case is printed with the message. The session tests log on a second,
 * administrative user to see SCOTT's session from outside.
 */
#include "embeddedfixture.h"

#include <QRegularExpression>

using namespace platform::db;

// Server packages called from PL/SQL, with the results Oracle documents for them.
class PlsqlPackagesTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
    }
    // The value a block leaves in :r.
    QString result(const QString& block)
    {
        // The block must contain a bind named :r. It is declared as output with no data type, so
        // one helper serves blocks that return numbers, strings or LOBs.
        Query q(scott.get());
        q.setSql(block);
        q.paramByName("r").setDirection(ParamDirection::Output);
        q.execSql();
        const QVariant v = q.paramByName("r").value();
        // NULL gets a text of its own, so a table can expect it and tell it apart from a zero or a
        // word.
        if (v.isNull())
            return QStringLiteral("<null>");
        // Binary results are written as upper-case hex, so the bytes 0B and 0C read as 0B0C and
        // can stand in the same table as text.
        return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex().toUpper())
                                                   : v.toString();
    }
    std::unique_ptr<Connection> scott;
};

TEST_F(PlsqlPackagesTest, DbmsLobReadsAndSearchesCharacterAndBinaryLobs)
{
    // Positions count from 1, and SUBSTR takes the amount before the offset: (3, 2) on abcdef
    // starts at b and gives bcd. INSTR takes the offset and then the occurrence. In abcabcabc, bc
    // stands at 2, 5 and 8, so a search from 3 finds 5, the third occurrence is 8, and a fourth
    // gives 0. Arguments out of range give NULL instead of an error.
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        { "DBMS_LOB.GETLENGTH(TO_CLOB('abcdef'))", "6" },
        { "DBMS_LOB.GETLENGTH(HEXTORAW('0A0B0C'))", "3" },
        { "DBMS_LOB.GETLENGTH(NULL)", "<null>" },
        { "DBMS_LOB.GETLENGTH(EMPTY_CLOB())", "0" },
        { "DBMS_LOB.GETLENGTH(EMPTY_BLOB())", "0" },
        { "CASE WHEN EMPTY_CLOB() IS NULL THEN 'null' ELSE 'empty' END", "empty" },
        { "DBMS_LOB.SUBSTR(TO_CLOB('abcdef'), 3, 2)", "bcd" },
        { "DBMS_LOB.SUBSTR(TO_CLOB('abcdef'))", "abcdef" },
        { "DBMS_LOB.SUBSTR(TO_CLOB('abcdef'), 10, 5)", "ef" },
        { "DBMS_LOB.SUBSTR(TO_CLOB('abcdef'), 0, 1)", "<null>" }, // amount below 1
        { "DBMS_LOB.SUBSTR(TO_CLOB('abcdef'), 32768, 1)", "<null>" }, // amount above 32767
        { "DBMS_LOB.SUBSTR(TO_CLOB('abcdef'), 2, 7)", "<null>" }, // offset past the end
        { "DBMS_LOB.SUBSTR(HEXTORAW('0A0B0C0D'), 2, 2)", "0B0C" },
        { "DBMS_LOB.INSTR(TO_CLOB('abcabcabc'), 'bc')", "2" },
        { "DBMS_LOB.INSTR(TO_CLOB('abcabcabc'), 'bc', 3)", "5" },
        { "DBMS_LOB.INSTR(TO_CLOB('abcabcabc'), 'bc', 1, 3)", "8" },
        { "DBMS_LOB.INSTR(TO_CLOB('abcabcabc'), 'bc', 1, 4)", "0" },
        { "DBMS_LOB.INSTR(TO_CLOB('abc'), 'b', 0)", "<null>" }, // offset below 1
        { "DBMS_LOB.INSTR(HEXTORAW('0A0B0A0B'), HEXTORAW('0B'), 1, 2)", "4" },
        { "UTL_RAW.CAST_TO_RAW('Ab')", "4162" },
        { "UTL_RAW.CAST_TO_RAW('é')", "C3A9" },
        { "UTL_RAW.CAST_TO_VARCHAR2(HEXTORAW('4F4B'))", "OK" },
        { "UTL_RAW.LENGTH(HEXTORAW('0A0B0C'))", "3" },
        { "UTL_RAW.LENGTH(NULL)", "<null>" },
        { "UTL_RAW.CONCAT(HEXTORAW('01'), NULL, HEXTORAW('0203'))", "010203" },
        { "DBMS_LOB.LOB_READWRITE", "1" },
    };
    // The table is read as UTF-8 because one case holds a letter outside ASCII, whose two bytes
    // are the expected result of CAST_TO_RAW.
    for (const auto& c : cases)
        EXPECT_EQ(result(QStringLiteral("BEGIN :r := %1; END;").arg(QString::fromUtf8(c.expression))),
            QString::fromUtf8(c.expected))
            << c.expression;
}

TEST_F(PlsqlPackagesTest, DbmsLobChangesLobVariables)
{
    // The statements run with n starting at 3, and c is returned at the end. ERASE and READ write
    // the amount they really handled back into n, which some cases append to the result. Erasing 3
    // from position 2 of abcdef blanks b, c and d and leaves n at 3. Asking for 9 from position 5
    // reaches only e and f, so n comes back as 2.
    const struct
    {
        const char* statements;
        const char* expected;
    } cases[] = {
        { "c := 'abc'; DBMS_LOB.WRITEAPPEND(c, 2, 'xyz');", "abcxy" },
        { "c := NULL; DBMS_LOB.WRITEAPPEND(c, 3, 'xyz');", "xyz" },
        { "c := 'abcdef'; DBMS_LOB.WRITE(c, 2, 3, 'XY');", "abXYef" },
        { "c := 'ab'; DBMS_LOB.WRITE(c, 2, 5, 'XY');", "ab  XY" }, // the gap is filled with blanks
        { "c := 'abcdef'; DBMS_LOB.ERASE(c, n, 2); c := c || n;", "a   ef3" },
        { "c := 'abcdef'; n := 9; DBMS_LOB.ERASE(c, n, 5); c := c || n;", "abcd  2" },
        { "c := 'abcdef'; DBMS_LOB.TRIM(c, 2);", "ab" },
        { "c := 'ab'; d := 'cd'; DBMS_LOB.APPEND(c, d);", "abcd" },
        { "DBMS_LOB.CREATETEMPORARY(c, TRUE); DBMS_LOB.OPEN(c, DBMS_LOB.LOB_READWRITE); "
          "DBMS_LOB.WRITEAPPEND(c, 2, 'hi'); DBMS_LOB.CLOSE(c);",
            "hi" },
        { "c := 'abcdef'; n := 4; DBMS_LOB.READ(c, n, 3, d); c := d || n;", "cdef4" },
        { "c := 'abcdef'; n := 10; DBMS_LOB.READ(c, n, 5, d); c := d || n;", "ef2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(result(QStringLiteral("DECLARE c CLOB; d CLOB; n INTEGER := 3; BEGIN %1 :r := c; END;")
                             .arg(QString::fromUtf8(c.statements))),
            QString::fromUtf8(c.expected))
            << c.statements;
    // The BLOB starts out NULL, so the append creates its first two bytes. Writing at offset 4
    // skips byte 3, which must then exist: 01 02 00 FF.
    EXPECT_EQ(result("DECLARE b BLOB; BEGIN DBMS_LOB.WRITEAPPEND(b, 2, HEXTORAW('0102')); "
                     "DBMS_LOB.WRITE(b, 1, 4, HEXTORAW('FF')); :r := b; END;"),
        "010200FF"); // the gap of a BLOB is filled with zero bytes
}

TEST_F(PlsqlPackagesTest, DbmsLobErrors)
{
    // All cases work on a LOB of six characters, so offset 7 lies just past its end and 7 is one
    // more than TRIM can shorten it to. The defaults are valid, which leaves one bad argument in
    // each case to cause the error.
    const struct
    {
        const char* statements;
        int code;
    } cases[] = {
        { "DBMS_LOB.READ(c, n, 7, d);", 1403 }, // offset past the end
        { "n := 0; DBMS_LOB.READ(c, n, 1, d);", 21560 },
        { "DBMS_LOB.WRITE(c, 5, 1, 'ab');", 21560 }, // amount longer than the buffer
        { "DBMS_LOB.WRITE(c, 1, 0, 'ab');", 21560 },
        { "DBMS_LOB.TRIM(c, 7);", 22926 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(oraCode([&] {
            exec(*scott,
                QStringLiteral("DECLARE c CLOB := 'abcdef'; d CLOB; n INTEGER := 3; BEGIN %1 END;")
                    .arg(QString::fromUtf8(c.statements)));
        }),
            c.code)
            << c.statements;
    // The same read past the end, caught inside the block: ORA-01403 must arrive as the predefined
    // exception NO_DATA_FOUND and not just as a number on the client.
    EXPECT_EQ(result("DECLARE c CLOB := 'abcdef'; d CLOB; n INTEGER := 3; BEGIN DBMS_LOB.READ(c, n, 9, d); "
                     "EXCEPTION WHEN NO_DATA_FOUND THEN :r := 'none'; END;"),
        "none");
}

TEST_F(PlsqlPackagesTest, DbmsRandomValuesStayInTheirRangesAndASeedRepeatsThem)
{
    // Random output cannot be compared with a fixed value, so the cases check its shape. The
    // anchored patterns test length and alphabet together; an option letter that is not recognized
    // must fall back to upper case. The numeric cases return 'in' when the value lies within its
    // range and NULL otherwise, which fails the pattern.
    const struct
    {
        const char* expression;
        const char* pattern;
    } cases[] = {
        { "DBMS_RANDOM.STRING('U', 12)", "^[A-Z]{12}$" },
        { "DBMS_RANDOM.STRING('l', 12)", "^[a-z]{12}$" },
        { "DBMS_RANDOM.STRING('A', 12)", "^[A-Za-z]{12}$" },
        { "DBMS_RANDOM.STRING('x', 12)", "^[A-Z0-9]{12}$" },
        { "DBMS_RANDOM.STRING('p', 12)", "^[ -~]{12}$" },
        { "DBMS_RANDOM.STRING('?', 3)", "^[A-Z]{3}$" },
        { "CASE WHEN DBMS_RANDOM.VALUE >= 0 AND DBMS_RANDOM.VALUE < 1 THEN 'in' END", "^in$" },
        { "CASE WHEN DBMS_RANDOM.VALUE(5, 6) BETWEEN 5 AND 6 THEN 'in' END", "^in$" },
        { "CASE WHEN DBMS_RANDOM.RANDOM BETWEEN -2147483648 AND 2147483647 THEN 'in' END", "^in$" },
        { "CASE WHEN ABS(DBMS_RANDOM.NORMAL) < 10 THEN 'in' END", "^in$" },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.pattern))
                        .match(result(QStringLiteral("BEGIN :r := %1; END;").arg(QString::fromUtf8(c.expression))))
                        .hasMatch())
            << c.expression;
    // Draws a number and then a string after seeding, so the comparison covers both generators.
    // The seed is pasted in as PL/SQL source, which is why the text seed below brings its own
    // quotes.
    const QString seeded = "DECLARE a NUMBER; b VARCHAR2(20); BEGIN DBMS_RANDOM.SEED(%1); a := DBMS_RANDOM.VALUE; "
                           "b := DBMS_RANDOM.STRING('X', 8); :r := a || '/' || b; END;";
    EXPECT_EQ(result(seeded.arg(42)), result(seeded.arg(42)));
    EXPECT_EQ(result(seeded.arg("'text'")), result(seeded.arg("'text'")));
    // Without this check, a generator that ignored its seed and repeated a fixed sequence would
    // pass the two lines above.
    EXPECT_NE(result(seeded.arg(42)), result(seeded.arg(43)));
}

TEST_F(PlsqlPackagesTest, DbmsApplicationInfoShowsInVSession)
{
    auto system = logon("KLADMIN", "kladmin");
    // Rows are picked by user name alone, so the text describes this test's session as long as
    // SCOTT is logged on just once.
    const QString mine = "SELECT module || '|' || action || '|' || client_info FROM v$session WHERE username = 'SCOTT'";
    exec(*scott,
        "BEGIN DBMS_APPLICATION_INFO.SET_MODULE('payroll', 'monthly run'); "
        "DBMS_APPLICATION_INFO.SET_CLIENT_INFO('desk 7'); END;");
    EXPECT_EQ(value(*system, mine), "payroll|monthly run|desk 7");
    // Setting the action alone must leave the module and the client info as they were, which the
    // next line checks.
    exec(*scott, "BEGIN DBMS_APPLICATION_INFO.SET_ACTION('closing'); END;");
    EXPECT_EQ(value(*system, mine), "payroll|closing|desk 7");
    EXPECT_EQ(result("DECLARE m VARCHAR2(48); a VARCHAR2(32); c VARCHAR2(64); BEGIN "
                     "DBMS_APPLICATION_INFO.READ_MODULE(m, a); DBMS_APPLICATION_INFO.READ_CLIENT_INFO(c); "
                     ":r := m || '/' || a || '/' || c; END;"),
        "payroll/closing/desk 7");
    // Oracle cuts a module name to 48 bytes, an action to 32.
    exec(*scott, "BEGIN DBMS_APPLICATION_INFO.SET_MODULE(RPAD('m', 60, 'm'), RPAD('a', 40, 'a')); END;");
    EXPECT_EQ(value(*system, "SELECT LENGTH(module) || ',' || LENGTH(action) FROM v$session WHERE username = 'SCOTT'"),
        "48,32");
}

TEST_F(PlsqlPackagesTest, DbmsSessionSetNlsChangesOneParameterOfTheSession)
{
    // SET_NLS expects the value with its own quotes, as it would stand in ALTER SESSION. Inside a
    // PL/SQL literal each of those is doubled, hence three quotes at either end.
    exec(*scott, "BEGIN DBMS_SESSION.SET_NLS('nls_date_format', '''DD.MM.YYYY'''); END;");
    EXPECT_EQ(value(*scott, "SELECT TO_CHAR(DATE '2024-03-05') FROM DUAL"), "05.03.2024");
    EXPECT_EQ(
        value(*scott, "SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_DATE_FORMAT'"), "DD.MM.YYYY");
    // Only an NLS parameter and one value reach ALTER SESSION.
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_SESSION.SET_NLS('SQL_TRACE', 'TRUE'); END;"); }), 2248);
    // Here the value closes its quote early and goes on with a second setting. The call must be
    // refused as a whole with ORA-00922.
    EXPECT_EQ(oraCode([&] {
        exec(*scott, "BEGIN DBMS_SESSION.SET_NLS('NLS_DATE_FORMAT', '''YYYY'' NLS_LANGUAGE = GERMAN'); END;");
    }),
        922);
    // The format set at the start still applies, so the refused calls changed nothing.
    EXPECT_EQ(value(*scott, "SELECT TO_CHAR(DATE '2024-03-05') FROM DUAL"), "05.03.2024");
}

TEST_F(PlsqlPackagesTest, DbmsUtilityDbVersionGivesTheReleaseAndCompatibility)
{
    // DB_VERSION returns its two values through OUT parameters; joining them lets one comparison
    // cover both.
    EXPECT_EQ(result("DECLARE v VARCHAR2(30); c VARCHAR2(30); BEGIN DBMS_UTILITY.DB_VERSION(v, c); "
                     ":r := v || '/' || c; END;"),
        "19.0.0.0.0/19.0.0");
}

TEST_F(PlsqlPackagesTest, DbmsSystemSwitchesSqlTraceOfAnotherSession)
{
    auto sysdba = logon("KLADMIN", "kladmin", { "AuthMode=SysDBA" });
    // value(0) yields an empty list when no row was found, so the size check below stops the test
    // before session[0] and session[1] are used.
    const QStringList session = rows(*sysdba, "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'SCOTT'").value(0);
    ASSERT_EQ(session.size(), 2);
    const QString trace = "SELECT SQL_TRACE FROM V$SESSION WHERE USERNAME = 'SCOTT'";
    EXPECT_EQ(value(*sysdba, trace), "DISABLED");
    // The session list's statement binds the SID and serial number as text, the SID with leading blanks.
    const QString block = "BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, %1); END;";
    exec(*sysdba, block.arg("TRUE"), { "  " + session[0], session[1] });
    EXPECT_EQ(value(*sysdba, trace), "ENABLED");
    // The same call without the padding, so the SID is accepted as text in either form.
    exec(*sysdba, block.arg("FALSE"), { session[0], session[1] });
    EXPECT_EQ(value(*sysdba, trace), "DISABLED");

    // The SID is right but the serial number is not, and the pair has to match. Just the first
    // line of the error is compared, which leaves out any lines that follow it.
    EXPECT_EQ(errorText([&] {
        exec(*sysdba, block.arg("TRUE"), { session[0], "999999" });
    }).section(u'\n', 0, 0),
        "ORA-00030: User session ID does not exist.");
    // SCOTT may not switch tracing, not even for his own session: the call ends with ORA-01031.
    EXPECT_EQ(oraCode([&] { exec(*scott, block.arg("TRUE"), { session[0], session[1] }); }), 1031);
}
