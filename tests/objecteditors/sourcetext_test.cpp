#include "objecteditors/sourcetext.h"

#include "shell/help/klhhelp.h"
#include "shell/settings/kloption.h"
#include "support/scopedoverride.h"

#include <gtest/gtest.h>

namespace {

struct HeadLineCase
{
    const char* title;
    int kind;
    QString name;
    QString prefix;
    QStringList stored;
    QStringList script;
};

class HeadLineRewrite : public testing::TestWithParam<HeadLineCase>
{
};

TEST_P(HeadLineRewrite, GivesTheEditorsScript)
{
    const HeadLineCase& c = GetParam();
    EXPECT_EQ(SourceScript(c.stored, c.kind, c.name, c.prefix), c.script) << c.title;
}

INSTANTIATE_TEST_SUITE_P(SourceScript, HeadLineRewrite,
    testing::Values(
        HeadLineCase { "a body keeps BODY before the prefix and loses the blanks before its name", 54, "PKG", "SCOTT.",
            { "package body   pkg is\n", "end;\n" }, { "CREATE OR REPLACE package BODY SCOTT.pkg is", "end;", "/" } },
        HeadLineCase { "without a prefix the head line stays as stored", 54, "PKG", "",
            { "package body   pkg is\n", "end;\n" }, { "CREATE OR REPLACE package body   pkg is", "end;", "/" } },
        HeadLineCase { "without a prefix a stored qualifier goes", 51, "FOO", "",
            { "PROCEDURE SCOTT.FOO IS\n", "BEGIN NULL; END;\n" },
            { "CREATE OR REPLACE PROCEDURE FOO IS", "BEGIN NULL; END;", "/" } },
        HeadLineCase { "without a prefix a body loses its quoted qualifier", 54, "PKG", "",
            { "PACKAGE BODY \"SCOTT\".\"PKG\" IS\n", "END;\n" },
            { "CREATE OR REPLACE PACKAGE BODY \"PKG\" IS", "END;", "/" } },
        HeadLineCase { "a procedure gets the prefix before its name", 51, "FOO", "SCOTT.",
            { "procedure foo(a number) is\n", "begin null; end;" },
            { "CREATE OR REPLACE procedure SCOTT.foo(a number) is", "begin null; end;", "/" } },
        HeadLineCase { "a stored qualifier is replaced by the prefix", 51, "FOO", "SALES.",
            { "PROCEDURE SCOTT.FOO IS\n", "BEGIN NULL; END;\n" },
            { "CREATE OR REPLACE PROCEDURE SALES.FOO IS", "BEGIN NULL; END;", "/" } },
        HeadLineCase { "a quoted name keeps its quote after the prefix", 53, "PKG", "SCOTT.",
            { "package \"PKG\" is\n", "end;\n" }, { "CREATE OR REPLACE package SCOTT.\"PKG\" is", "end;", "/" } },
        HeadLineCase { "a type body after a tab", 56, "ADDR_T", "\"Sales\".", { "TYPE\tBODY ADDR_T AS\n", "END;\n" },
            { "CREATE OR REPLACE TYPE\tBODY \"Sales\".ADDR_T AS", "END;", "/" } },
        HeadLineCase { "a head line without a blank before the name stays", 52, "F", "SCOTT.",
            { "function\n", "f return number is begin return 1; end;\n" },
            { "CREATE OR REPLACE function", "f return number is begin return 1; end;", "/" } },
        HeadLineCase { "only the final line feed goes, and a line without one stays whole", 51, "P", "SCOTT.",
            { "procedure p is\n\n", "begin null; end;" },
            { "CREATE OR REPLACE procedure SCOTT.p is\n", "begin null; end;", "/" } },
        HeadLineCase { "a Java source keeps its text and gets its own head line", 48, "Hello", "SCOTT.",
            { "public class Hello {\n", "}\n" },
            { "CREATE OR REPLACE JAVA SOURCE NAMED SCOTT.\"Hello\" AS", "public class Hello {", "}", "/" } }),
    [](const testing::TestParamInfo<HeadLineCase>& info) { return "Case" + std::to_string(info.index); });

TEST(SourceTemplate, IsWrittenWithWhatTheFieldsHold)
{
    EXPECT_EQ(SourceTemplate(51, "SCOTT", ""),
        QStringList({ "CREATE PROCEDURE SCOTT. /* (引数, 引数...) */", "IS", "BEGIN", "  NULL;", "END ;" }));
    EXPECT_EQ(
        SourceTemplate(54, "SCOTT", "Pkg"), QStringList({ "CREATE PACKAGE BODY SCOTT.\"Pkg\"", "IS", "END \"Pkg\";" }));
    EXPECT_EQ(SourceTemplate(56, "SCOTT", "T"), QStringList({ "CREATE TYPE BODY SCOTT.T AS", "END;" }));
    EXPECT_EQ(SourceTemplate(52, "SCOTT", "F").value(1), "RETURN -- 戻り値のデータ型");
    EXPECT_EQ(SourceTemplate(55, "SCOTT", "T").size(), 11);
    EXPECT_EQ(SourceTemplate(48, "SCOTT", "J").first(), "CREATE JAVA SOURCE NAMED SCOTT.J");
}

TEST(SourceRename, ChangesTheHeadAndTheClosingNameOnly)
{
    QStringList lines = SourceTemplate(51, "SCOTT", "FOO");
    lines.insert(3, "  FOO_COUNT := 0; -- FOO");
    EXPECT_TRUE(RenameSourceName(lines, 51, "FOO", "BAR"));
    EXPECT_EQ(lines,
        QStringList({ "CREATE PROCEDURE SCOTT.BAR /* (引数, 引数...) */", "IS", "BEGIN", "  FOO_COUNT := 0; -- FOO",
            "  NULL;", "END BAR;" }));

    EXPECT_TRUE(RenameSourceSchema(lines, "SCOTT", "Sales"));
    EXPECT_EQ(lines.first(), "CREATE PROCEDURE \"Sales\".BAR /* (引数, 引数...) */");
    EXPECT_FALSE(RenameSourceSchema(lines, "SCOTT", "KLADMIN"));
}

TEST(SourceRename, NamesTheUnitWrittenBeforeItHadAName)
{
    QStringList lines = SourceTemplate(51, "SCOTT", "");
    EXPECT_TRUE(RenameSourceName(lines, 51, "", "FOO"));
    EXPECT_EQ(lines.first(), "CREATE PROCEDURE SCOTT.FOO /* (引数, 引数...) */");
    EXPECT_EQ(lines.last(), "END ;");
}

TEST(SourceRename, StopsAtTheLastEndAndLeavesTypesClosingLineAlone)
{
    QStringList package { "CREATE PACKAGE SCOTT.P", "IS", "  PROCEDURE P;", "END;", "-- P" };
    EXPECT_TRUE(RenameSourceName(package, 53, "P", "Q"));
    EXPECT_EQ(package, QStringList({ "CREATE PACKAGE SCOTT.Q", "IS", "  PROCEDURE P;", "END;", "-- Q" }));

    QStringList type { "CREATE TYPE BODY SCOTT.T AS", "END T;" };
    EXPECT_TRUE(RenameSourceName(type, 56, "T", "U"));
    EXPECT_EQ(type, QStringList({ "CREATE TYPE BODY SCOTT.U AS", "END T;" }));

    QStringList other { "BEGIN NULL; END;" };
    EXPECT_FALSE(RenameSourceName(other, 51, "X", "Y"));
}

TEST(ErrorList, ItemsAndThePlacesTheyJumpTo)
{
    EXPECT_EQ(ErrorItemText(5, 3, "PLS-00201: identifier 'X' must be declared"),
        "5,3:PLS-00201: identifier 'X' must be declared");
    EXPECT_FALSE(IsListedError("PL/SQL: Statement ignored"));
    EXPECT_TRUE(IsListedError("PL/SQL: Statement ignored."));

    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(QString(10, u'x'));
    EXPECT_EQ(ErrorPlaceOf("500,7:PLS-00103: ...", twenty), (TErrorPlace { 19, 0 }));
    EXPECT_EQ(ErrorPlaceOf("3,80:PLS-00103: ...", twenty), (TErrorPlace { 2, 10 }));
    EXPECT_EQ(ErrorPlaceOf(" 4 , 2 :text, with a comma", twenty), (TErrorPlace { 3, 1 }));
    EXPECT_EQ(ErrorPlaceOf("x,y:no numbers", twenty), (TErrorPlace { 0, 0 }));
    EXPECT_EQ(ErrorPlaceOf("1,1:first", {}), (TErrorPlace { 0, 0 }));
}

TEST(CreatedUnits, EveryStoredUnitOfTheTextWithTheRowItsStatementStartsOn)
{
    const QStringList text { "-- the order package", "CREATE OR REPLACE PACKAGE SALES.ORDER_PKG IS", "END;", "/", "",
        "/* its body */ create or replace package body \"Mixed\" . order_pkg is", "END;", " / ",
        "CREATE OR REPLACE TYPE \"Point\" AS OBJECT (X NUMBER)", "/", "CREATE TYPE BODY POINT_T AS", "END;", "/",
        "CREATE TABLE T (X NUMBER)", "/", "GRANT EXECUTE ON ORDER_PKG TO SCOTT", "/",
        "CREATE OR REPLACE EDITIONABLE FUNCTION F RETURN NUMBER IS BEGIN RETURN 1; END;" };
    EXPECT_EQ(CreatedUnits(text, "SCOTT"),
        (QList<TCreatedUnit> { { "SALES", "ORDER_PKG", "PACKAGE", 1 }, { "Mixed", "ORDER_PKG", "PACKAGE BODY", 5 },
            { "SCOTT", "Point", "TYPE", 8 }, { "SCOTT", "POINT_T", "TYPE BODY", 10 },
            { "SCOTT", "F", "FUNCTION", 17 } }));
    EXPECT_TRUE(CreatedUnits({ "SELECT 1 FROM DUAL", "/" }, "SCOTT").isEmpty());
}

TEST(SourceName, QuotesByTheLowerCaseOption)
{
    testsupport::ScopedOverride lower(GlobalOption.UseLowerName, true);
    EXPECT_EQ(SourceName("FOO"), "\"FOO\"");
    EXPECT_EQ(SourceName(""), "");
}

} // namespace

TEST(SourceKinds, EachKindsEditorHasAHelpPage)
{
    for (const int code : SourceKindCodes()) {
        const int context = SourceKindOf(code)->HelpContext;
        EXPECT_TRUE(HasHelpPage(context)) << code << " " << context;
    }
}
