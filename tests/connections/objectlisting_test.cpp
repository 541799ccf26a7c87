// The object list's statements: their exact texts for the database versions, rights and options, and their
// rows on the demo database.
#include "connections/objectlisting.h"
#include "embeddedfixture.h"
#include "shell/klobjtype.h"

#include <QSet>

#include <algorithm>

using namespace platform::db;

namespace {

TObjectListingParams Params(const QString& kind, const QString& owner, int dbVer, int dbVerEx, bool dba)
{
    TObjectListingParams p;
    p.Kind = kind;
    p.Owner = owner;
    p.DBVer = dbVer;
    p.DBVerEx = dbVerEx;
    p.DBAMODE = dba;
    return p;
}

TObjectListingParams Detail(TObjectListingParams p, bool fragment = false)
{
    p.TreeData = true;
    p.ShowFragment = fragment;
    return p;
}

TObjectListingParams Finding(TObjectListingParams p, const QString& text, bool findAuto)
{
    p.Find = true;
    p.FindText = text;
    p.FindAuto = findAuto;
    return p;
}

TObjectListingParams Chosen(TObjectListingParams p, const QStringList& users)
{
    p.Disp = 2;
    p.ChosenUsers = users;
    return p;
}

const QString kAllKindsNoDba10g
    = "SELECT A.OBJECT_TYPE, A.OBJECT_NAME || DECODE(A.SUBOBJECT_NAME , NULL, NULL, '.' || A.SUBOBJECT_NAME) "
      "OBJECT_NAME, A.OWNER, A.OBJECT_TYPE, DECODE(A.STATUS, 'INVALID', '*', ' ') STATUS, A.CREATED, "
      "GREATEST(A.LAST_DDL_TIME, TO_DATE(DECODE(A.TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(A.LAST_DDL_TIME, "
      "'YYYY-MM-DD:HH24:MI:SS'), A.TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')) , COALESCE(B.COMMENTS, '')  , '' FROM "
      "ALL_OBJECTS A LEFT JOIN ALL_TAB_COMMENTS B ON A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME WHERE A.OWNER "
      "IN ('SCOTT','O''B') AND A.OBJECT_NAME LIKE '%' AND (A.OBJECT_TYPE NOT LIKE 'TABLE' OR B.OWNER IS NOT NULL)\r\n"
      "AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND A.OBJECT_NAME NOT IN (SELECT "
      "OBJECT_NAME FROM USER_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND A.OBJECT_TYPE <> 'TABLE "
      "SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM "
      "ALL_TAB_PARTITIONS A, USER_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME )) OR (A.OBJECT_TYPE = 'TABLE "
      "SUBPARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, USER_RECYCLEBIN B "
      "WHERE  A.TABLE_NAME = B.OBJECT_NAME )))\r\n"
      "UNION ALL\r\n"
      "SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, CREATED  , ''  , '' FROM ALL_DB_LINKS "
      "WHERE OWNER IN ('SCOTT','O''B') AND DB_LINK LIKE'%'\r\n"
      "UNION ALL\r\n"
      "SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, NEXT_DATE  , ''  , '' FROM "
      "ALL_REFRESH WHERE ROWNER IN ('SCOTT','O''B') AND RNAME LIKE'%'\r\n"
      "UNION ALL\r\n"
      "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', C.TABLE_NAME FROM "
      "ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER IN ('SCOTT','O''B') AND C.CONSTRAINT_NAME LIKE'%' AND C.OWNER = "
      "B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'";

const QString kAllKindsDbaRecycleBin
    = "\r\nAND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND A.OBJECT_NAME NOT IN (SELECT "
      "OBJECT_NAME FROM DBA_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND A.OBJECT_TYPE <> 'TABLE "
      "SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM "
      "ALL_TAB_PARTITIONS A, DBA_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER LIKE 'SCOTT')) OR "
      "(A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM "
      "ALL_TAB_SUBPARTITIONS A, DBA_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER LIKE 'SCOTT')))\r\n";

struct TextCase
{
    const char* name;
    TObjectListingParams params;
    QString sql;
    QString viewType;
};

} // namespace

