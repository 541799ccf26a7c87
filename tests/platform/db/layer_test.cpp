#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/fieldtype.h"
#include "platform/db/paramscanner.h"
#include "platform/db/query.h"
#include "platform/db/recorder.h"
#include "platform/db/statementkind.h"

#include <gtest/gtest.h>

using namespace platform::db;

TEST(ParamScanner, NamesRunOverFullWidthDigitsAndAreUpperCased)
{
    EXPECT_EQ(scanParamNames(QStringLiteral("SELECT * FROM T WHERE A = :金額１ AND B=:code_2#")),
        QStringList({ QStringLiteral("金額１"), QStringLiteral("CODE_2#") }));
    EXPECT_EQ(scanParamNames(QStringLiteral("SELECT :ＣＯＤＥ１+1 FROM DUAL")),
        QStringList({ QStringLiteral("ＣＯＤＥ１") }));
}

TEST(ParamScanner, SkipsLiteralsQuotedNamesCommentsAndAssignments)
{
    const QString sql = QStringLiteral("SELECT TO_CHAR(D, 'HH24:MI'), \":X\", q'[:Y']' -- :Z\n"
                                       "/* :W */ FROM T WHERE A = :A AND B = :a AND C := 1 AND D = :1");
    EXPECT_EQ(scanParamNames(sql), QStringList({ "A", "1" }));
    const auto markers = scanParamMarkers(sql);
    ASSERT_EQ(markers.size(), 3);
    EXPECT_EQ(sql.mid(markers[1].position, markers[1].length), QStringLiteral(":a"));
}

TEST(StatementKinds, ClassifiedByLeadingWords)
{
    const QList<QPair<QString, StatementKind>> cases = {
        { "  -- note\n/* c */ (SELECT 1 FROM DUAL)", StatementKind::Query },
        { "with x as (select 1 from dual) select * from x", StatementKind::Query },
        { "update t set a = 1", StatementKind::Dml },
        { "MERGE INTO t USING s ON (1=1)", StatementKind::Dml },
        { "create table t (a number)", StatementKind::Ddl },
        { "ALTER TABLE t ADD b DATE", StatementKind::Ddl },
        { "grant select on t to u", StatementKind::Ddl },
        { "alter session set nls_date_format = 'YYYY'", StatementKind::Session },
        { "set role all", StatementKind::Session },
        { "begin null; end;", StatementKind::PlSqlBlock },
        { "DECLARE x NUMBER; BEGIN NULL; END;", StatementKind::PlSqlBlock },
        { "commit", StatementKind::Transaction },
        { "set transaction read only", StatementKind::Transaction },
        { "", StatementKind::Unknown },
        { "frobnicate", StatementKind::Unknown },
    };
    for (const auto& [sql, kind] : cases)
        EXPECT_EQ(classifyStatement(sql), kind) << sql.toStdString();
}

TEST(StatementReaders, HugeNestingAndOperatorChainsReadLikeSmallOnes)
{
    constexpr int kDepth = 100000;
    const QString nested = QString(kDepth, u'(') + "SELECT :A FROM DUAL" + QString(kDepth, u')');
    EXPECT_EQ(classifyStatement(nested), StatementKind::Query);
    EXPECT_EQ(scanParamNames(nested), QStringList({ "A" }));

    const QString chained = "UPDATE T SET A = :A" + QStringLiteral("||:B").repeated(kDepth) + " WHERE C = ':D'";
    EXPECT_EQ(classifyStatement(chained), StatementKind::Dml);
    EXPECT_EQ(scanParamNames(chained), QStringList({ "A", "B" }));
    EXPECT_EQ(scanParamMarkers(chained).size(), kDepth + 1);

    // an unterminated quote or comment hides the rest of the text
    EXPECT_TRUE(scanParamNames("SELECT '" + QStringLiteral(":X ").repeated(kDepth)).isEmpty());
    EXPECT_TRUE(scanParamNames("SELECT /*" + QStringLiteral(":X ").repeated(kDepth)).isEmpty());
}

TEST(ConnectionParamsTest, LaterLinesWinAndPasswordIsMasked)
{
    ConnectionParams params({ "User_Name=scott", "Password=tiger", "Database=KLDEMO", "AuthMode=Normal",
        "authmode=SysDBA", "OSAuthent=No" });
    EXPECT_EQ(params.userName(), "scott");
    EXPECT_EQ(params.authMode(), AuthMode::SysDba);
    EXPECT_FALSE(params.osAuthent());
    params.setValue("OSAuthent", "Yes");
    EXPECT_TRUE(params.osAuthent());
    EXPECT_FALSE(params.maskedLines().join('\n').contains("tiger"));
    EXPECT_TRUE(params.maskedLines().contains("Password=*****"));
}

TEST(Errors, MessageCarriesTheOraNumber)
{
    const DatabaseError error(942, "table or view does not exist");
    EXPECT_EQ(error.code(), 942);
    EXPECT_EQ(error.message(), "ORA-00942: table or view does not exist");
    EXPECT_STREQ(error.what(), "ORA-00942: table or view does not exist");
}

TEST(Recorder, PasswordsInStatementsAreMasked)
{
    EXPECT_EQ(maskPasswords("CREATE USER A IDENTIFIED BY secret DEFAULT TABLESPACE USERS"),
        "CREATE USER A IDENTIFIED BY ***** DEFAULT TABLESPACE USERS");
    EXPECT_EQ(maskPasswords("alter user a identified by \"p w\""), "alter user a identified by *****");
    EXPECT_EQ(maskPasswords("ALTER USER A IDENTIFIED BY new1 REPLACE \"old 1\" ACCOUNT UNLOCK"),
        "ALTER USER A IDENTIFIED BY ***** REPLACE ***** ACCOUNT UNLOCK");
    EXPECT_EQ(maskPasswords("alter user a identified by n replace o; create user b identified by p"),
        "alter user a identified by ***** replace ***** create user b identified by *****");
}

TEST(ColumnSize, CharacterColumnsReportCharactersOnlyWhileTheSwitchIsOn)
{
    ColumnInfo text { "NAME", FieldType::String, "VARCHAR2", 80, 20 };
    ColumnInfo number { "N", FieldType::Number, "NUMBER", 22, 0 };
    EXPECT_EQ(reportedSize(text), 80);
    setColumnSizeInChars(true);
    EXPECT_EQ(reportedSize(text), 20);
    EXPECT_EQ(reportedSize(number), 22);
    setColumnSizeInChars(false);
}

TEST(Backends, ANonEmbeddedServiceNeedsAnOracleClient)
{
    Connection connection({ "User_Name=scott", "Password=tiger", "Database=PRODDB" });
    try {
        connection.open();
        FAIL() << "opened without a client";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("Oracle クライアント"));
        EXPECT_TRUE(e.message().contains("PRODDB"));
    }
    EXPECT_FALSE(connection.isOpen());
    Query query(&connection);
    query.setSql("SELECT 1 FROM DUAL");
    EXPECT_THROW(query.open(), DatabaseError);
}
