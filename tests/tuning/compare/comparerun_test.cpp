/*
 * Checks, with no database involved, the two steps a schema comparison rests on: taking a schema's
 * prefix out of a script, and pairing two object lists into result rows. The pairing test hands
 * TCompareRun literal entries, a callback that looks up a script by side and name, and a sink that
 * turns rows into strings. The runs share that list of strings, so it is cleared before it is
 * filled again.
 */
#include "tuning/compare/comparerun.h"
#include "tuning/compare/schemaname.h"

#include <QHash>

#include <gtest/gtest.h>

TEST(SchemaName, OnlyAQualifyingPrefixOutsideLiteralsAndCommentsGoes)
{
    struct Case
    {
        QString schema;
        QString script;
        QString result;
    };
    // Besides prefixes that go, plain or quoted and in either letter case, the cases hold
    // look-alikes that stay: HR inside CHROME, HR_ID or XHR, the middle part of A.HR.B, the quoted
    // name "HR.T" and a bare HR without a dot. An empty schema changes nothing.
    const Case cases[] = {
        { "SCOTT", "CREATE TABLE SCOTT.EMP (ID NUMBER)", "CREATE TABLE EMP (ID NUMBER)" },
        { "SCOTT", "CREATE VIEW \"SCOTT\".\"V\" AS SELECT * FROM scott.EMP", "CREATE VIEW \"V\" AS SELECT * FROM EMP" },
        { "HR", "CREATE TABLE HR.T (CHROME NUMBER, HR_ID NUMBER)", "CREATE TABLE T (CHROME NUMBER, HR_ID NUMBER)" },
        { "HR", "SELECT 'HR.X' FROM DUAL -- HR.Y\n/* HR.Z */ WHERE A.HR.B = 1",
            "SELECT 'HR.X' FROM DUAL -- HR.Y\n/* HR.Z */ WHERE A.HR.B = 1" },
        { "HR", "SELECT \"HR.T\".C, XHR.T FROM HR", "SELECT \"HR.T\".C, XHR.T FROM HR" },
        { "", "SCOTT.EMP", "SCOTT.EMP" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveSchemaName(c.schema, c.script), c.result) << c.script.toStdString();
}

TEST(CompareRun, PairsByKindAndNameAndReportsWhatOneSideLacks)
{
    const QList<TCompEntry> side1 = { { "SCOTT", "EMP", "TABLE" }, { "SCOTT", "DEPT", "TABLE" },
        { "SCOTT", "K", "JAVA CLASS" }, { "SCOTT", "ONLY_A", "VIEW" }, { "SCOTT", "EMP", "INDEX" } };
    const QList<TCompEntry> side2 = { { "HR", "EMP", "TABLE" }, { "HR", "DEPT", "TABLE" }, { "HR", "K", "JAVA CLASS" },
        { "HR", "ONLY_B", "VIEW" } };
    // The key is the side's number followed by the object's name, so "2DEPT" is DEPT on side 2.
    // EMP has the same text on both sides, DEPT does not.
    const QHash<QString, QString> scripts = { { "1EMP", "CREATE TABLE EMP" }, { "2EMP", "CREATE TABLE EMP" },
        { "1DEPT", "CREATE TABLE DEPT (A)" }, { "2DEPT", "CREATE TABLE DEPT (B)" } };
    const auto scriptOf = [&](int side, const TCompEntry& entry) -> std::optional<QString> {
        // No value at all, unlike an empty script, marks a kind that cannot be compared.
        if (entry.Kind == "JAVA CLASS")
            return std::nullopt;
        return scripts.value(QString::number(side) + entry.Name);
    };
    QList<QStringList> rows;
    // The result is kept as its number: 0 equal, 1 different, 2 not comparable, 3 and 4 for one
    // side only. Returning true lets the run go on.
    const auto sink = [&](const TCompRow& row) {
        rows.append({ row.Entry.Owner, row.Entry.Name, row.Entry.Kind, QString::number(int(row.Result)) });
        return true;
    };
    const QList<TCompResult> all = { TCompResult::Equal, TCompResult::Different, TCompResult::NotComparable,
        TCompResult::Only1, TCompResult::Only2 };

    // The owner ignored: the two schemas' tables pair; a kind without script never counts as equal.
    EXPECT_TRUE(TCompareRun(false, scriptOf).Run(side1, side2, all, sink));
    // The order is checked too: pairs first, then what side 1 alone has, both from the end of side
    // 1's list, then side 2's rest. The index EMP finds no partner because side 2's EMP is a
    // table.
    EXPECT_EQ(rows,
        (QList<QStringList> { { "SCOTT", "K", "JAVA CLASS", "2" }, { "SCOTT", "DEPT", "TABLE", "1" },
            { "SCOTT", "EMP", "TABLE", "0" }, { "SCOTT", "EMP", "INDEX", "3" }, { "SCOTT", "ONLY_A", "VIEW", "3" },
            { "HR", "ONLY_B", "VIEW", "4" } }));

    // The owner counting: nothing pairs.
    rows.clear();
    EXPECT_TRUE(TCompareRun(true, scriptOf).Run(side1, side2, { TCompResult::Equal, TCompResult::Only2 }, sink));
    // SCOTT never meets HR, so side 2's four entries are one-sided; side 1's five are too, but
    // Only1 is not asked for.
    EXPECT_EQ(rows.size(), 4);
    for (const QStringList& row : rows)
        EXPECT_EQ(row[3], "4");

    // Only the one-sided results wanted: pairs give no rows; a sink saying stop ends the run.
    rows.clear();
    EXPECT_TRUE(TCompareRun(false, scriptOf).Run(side1, side2, { TCompResult::Only1 }, sink));
    // The index EMP and the view ONLY_A. Results filtered out do not make the run return false.
    EXPECT_EQ(rows.size(), 2);
    EXPECT_FALSE(TCompareRun(false, scriptOf).Run(side1, side2, all, [](const TCompRow&) { return false; }));
}
