#include "workbench/runstatement.h"

#include "platform/db/param.h"
#include "platform/db/timestampvalue.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const TRunProgram kScottProcedure { "SCOTT", "RAISE_SALARY", "", "SCOTT" };

TRunNode arg(const QString& text, const QString& type, const QString& declared, int direction = rdIn,
    const QString& value = {}, int parent = -1)
{
    return { text, direction, type, value, declared, parent };
}

struct StatementCase
{
    const char* title;
    TRunTree tree;
    TRunProgram program;
    bool debug;
    QStringList lines;
    bool query = false;
};

class RunStatementText : public testing::TestWithParam<StatementCase>
{
};

TEST_P(RunStatementText, IsWrittenForTheArgumentTree)
{
    const StatementCase& c = GetParam();
    const TRunStatement statement = BuildRunStatement(c.tree, c.program, c.debug);
    EXPECT_EQ(statement.Lines, c.lines) << c.title;
    EXPECT_EQ(statement.IsQuery, c.query) << c.title;
}

INSTANTIATE_TEST_SUITE_P(RunStatement, RunStatementText,
    testing::Values(StatementCase { "a procedure without arguments", {}, kScottProcedure, false,
                        { "BEGIN", "  RAISE_SALARY;", "END;" } },
        StatementCase { "the debug tail stands between the call and END", {}, kScottProcedure, true,
            { "BEGIN", "  RAISE_SALARY;", "  DBMS_DEBUG.DEBUG_OFF;", "  EXCEPTION", "    WHEN OTHERS THEN",
                "      :KL_DEBUG_ERROR := SQLERRM;", "      DBMS_DEBUG.DEBUG_OFF;", "END;" } },
        StatementCase { "a function without arguments and a scalar result",
            { arg("RESULT", "NUMBER", "NUMBER", rdResult) }, { "SCOTT", "F", "", "SCOTT" }, false,
            { "BEGIN", "  :0 := F;", "END;" } },
        StatementCase { "an IN number and an OUT string",
            { arg("P_A", "NUMBER", "NUMBER"), arg("P_B", "VARCHAR2", "VARCHAR2", rdOut) }, kScottProcedure, false,
            { "BEGIN", "  RAISE_SALARY", "  (", "    :0,", "    :1", "  );", "END;" } },
        StatementCase { "a BOOLEAN typed 1 goes through its local and four read-back lines",
            { arg("P_FLAG", "PL/SQL BOOLEAN", "PL/SQL BOOLEAN", rdIn, "1") }, kScottProcedure, false,
            { "DECLARE", "  P0 BOOLEAN := TRUE;", "BEGIN", "  RAISE_SALARY", "  (", "    P0", "  );",
                "  IF P0 IS NULL THEN :0 := NULL;", "  ELSIF P0 THEN :0 := 1;", "  ELSIF NOT P0 THEN :0 := 0;",
                "  END IF;", "END;" } },
        StatementCase { "a record without a type name gets its own record type",
            { arg("P_EMP", "PL/SQL RECORD", "", rdInOut), arg("EMPNO", "NUMBER", "NUMBER(4)", rdInOut, "7369", 0),
                arg("ENAME", "VARCHAR2", "VARCHAR2(10)", rdInOut, "", 0) },
            kScottProcedure, false,
            { "DECLARE", "  TYPE T0 IS RECORD (", "    EMPNO NUMBER(4),", "    ENAME VARCHAR2(10)", "  );", "  P0 T0;",
                "BEGIN", "  P0.EMPNO := :1;", "  RAISE_SALARY", "  (", "    P0", "  );", "  :1 := P0.EMPNO;",
                "  :2 := P0.ENAME;", "END;" } },
        StatementCase { "VARRAY elements are created by the upper bound and take their values through binds",
            { arg("P_LIST", "VARRAY", "NUM_LIST"), arg("1", "NUMBER", "", rdIn, "", 0),
                arg("2", "NUMBER", "", rdIn, "5", 0), arg("3", "DATE", "", rdIn, "sysdate", 0),
                arg("4", "VARCHAR2", "", rdIn, "O'Hara", 0) },
            kScottProcedure, false,
            { "DECLARE", "  A0 NUM_LIST := NUM_LIST(", "    0,", "    0,", "    null,", "    null", "  );", "BEGIN",
                "  A0(1) := NULL;", "  A0(2) := :2;", "  A0(3) := SYSDATE;", "  A0(4) := :4;", "  RAISE_SALARY", "  (",
                "    A0", "  );", "END;" } },
        StatementCase { "a PL/SQL table of records is filled and read back at index 1",
            { arg("P_TAB", "PL/SQL TABLE", "EMP_PKG.EMP_TAB", rdInOut),
                arg("", "PL/SQL RECORD", "EMP_PKG.EMP_REC", rdInOut, "", 0),
                arg("SAL", "NUMBER", "NUMBER(7,2)", rdInOut, "100", 1) },
            kScottProcedure, false,
            { "DECLARE", "  P0 EMP_PKG.EMP_TAB;", "BEGIN", "  P0(1).SAL := :2;", "  RAISE_SALARY", "  (", "    P0",
                "  );", "  :2 := P0(1).SAL;", "END;" } },
        StatementCase { "a function of a nested-table type with IN scalars is a query",
            { arg("RESULT", "TABLE", "EMP_LIST", rdResult), arg("P_DEPTNO", "NUMBER", "NUMBER") },
            { "SALES", "EMPS", "", "SCOTT" }, true, { "SELECT * ", "  FROM TABLE(SALES.EMPS(:1))" }, true },
        StatementCase { "an OUT argument makes the nested-table function a block",
            { arg("RESULT", "TABLE", "EMP_LIST", rdResult), arg("P_COUNT", "NUMBER", "NUMBER", rdOut) },
            { "SCOTT", "EMPS", "", "SCOTT" }, false,
            { "DECLARE", "  P0 EMP_LIST;", "BEGIN", "  P0 := EMPS", "  (", "    :1", "  );", "END;" } },
        StatementCase { "an object argument is built from its attribute binds and read back by attribute",
            { arg("P_ADDR", "SALES.ADDRESS_T", "OBJECT", rdInOut),
                arg("PREFECTURE", "VARCHAR2(10)", "", rdInOut, "東京", 0),
                arg("CITY", "VARCHAR2(40)", "", rdInOut, "", 0) },
            { "SALES", "ORDER_PKG", "SHIP", "SCOTT" }, false,
            { "DECLARE", "  A0 SALES.ADDRESS_T;", "BEGIN", "  A0 := SALES.ADDRESS_T(:1, :2);", "  SALES.ORDER_PKG.SHIP",
                "  (", "    A0", "  );", "  :1 := A0.PREFECTURE;", "  :2 := A0.CITY;", "END;" } },
        StatementCase { "an object argument of a nested-table function's query",
            { arg("RESULT", "TABLE", "ADDR_LIST", rdResult), arg("P_ADDR", "SALES.ADDRESS_T", "OBJECT"),
                arg("PREFECTURE", "VARCHAR2(10)", "", rdIn, "", 1), arg("CITY", "VARCHAR2(40)", "", rdIn, "", 1) },
            { "SALES", "NEAR", "", "SALES" }, false, { "SELECT * ", "  FROM TABLE(NEAR(SALES.ADDRESS_T(:2, :3)))" },
            true },
        StatementCase { "another user's schema and lower-case names are quoted",
            { arg("RESULT", "NUMBER", "NUMBER", rdResult) }, { "Sales", "my_pkg", "Total", "SCOTT" }, false,
            { "BEGIN", "  :0 := \"Sales\".\"my_pkg\".\"Total\";", "END;" } }),
    [](const testing::TestParamInfo<StatementCase>& info) { return "Case" + std::to_string(info.index); });