TEST(ObjectListing, StatementTexts)
{
    const QList<TextCase> cases = {
        { "table detail 19c", Detail(Params("TABLE", "SCOTT", 190000, 19000000, true)),
            "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, B.NUM_ROWS, "
            "B.AVG_ROW_LEN, B.BACKED_UP, B.INMEMORY, C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE B.OWNER = "
            "C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER LIKE 'SCOTT' AND B.TABLE_NAME LIKE'%'\r\n"
            "AND B.DROPPED <> 'YES'",
            "TABLE" },
        { "table detail 9i", Detail(Params("TABLE", "SCOTT", 90200, 9020001, false)),
            "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, B.NUM_ROWS, "
            "B.AVG_ROW_LEN, B.BACKED_UP, '' AS INMEMORY, C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE "
            "B.OWNER = C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER LIKE 'SCOTT' AND B.TABLE_NAME LIKE'%'",
            "TABLE" },
        { "index detail 8i without fragmentation, find text anywhere",
            Finding(Detail(Params("INDEX", "%", 80107, 8010700, false)), " EMP ", true),
            "SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, TABLE_OWNER, TABLE_TYPE, TABLESPACE_NAME, STATUS "
            "FROM ALL_INDEXES WHERE OWNER LIKE '%' AND INDEX_NAME LIKE'%EMP%'",
            "INDEX" },
        { "index detail 8i with fragmentation, find text as typed",
            Finding(Detail(Params("INDEX", "%", 80107, 8010700, false), true), "PK%", true),
            "SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, '0', TABLE_OWNER, TABLE_TYPE, TABLESPACE_NAME, "
            "STATUS FROM ALL_INDEXES WHERE OWNER LIKE '%' AND INDEX_NAME LIKE'PK%'",
            "INDEX" },
        { "index detail 11g", Detail(Params("INDEX", "SCOTT", 110200, 11020004, true)),
            "SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0' , A.TABLE_OWNER, A.TABLE_TYPE, "
            "A.TABLESPACE_NAME, NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, '(NULL)'), "
            "NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS FROM ALL_INDEXES A LEFT OUTER JOIN "
            "V$OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME AND A.OWNER = USER "
            "WHERE A.OWNER LIKE "
            "'SCOTT' AND A.INDEX_NAME LIKE'%'",
            "INDEX" },
        { "synonyms of PUBLIC without DBA", Detail(Params("SYNONYM", "PUBLIC", 120100, 12010002, false)),
            "SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, TABLE_OWNER, DB_LINK FROM ALL_SYNONYMS "
            "WHERE OWNER LIKE 'PUBLIC' AND SYNONYM_NAME LIKE'%'",
            "SYNONYM" },
        { "materialized views 12.1.0.2", Params("MATERIALIZED VIEW", "SCOTT", 120100, 12010002, false),
            "SELECT 'MATERIALIZED VIEW', A.MVIEW_NAME, A.OWNER, 'MATERIALIZED VIEW', A.UPDATABLE, A.REFRESH_MODE, "
            "A.REFRESH_METHOD, B.INMEMORY, A.LAST_REFRESH_DATE FROM ALL_MVIEWS A LEFT JOIN ALL_TABLES B ON A.OWNER = "
            "B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME WHERE A.OWNER LIKE 'SCOTT' AND A.MVIEW_NAME LIKE'%'",
            "MATERIALIZED VIEW" },
        { "materialized view logs without DBA", Params("MATERIALIZED VIEW LOG", "SCOTT", 120100, 12010001, false),
            "SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', LOG_TABLE FROM "
            "USER_MVIEW_LOGS WHERE LOG_OWNER LIKE 'SCOTT' AND MASTER LIKE'%'",
            "MATERIALIZED VIEW LOG" },
        { "constraints before 10g", Params("CONSTRAINT", "SCOTT", 90200, 9020001, true),
            "SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', CONSTRAINT_TYPE, TABLE_NAME, STATUS FROM "
            "ALL_CONSTRAINTS WHERE OWNER LIKE 'SCOTT' AND CONSTRAINT_NAME LIKE'%'",
            "CONSTRAINT" },
        { "views in general", Params("VIEW", "SCOTT", 100200, 10020004, true),
            "SELECT B.OBJECT_TYPE, B.OBJECT_NAME || DECODE(B.SUBOBJECT_NAME , NULL, NULL, '.' || B.SUBOBJECT_NAME) "
            "OBJECT_NAME, B.OWNER, B.OBJECT_TYPE, DECODE(B.STATUS, 'INVALID', '*', ' ') STATUS, B.CREATED, "
            "GREATEST(B.LAST_DDL_TIME, TO_DATE(DECODE(B.TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(B.LAST_DDL_TIME, "
            "'YYYY-MM-DD:HH24:MI:SS'), B.TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')), C.COMMENTS FROM ALL_OBJECTS B, "
            "ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.OBJECT_NAME = C.TABLE_NAME AND B.OWNER LIKE 'SCOTT' AND "
            "B.OBJECT_TYPE LIKE 'VIEW' AND B.OBJECT_NAME LIKE'%'\r\n"
            "AND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)",
            "SOURCE" },
        { "indexes in general without DBA", Params("INDEX", "SCOTT", 190000, 19000000, false),
            "SELECT OBJECT_TYPE, OBJECT_NAME || DECODE(SUBOBJECT_NAME , NULL, NULL, '.' || SUBOBJECT_NAME) "
            "OBJECT_NAME, OWNER, OBJECT_TYPE, '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, CREATED, "
            "GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(LAST_DDL_TIME, "
            "'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')), ' ' FROM ALL_OBJECTS WHERE OWNER LIKE "
            "'SCOTT' AND OBJECT_TYPE LIKE 'INDEX' AND OBJECT_NAME LIKE'%'\r\n"
            "AND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND OBJECT_NAME NOT IN (SELECT "
            "OBJECT_NAME FROM USER_RECYCLEBIN))",
            "SOURCE" },
        { "sequences in general on 7.3", Params("SEQUENCE", "SCOTT", 70300, 7030004, false),
            "SELECT OBJECT_TYPE, OBJECT_NAME, OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "
            "CREATED, GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(LAST_DDL_TIME, "
            "'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')) FROM ALL_OBJECTS WHERE OWNER LIKE "
            "'SCOTT' AND OBJECT_TYPE LIKE 'SEQUENCE' AND OBJECT_NAME LIKE'%'",
            "SOURCE" },
        { "all kinds of the chosen users", Chosen(Params("%", "%", 190000, 19000000, false), { "SCOTT", "O'B" }),
            kAllKindsNoDba10g, "SOURCE" },
        { "owner name with underscore", Params("TRIGGER", "A_B%", 190000, 19000000, false),
            "SELECT OBJECT_TYPE, OBJECT_NAME || DECODE(SUBOBJECT_NAME , NULL, NULL, '.' || SUBOBJECT_NAME) "
            "OBJECT_NAME, OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, CREATED, "
            "GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(LAST_DDL_TIME, "
            "'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')), ' ' FROM ALL_OBJECTS WHERE OWNER LIKE "
            "'A\\_B\\%' ESCAPE '\\' AND OBJECT_TYPE LIKE 'TRIGGER' AND OBJECT_NAME LIKE'%'\r\n"
            "AND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND OBJECT_NAME NOT IN (SELECT "
            "OBJECT_NAME FROM USER_RECYCLEBIN))",
            "SOURCE" },
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TObjectListing listing = BuildObjectListing(c.params);
        EXPECT_EQ(listing.SQL, c.sql);
        EXPECT_EQ(listing.ViewType, c.viewType);
    }

    // The all-kinds listing with DBA: the recycle bin of every user, the partitions' owner tested too.
    const QString withDba = BuildObjectListing(Params("%", "SCOTT", 190000, 19000000, true)).SQL;
    const int from = withDba.indexOf("\r\n");
    EXPECT_EQ(withDba.mid(from, withDba.indexOf("UNION ALL") - from), kAllKindsDbaRecycleBin);
    EXPECT_TRUE(withDba.contains("FROM DBA_DB_LINKS WHERE OWNER LIKE 'SCOTT' AND DB_LINK LIKE'%'"));
    EXPECT_FALSE(BuildObjectListing(Params("%", "SCOTT", 90200, 9020001, true)).SQL.contains("RECYCLEBIN"));
}

