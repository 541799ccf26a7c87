#include "shell/settings/klcompanionoptions.h"
#include "sqleditor/sqlformatter.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

const char* const kSample = "select a, b from t where x = 1 and y = 2 order by a";

QStringList FormattedLines(const QString& text, const TSQLFormatOption& option = {})
{
    return FormatSQL(text, option).split("\r\n");
}

TSQLFormatOption With(int TSQLFormatOption::*field, int value)
{
    TSQLFormatOption option;
    option.*field = value;
    return option;
}

struct LayoutCase
{
    const char* name;
    const char* text;
    TSQLFormatOption option;
    QStringList lines;
};

class Layouts : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(Layouts, FormatToLines)
{
    EXPECT_EQ(FormattedLines(QString::fromUtf8(GetParam().text), GetParam().option), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Formatter, Layouts,
    ::testing::Values(LayoutCase { "Defaults", kSample, {},
                          { "SELECT A", "      ,B", "  FROM T", " WHERE X = 1", "   AND Y = 2", " ORDER BY A" } },
        LayoutCase { "TrailingCommas", kSample, With(&TSQLFormatOption::CommaPos, 1),
            { "SELECT A,", "       B", "  FROM T", " WHERE X = 1", "   AND Y = 2", " ORDER BY A" } },
        LayoutCase { "ItemsOnOneLine", kSample, With(&TSQLFormatOption::ItemReturn, 1),
            { "SELECT A, B", "  FROM T", " WHERE X = 1 AND Y = 2", " ORDER BY A" } },
        LayoutCase { "AndAtLineEnd", kSample, With(&TSQLFormatOption::AndPos, 1),
            { "SELECT A", "      ,B", "  FROM T", " WHERE X = 1 AND", "       Y = 2", " ORDER BY A" } },
        LayoutCase { "LeftAlignedKeywords", kSample, With(&TSQLFormatOption::ReservePos, 1),
            { "SELECT A", "      ,B", "FROM   T", "WHERE  X = 1", "AND    Y = 2", "ORDER BY A" } },
        LayoutCase { "LowerKeywords", kSample, With(&TSQLFormatOption::ReserveTrans, 1),
            { "select A", "      ,B", "  from T", " where X = 1", "   and Y = 2", " order by A" } },
        LayoutCase { "WordsAsWritten", "SELECT Ab, cD FROM Tab", With(&TSQLFormatOption::ItemTrans, 2),
            { "SELECT Ab", "      ,cD", "  FROM Tab" } },
        LayoutCase { "GroupByItems", "select a, b, count(*) from t group by a, b having count(*) > 1", {},
            { "SELECT A", "      ,B", "      ,COUNT(*)", "  FROM T", " GROUP BY A", "         ,B",
                "HAVING COUNT(*) > 1" } },
        LayoutCase { "Between", "select a from t where x between 1 and 2 and y in (1,2)", {},
            { "SELECT A", "  FROM T", " WHERE X BETWEEN 1 AND 2", "   AND Y IN(1 , 2)" } },
        LayoutCase { "CommasInsideParentheses", "select nvl(a, 0), decode(b, 1, 'x', 'y') from t", {},
            { "SELECT NVL(A, 0)", "      ,DECODE(B, 1, 'x', 'y')", "  FROM T" } },
        LayoutCase { "Joins", "select a from t1 x left outer join t2 y on x.id = y.id join t3 on t3.k = x.k", {},
            { "SELECT A", "  FROM T1 X", "  LEFT OUTER JOIN T2 Y ON X.ID = Y.ID", "  JOIN T3 ON T3.K = X.K" } },
        LayoutCase { "Insert", "insert into t (a, b) values (1, 'x')", {},
            { "INSERT INTO T", "       (A", "       ,B)", "VALUES (1", "       ,'x')" } },
        LayoutCase { "Update", "update t set a = 1, b = 'x' where c = 2", {},
            { "UPDATE T", "   SET A = 1", "      ,B = 'x'", " WHERE C = 2" } },
        LayoutCase { "Delete", "delete from t where c = 2;", {}, { "DELETE", "  FROM T", " WHERE C = 2;" } },
        LayoutCase { "QuotesAndCommentsKeepCaseAndSpacing",
            "select 'Mixed  Case' a, \"Quoted  Name\" /* Keep  This */ from t -- it's fine\nwhere x = 1", {},
            { "SELECT 'Mixed  Case' A", "      ,\"Quoted  Name\" /* Keep  This */", "  FROM T -- it's fine",
                " WHERE X = 1" } },
        LayoutCase { "CommentBeforeStatement", "-- it's a note\nselect a from t", {},
            { "-- it's a note", "SELECT A", "  FROM T" } },
        LayoutCase { "PlsqlBlock", "begin\nif a then\nb;\nend if;\nend;", {},
            { "BEGIN", "    IF A THEN", "        B;", "    END IF;", "END;" } },
        LayoutCase { "IfAfterNestedBlock", "begin\nbegin\nnull;\nend;\nif a then\nb;\nend if;\nc;\nend;", {},
            { "BEGIN", "    BEGIN", "        NULL;", "    END;", "    IF A THEN", "        B;", "    END IF;", "    C;",
                "END;" } },
        LayoutCase { "LoopsAfterWhile", "begin\nwhile x loop\nnull;\nend loop;\nloop\nexit;\nend loop;\nend;", {},
            { "BEGIN", "    WHILE X LOOP", "        NULL;", "    END LOOP;", "    LOOP", "        EXIT;",
                "    END LOOP;", "END;" } },
        LayoutCase { "Procedure",
            "create or replace procedure p is\nv number;\nbegin\nselect a into v from t where k = 1;\n"
            "exception\nwhen no_data_found then\nnull;\nwhen others then\nraise;\nend;\n/",
            {},
            { "CREATE OR REPLACE PROCEDURE P", "IS", "    V NUMBER;", "BEGIN", "    SELECT A INTO V", "      FROM T",
                "     WHERE K = 1;", "EXCEPTION", "    WHEN NO_DATA_FOUND THEN", "        NULL;",
                "    WHEN OTHERS THEN", "        RAISE;", "END;", "/" } },
        LayoutCase { "SubqueryOfCursorLoopReturnsToTheBlock",
            "begin\nfor r in (select a from t where x = 1) loop\nnull;\nend loop;\n"
            "insert into t (a) values (1) returning a into v;\nend;",
            {},
            { "BEGIN", "    FOR R IN (", "    SELECT A", "      FROM T", "     WHERE X = 1) LOOP", "        NULL;",
                "    END LOOP;", "    INSERT INTO T", "           (A)", "    VALUES (1) RETURNING A INTO V;",
                "END;" } },
        LayoutCase { "OrderWithoutByStaysAWord", "select a from t order siblings by a", {},
            { "SELECT A", "  FROM T ORDER SIBLINGS BY A" } },
        LayoutCase { "QuotedTextsWithPrefixStayWhole", "select q'[it's]' x, n'y' from dual", {},
            { "SELECT q'[it's]' X", "      ,n'y'", "  FROM DUAL" } },
        LayoutCase { "LeadingBlanksDropped", "\n\n   select 1 from dual", {}, { "SELECT 1", "  FROM DUAL" } },
        LayoutCase { "Empty", "", {}, { "" } }),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(Formatter, ProgramSettingsDecideTheLayout)
{
    const TklFormatOption saved = FormatOption;
    FormatOption = TklFormatOption { 2, 0, 1, 1, 0, 1, 1 };
    EXPECT_EQ(FormatSQL("SELECT A, B FROM T").split("\r\n"), (QStringList { "select a,", "       b", "from   t" }));
    EXPECT_EQ(FormatSQL("begin\nnull;\nend;").split("\r\n"), (QStringList { "begin", "  null;", "end;" }));
    FormatOption = saved;
}

} // namespace