TEST(RunStatementPaths, VariableAndDisplayPaths)
{
    const TRunTree tree { arg("P_X", "NUMBER", "NUMBER"), arg("P_EMP", "PL/SQL RECORD", "R"),
        arg("SAL", "NUMBER", "NUMBER", rdIn, "", 1), arg("P_LIST", "VARRAY", "L"), arg("2", "NUMBER", "", rdIn, "", 3),
        arg("P_TAB", "PL/SQL TABLE", "T"), arg("", "PL/SQL RECORD", "R", rdIn, "", 5),
        arg("SAL", "NUMBER", "NUMBER", rdIn, "", 6) };
    const QStringList vars { "0", "1", "1.SAL", "3", "3(2)", "5", "5(i)", "5(i).SAL" };
    const QStringList shown { "P_X", "P_EMP", "P_EMP.SAL", "P_LIST", "P_LIST.2", "P_TAB", "P_TAB(i)", "P_TAB(i).SAL" };
    for (int i = 0; i < int(tree.size()); ++i) {
        EXPECT_EQ(ParamVarPath(tree, i), vars[i]) << i;
        EXPECT_EQ(ParamDisplayPath(tree, i), shown[i]) << i;
    }
}

TEST(RunStatementBinds, TakeTheTypesDirectionsAndTypedValues)
{
    const TRunTree tree { arg("RESULT", "NUMBER", "NUMBER", rdResult), arg("P_A", "NUMBER", "NUMBER", rdIn, "12.5"),
        arg("P_B", "VARCHAR2", "VARCHAR2(10)", rdOut), arg("P_C", "DATE", "DATE", rdInOut, "2024/03/01 10:20:30"),
        arg("P_D", "PL/SQL BOOLEAN", "PL/SQL BOOLEAN", rdIn, "TRUE"), arg("P_E", "NUMBER", "NUMBER", rdIn, "abc"),
        arg("P_LIST", "VARRAY", "L"), arg("1", "VARCHAR2", "", rdIn, "O'Hara", 6),
        arg("P_ROWS", "REF CURSOR", "REF CURSOR", rdOut),
        arg("P_F", "NUMBER", "NUMBER", rdIn, " 12345678901234567890123456789012345678 "),
        arg("P_G", "NUMBER", "NUMBER", rdIn, "1234567890123456.1234"),
        arg("P_H", "TIMESTAMP", "TIMESTAMP(9)", rdIn, "2024/03/01 10:20:30.123456789"),
        arg("P_I", "TIMESTAMP WITH TIME ZONE", "TIMESTAMP(6) WITH TIME ZONE", rdIn, "2024/03/01 10:20:30.5 +09:00") };
    const TRunStatement statement = BuildRunStatement(tree, kScottProcedure, false);
    platform::db::ParamList params;
    params.rebuild({ "0", "1", "2", "3", "5", "7", "8", "9", "10", "11", "12" });
    BindRunParams(tree, params);
    using platform::db::FieldType;
    using platform::db::ParamDirection;
    const std::vector<std::pair<QString, ParamDirection>> directions { { "0", ParamDirection::Output },
        { "1", ParamDirection::InputOutput }, { "2", ParamDirection::Output }, { "3", ParamDirection::InputOutput },
        { "8", ParamDirection::Output } };
    for (const auto& [name, direction] : directions)
        EXPECT_EQ(params.byName(name).direction(), direction) << name.toStdString();
    EXPECT_EQ(params.byName("8").dataType(), FieldType::Cursor);
    EXPECT_EQ(params.byName("0").dataType(), FieldType::Number);
    EXPECT_TRUE(params.byName("0").isNull());
    EXPECT_EQ(params.byName("1").value(), QVariant(12.5));
    // numbers keep every digit typed
    EXPECT_EQ(params.byName("9").value(), QVariant("12345678901234567890123456789012345678"));
    EXPECT_EQ(params.byName("10").value(), QVariant("1234567890123456.1234"));
    EXPECT_EQ(params.byName("10").dataType(), FieldType::Number);
    EXPECT_EQ(params.byName("2").value().toString(), "");
    EXPECT_EQ(params.byName("3").value().toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    // timestamps keep every digit of their fraction and their zone
    EXPECT_EQ(params.byName("11").dataType(), FieldType::Timestamp);
    EXPECT_EQ(platform::db::timestampModelText(*platform::db::timestampOf(params.byName("11").value()), true),
        "2024-03-01 10:20:30.123456789");
    EXPECT_EQ(platform::db::timestampModelText(*platform::db::timestampOf(params.byName("12").value()), true),
        "2024-03-01 10:20:30.500000000 +09:00");
    EXPECT_TRUE(params.byName("5").isNull());
    EXPECT_EQ(params.byName("5").dataType(), FieldType::Number);
    EXPECT_EQ(params.byName("7").value().toString(), "O'Hara");
    EXPECT_TRUE(statement.Lines.contains("  A6(1) := :7;"));

    TRunTree badDate { arg("P_C", "DATE", "DATE", rdIn, "31st of Nowhere") };
    platform::db::ParamList dateParams;
    dateParams.rebuild({ "0" });
    EXPECT_THROW(BindRunParams(badDate, dateParams), std::runtime_error);
}

} // namespace