TEST(ObjectListing, NameAndOwnerConditions)
{
    struct Case
    {
        TObjectListingParams params;
        QString owner;
        QString name;
        bool historyUpdated;
    };
    TObjectListingParams grep = Finding(Params("%", "%", 190000, 0, false), "EMP", true);
    grep.IsGrep = true;
    TObjectListingParams findOff = Finding(Params("%", "%", 190000, 0, false), "EMP", true);
    findOff.Find = false;
    const QList<Case> cases = {
        { Finding(Params("%", "SCOTT", 190000, 0, false), "EMP", true), "LIKE 'SCOTT'", "%EMP%", true },
        { Finding(Params("%", "SCOTT", 190000, 0, false), " EMP ", false), "LIKE 'SCOTT'", "EMP", true },
        { Finding(Params("%", "SCOTT", 190000, 0, false), "E%P", true), "LIKE 'SCOTT'", "E%P", true },
        { Finding(Params("%", "%", 190000, 0, false), "   ", true), "LIKE '%'", "%", false },
        { grep, "LIKE '%'", "%", false },
        { findOff, "LIKE '%'", "%", false },
        { Chosen(Params("%", "%", 190000, 0, false), {}), "LIKE '%'", "%", false },
        { Chosen(Params("%", "SALES", 190000, 0, false), { "SCOTT" }), "LIKE 'SALES'", "%", false },
        { Params("%", "O'B_\\", 190000, 0, false), "LIKE 'O''B\\_\\\\' ESCAPE '\\'", "%", false },
        { Params("%", "A\\B", 190000, 0, false), "LIKE 'A\\B'", "%", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.params.Owner + " / " + c.params.FindText).toStdString());
        EXPECT_EQ(OwnerCondition(c.params), c.owner);
        EXPECT_EQ(NamePattern(c.params), c.name);
        EXPECT_EQ(FindTextApplies(c.params), c.historyUpdated);
    }
}

TEST(ObjectListing, ColumnLayouts)
{
    struct Case
    {
        TObjectListingParams params;
        QStringList captions;
        QList<int> rightAligned;
        int fragmentField;
    };
    const QList<Case> cases = {
        { Detail(Params("TABLE", "SCOTT", 190000, 19000000, false)),
            { "オブジェクト名", "所有者", "タイプ", "表領域名", "空き領域", "使用領域", "行数", "REC長", "バックアップ",
                "IM列ストア", "コメント" },
            { 4, 5, 6, 7 }, -1 },
        { Detail(Params("INDEX", "SCOTT", 190000, 19000000, false)),
            { "オブジェクト名", "所有者", "タイプ", "テーブル名", "テーブル所有者", "テーブルタイプ", "表領域名",
                "監視ステータス", "監視開始日", "監視終了日", "使用有無", "状態" },
            {}, 5 },
        { Detail(Params("INDEX", "SCOTT", 80100, 8010000, false), true),
            { "オブジェクト名", "所有者", "タイプ", "テーブル名", "断片化割合", "テーブル所有者", "テーブルタイプ",
                "表領域名", "状態" },
            {}, 5 },
        { Detail(Params("INDEX", "SCOTT", 80100, 8010000, false)),
            { "オブジェクト名", "所有者", "タイプ", "テーブル名", "テーブル所有者", "テーブルタイプ", "表領域名",
                "状態" },
            {}, -1 },
        { Detail(Params("SEQUENCE", "SCOTT", 190000, 19000000, false)),
            { "オブジェクト名", "所有者", "タイプ", "最終番号", "最小値", "最大値", "増分", "サイクル", "順序生成",
                "キャッシュ" },
            { 3, 4, 5, 6, 9 }, -1 },
        { Detail(Params("CLUSTER", "SCOTT", 190000, 19000000, false)),
            { "オブジェクト名", "所有者", "タイプ", "クラスタタイプ", "表領域名", "空き領域", "使用領域" }, { 5, 6 },
            -1 },
        { Detail(Params("TRIGGER", "SCOTT", 190000, 19000000, false)),
            { "オブジェクト名", "所有者", "タイプ", "トリガータイプ", "イベント", "テーブル名", "テーブル所有者",
                "使用" },
            {}, -1 },
        { Detail(Params("SYNONYM", "SCOTT", 190000, 19000000, false)),
            { "オブジェクト名", "所有者", "タイプ", "テーブル名", "テーブル所有者", "ＤＢリンク" }, {}, -1 },
        { Params("REFRESH GROUP", "SCOTT", 190000, 19000000, false),
            { "オブジェクト名", "所有者", "タイプ", "次回更新日", "間隔" }, {}, -1 },
        { Params("DATABASE LINK", "SCOTT", 190000, 19000000, false),
            { "オブジェクト名", "所有者", "タイプ", "ユーザーＩＤ", "接続先名", "作成日" }, {}, -1 },
        { Params("MATERIALIZED VIEW", "SCOTT", 190000, 19000000, false),
            { "オブジェクト名", "所有者", "タイプ", "変更可能", "更新属性", "更新方法", "IM列ストア", "更新日" }, {},
            -1 },
        { Params("MATERIALIZED VIEW LOG", "SCOTT", 190000, 19000000, false),
            { "オブジェクト名", "所有者", "タイプ", "ログテーブル名" }, {}, -1 },
        { Params("CONSTRAINT", "SCOTT", 190000, 19000000, false),
            { "オブジェクト名", "所有者", "タイプ", "制約タイプ", "テーブル名", "状態" }, {}, -1 },
        { Params("INDEX", "SCOTT", 190000, 19000000, false),
            { "オブジェクト名", "所有者", "タイプ", "状態", "作成日時", "更新日時", "コメント" }, {}, 4 },
        { Detail(Params("INDEX", "SCOTT", 190000, 19000000, false), true),
            { "オブジェクト名", "所有者", "タイプ", "テーブル名", "断片化割合", "テーブル所有者", "テーブルタイプ",
                "表領域名", "監視ステータス", "監視開始日", "監視終了日", "使用有無", "状態" },
            {}, 5 },
        { [] {
             TObjectListingParams p = Params("INDEX", "SCOTT", 190000, 19000000, false);
             p.ShowFragment = true;
             return p;
         }(),
            { "オブジェクト名", "所有者", "タイプ", "断片化割合", "状態", "作成日時", "更新日時", "コメント" }, {}, 4 },
    };
    for (const Case& c : cases) {
        const TObjectListing listing = BuildObjectListing(c.params);
        SCOPED_TRACE((listing.ViewType + " " + QString::number(c.params.DBVer)).toStdString());
        QStringList captions;
        QList<int> rightAligned;
        for (int i = 0; i < listing.Columns.size(); ++i) {
            const TObjectListColumn& column = listing.Columns[i];
            captions.append(column.Caption);
            if (column.RightAligned)
                rightAligned.append(i);
            EXPECT_EQ(column.WidthName, listing.ViewType + QString::number(i));
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(rightAligned, c.rightAligned);
        EXPECT_EQ(listing.FragmentField, c.fragmentField);
        EXPECT_EQ(listing.FragmentShown, c.params.ShowFragment && c.fragmentField >= 0);
    }
    const TObjectListing table = BuildObjectListing(Detail(Params("TABLE", "SCOTT", 190000, 19000000, false)));
    EXPECT_EQ(table.Columns[0].DefaultWidth, 200);
    EXPECT_EQ(table.Columns[7].DefaultWidth, 60);
    EXPECT_EQ(table.Columns[10].DefaultWidth, 200);
}

namespace {

const QStringList kKinds = { "%", "TABLE", "INDEX", "VIEW", "JAVA SOURCE", "PROCEDURE", "FUNCTION", "PACKAGE",
    "PACKAGE BODY", "TYPE", "TRIGGER", "SEQUENCE", "CLUSTER", "SYNONYM", "MATERIALIZED VIEW", "MATERIALIZED VIEW LOG",
    "REFRESH GROUP", "DATABASE LINK", "LIBRARY", "CONSTRAINT" };

struct Version
{
    int dbVer;
    int dbVerEx;
};
const QList<Version> kVersions = { { 190000, 19000000 }, { 120100, 12010002 }, { 110200, 11020004 },
    { 100200, 10020004 }, { 90200, 9020001 }, { 80107, 8010700 } };

// Every statement the list sends for one owner condition, once per distinct text.
QList<TObjectListing> EveryListing(TObjectListingParams base)
{
    QList<TObjectListing> listings;
    QSet<QString> seen;
    for (const Version& v : kVersions) {
        for (const QString& kind : kKinds) {
            for (const bool detail : { false, true }) {
                for (const bool fragment : { false, true }) {
                    TObjectListingParams p = base;
                    p.DBVer = v.dbVer;
                    p.DBVerEx = v.dbVerEx;
                    p.Kind = kind;
                    p.TreeData = detail;
                    p.ShowFragment = fragment;
                    const TObjectListing listing = BuildObjectListing(p);
                    if (!seen.contains(listing.SQL)) {
                        seen.insert(listing.SQL);
                        listings.append(listing);
                    }
                }
            }
        }
    }
    return listings;
}

// The kind a listing lists, "%" for the all-kinds listing.
QString ListedKind(const TObjectListing& listing)
{
    return listing.SQL.startsWith("SELECT '")        ? listing.SQL.section('\'', 1, 1)
        : listing.SQL.contains("OBJECT_TYPE LIKE '") ? listing.SQL.section("OBJECT_TYPE LIKE '", 1).section('\'', 0, 0)
                                                     : QStringLiteral("%");
}

class ObjectListingOnDemo : public EmbeddedTest
{
protected:
    struct Run
    {
        TObjectListing listing;
        QList<QStringList> rows;
    };

    // Runs every listing for the owner condition on the connection; each row must belong to one of the owners
    // and be of the listed kind.
    QList<Run> RunEvery(Connection& c, const TObjectListingParams& base, const QStringList& owners)
    {
        QList<Run> runs;
        for (const TObjectListing& listing : EveryListing(base)) {
            SCOPED_TRACE(listing.SQL.toStdString());
            QList<QStringList> result;
            const QString error = errorText([&] { result = rows(c, listing.SQL); });
            EXPECT_EQ(error, QString());
            const QString kind = ListedKind(listing);
            for (const QStringList& row : result) {
                EXPECT_TRUE(owners.contains(row.value(2))) << row.join('|').toStdString();
                if (kind != "%")
                    EXPECT_EQ(row.value(0), kind);
                EXPECT_NE(ObjectTypeCode(row.value(0)), -1) << row.value(0).toStdString();
            }
            runs.append({ listing, result });
        }
        return runs;
    }
};

QStringList Names(const QList<QStringList>& rows)
{
    QStringList names;
    for (const QStringList& row : rows)
        names.append(row.value(1));
    names.sort();
    return names;
}

// A row whose name is given, or an empty one.
QStringList RowNamed(const QList<QStringList>& rows, const QString& name)
{
    for (const QStringList& row : rows) {
        if (row.value(1) == name)
            return row;
    }
    return {};
}

} // namespace

TEST_F(ObjectListingOnDemo, EveryVariantListsTheOwnersObjectsOfItsKind)
{
    auto dba = logon("KLADMIN", "kladmin");
    auto scott = logon("SCOTT", "tiger");
    for (const bool isDba : { true, false }) {
        SCOPED_TRACE(isDba ? "DBA" : "no DBA");
        for (const Run& run : RunEvery(isDba ? *dba : *scott, Params("%", "SCOTT", 0, 0, isDba), { "SCOTT" })) {
            const TObjectListing& listing = run.listing;
            const QList<QStringList>& result = run.rows;
            const QString kind = ListedKind(listing);
            SCOPED_TRACE(listing.SQL.toStdString());
            if (kind == "TABLE" && listing.ViewType == "TABLE") {
                EXPECT_EQ(Names(result), QStringList({ "BONUS", "DEPT", "EMP", "SALGRADE" }));
                EXPECT_EQ(RowNamed(result, "EMP").value(11), "社員");
            } else if (kind == "TABLE") {
                EXPECT_EQ(Names(result), QStringList({ "BONUS", "DEPT", "EMP", "SALGRADE" }));
                EXPECT_EQ(RowNamed(result, "EMP").value(7), "社員");
            } else if (kind == "INDEX") {
                EXPECT_EQ(Names(result),
                    QStringList({ "IX_EMP_DEPTNO", "IX_EMP_ENAME", "PK_DEPT", "PK_EMP", "PK_SALGRADE" }));
                if (listing.FragmentField >= 0)
                    EXPECT_EQ(RowNamed(result, "PK_EMP").value(listing.FragmentField), "0");
                if (listing.ViewType == "INDEX")
                    EXPECT_EQ(RowNamed(result, "PK_EMP").value(4), "EMP");
            } else if (kind == "VIEW") {
                EXPECT_EQ(Names(result), QStringList({ "EMP_DEPT_V" }));
                EXPECT_EQ(result.value(0).value(7), "社員と部門");
            } else if (kind == "SEQUENCE" && listing.ViewType == "SEQUENCE") {
                EXPECT_EQ(result.value(0).mid(1),
                    QStringList({ "EMP_SEQ", "SCOTT", "SEQUENCE", "8000", "1", "9999999999999999999999999999", "1", "N",
                        "N", "0" }));
            } else if (kind == "SEQUENCE") {
                EXPECT_EQ(Names(result), QStringList({ "EMP_SEQ" }));
            } else if (kind == "TRIGGER" && listing.ViewType == "TRIGGER") {
                EXPECT_EQ(result,
                    QList<QStringList>({ { "TRIGGER", "TRG_EMP_SAL", "SCOTT", "TRIGGER", "BEFORE EACH ROW",
                        "INSERT OR UPDATE", "EMP", "SCOTT", "ENABLED" } }));
            } else if (kind == "TRIGGER") {
                EXPECT_EQ(Names(result), QStringList({ "TRG_EMP_SAL" }));
            } else if (kind == "SYNONYM" && listing.ViewType == "SYNONYM") {
                EXPECT_EQ(result,
                    QList<QStringList>(
                        { { "SYNONYM", "EMPLOYEES_OF_SCOTT", "SCOTT", "SYNONYM", "EMP", "SCOTT", "<null>" } }));
            } else if (kind == "SYNONYM") {
                EXPECT_EQ(Names(result), QStringList({ "EMPLOYEES_OF_SCOTT" }));
            } else if (kind == "FUNCTION" || kind == "PROCEDURE") {
                EXPECT_EQ(result.size(), 1);
            } else if (kind == "CONSTRAINT") {
                EXPECT_EQ(result.size(), 8);
            } else if (kind == "%") {
                EXPECT_EQ(result.size(), 4 + 5 + 1 + 1 + 1 + 2 + 1 + 8) << "objects, then the constraints";
                EXPECT_EQ(RowNamed(result, "DEPT").value(7), "部門");
            } else {
                EXPECT_TRUE(result.isEmpty());
            }
        }
    }
}

TEST_F(ObjectListingOnDemo, ChosenUsersAndFindText)
{
    auto dba = logon("KLADMIN", "kladmin");
    const auto chosen
        = RunEvery(*dba, Chosen(Params("%", "%", 0, 0, true), { "SCOTT", "SALES" }), { "SCOTT", "SALES" });
    const auto owners = [](const QList<QStringList>& rows) {
        QSet<QString> set;
        for (const QStringList& row : rows)
            set.insert(row.value(2));
        return set;
    };
    EXPECT_EQ(owners(chosen.first().rows), QSet<QString>({ "SCOTT", "SALES" }));

    const auto allKinds = [&](const QString& text, bool findAuto) {
        return Names(
            rows(*dba, BuildObjectListing(Finding(Params("%", "SCOTT", 190000, 19000000, true), text, findAuto)).SQL));
    };
    EXPECT_EQ(allKinds("EMP", true),
        QStringList({ "CK_EMP_SAL", "EMP", "EMPLOYEES_OF_SCOTT", "EMP_DEPT_V", "EMP_SEQ", "IX_EMP_DEPTNO",
            "IX_EMP_ENAME", "PK_EMP", "PK_EMP", "TRG_EMP_SAL" }))
        << "names holding EMP (the primary key as index and as constraint)";
    EXPECT_EQ(allKinds("EMP%", true), QStringList({ "EMP", "EMPLOYEES_OF_SCOTT", "EMP_DEPT_V", "EMP_SEQ" }));
    EXPECT_EQ(allKinds("EMP", false), QStringList({ "EMP" }));

    // The chosen users with a find text.
    const auto ordersOf = [](const QString& kind) {
        return BuildObjectListing(
            Finding(Chosen(Params(kind, "%", 190000, 19000000, true), { "SCOTT", "SALES" }), "ORDER", true))
            .SQL;
    };
    EXPECT_EQ(Names(rows(*dba, ordersOf("%"))),
        QStringList({ "FK_ITEMS_ORDER", "FK_ORDERS_CUSTOMER", "IX_ORDERS_CUSTOMER", "ORDERS", "ORDER_ITEMS",
            "ORDER_PKG", "ORDER_PKG", "ORDER_SEQ", "ORDER_SUMMARY_V", "PK_ORDERS", "PK_ORDERS", "PK_ORDER_ITEMS",
            "PK_ORDER_ITEMS" }))
        << "objects (tables, indexes, views, units), then constraints";
    EXPECT_EQ(Names(rows(*dba, ordersOf("TABLE"))), QStringList({ "ORDERS", "ORDER_ITEMS" }));
    // Dates come back as dates; the update time is the later of the DDL time and the object's TIMESTAMP.
    Query q(dba.get());
    q.setSql(ordersOf("TABLE"));
    q.open();
    EXPECT_EQ(q.field(5).type(), FieldType::DateTime);
    EXPECT_EQ(q.field(6).type(), FieldType::DateTime);
    EXPECT_TRUE(q.field(5).asDateTime().isValid());
    EXPECT_EQ(q.field(6).asDateTime(), q.field(5).asDateTime());
}

// Users whose names differ only where one has "_": a user's node lists that user's objects alone.
TEST_F(ObjectListingOnDemo, OwnerNamesAreNoPatterns)
{
    auto dba = logon("KLADMIN", "kladmin");
    for (const QString& user : { QStringLiteral("A_B"), QStringLiteral("AXB") }) {
        exec(*dba, "CREATE USER " + user + " IDENTIFIED BY pw");
        exec(*dba, "GRANT CONNECT, RESOURCE TO " + user);
        exec(*dba, "CREATE TABLE " + user + ".T_" + user.at(1) + " (ID NUMBER PRIMARY KEY, V NUMBER)");
        exec(*dba, "CREATE SEQUENCE " + user + ".S_" + user.at(1));
        exec(*dba, "CREATE INDEX " + user + ".I_" + user.at(1) + " ON " + user + ".T_" + user.at(1) + " (V)");
    }
    for (const bool isDba : { true, false }) {
        auto c = isDba ? logon("KLADMIN", "kladmin") : logon("A_B", "pw");
        for (const Run& run : RunEvery(*c, Params("%", "A_B", 0, 0, isDba), { "A_B" })) {
            if (ListedKind(run.listing) == "TABLE")
                EXPECT_EQ(Names(run.rows), QStringList({ "T__" })) << run.listing.SQL.toStdString();
            if (ListedKind(run.listing) == "%")
                EXPECT_EQ(run.rows.size(), 5) << "table, its key as index and constraint, sequence, index";
        }
    }
}

// A table in the recycle bin, with its constraint, is left out by every variant for versions that have one.
TEST_F(ObjectListingOnDemo, DroppedTablesAreNotListedFrom10g)
{
    {
        auto dba = logon("KLADMIN", "kladmin");
        exec(*dba, "CREATE TABLE SCOTT.GONE (ID NUMBER CONSTRAINT CK_GONE CHECK (ID > 0))");
        exec(*dba, "DROP TABLE SCOTT.GONE");
    }

    auto dba = logon("KLADMIN", "kladmin");
    auto scott = logon("SCOTT", "tiger");
    for (const bool isDba : { true, false }) {
        for (const Version& v : { Version { 190000, 19000000 }, Version { 90200, 9020001 } }) {
            for (const QString& kind : { "TABLE", "%", "CONSTRAINT" }) {
                for (const bool detail : { false, true }) {
                    TObjectListingParams p = Params(kind, "SCOTT", v.dbVer, v.dbVerEx, isDba);
                    p.TreeData = detail;
                    const QString sql = BuildObjectListing(p).SQL;
                    SCOPED_TRACE(sql.toStdString());
                    const QStringList names = Names(rows(isDba ? *dba : *scott, sql));
                    const bool listed = names.contains("CK_GONE")
                        || std::any_of(
                            names.begin(), names.end(), [](const QString& n) { return n.startsWith("BIN$"); });
                    if (v.dbVer >= 100000)
                        EXPECT_FALSE(listed);
                    EXPECT_TRUE(names.contains(kind == "CONSTRAINT" ? "PK_EMP" : "EMP"));
                }
            }
        }
    }
}
