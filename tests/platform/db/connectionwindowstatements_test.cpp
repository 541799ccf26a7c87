// The dictionary statements the connection window, its SQL services, the object list and the shared dictionary
// helpers send, run on the demo database and checked against its catalog.
#include "embeddedfixture.h"

using namespace platform::db;

namespace {

QString quoteLiteral(const QString& s)
{
    QString q = s;
    q.replace("'", "''");
    return "'" + q + "'";
}

struct Variant
{
    bool dba;
    int dbVer;
    int dbVerEx;
};

QString verStr(const Variant& v, int version, const QString& s1, const QString& s2)
{
    const bool extended = QString::number(version).size() >= 7;
    return (extended ? v.dbVerEx : v.dbVer) >= version ? s1 : s2;
}

// The statements of the object list, built as the list builds them (C owner condition, N name pattern).
struct Listing
{
    QString kind;
    QString sql;
};

QList<Listing> objectListings(const Variant& v, const QString& c, const QString& n, bool fragmentation)
{
    auto pick = [&](const QString& dbaView, const QString& other) { return v.dba ? dbaView : other; };
    QList<Listing> list;
    list.append({ "TABLE",
        "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, B.NUM_ROWS, "
        "B.AVG_ROW_LEN, B.BACKED_UP, "
            + verStr(v, 12010002, "B.INMEMORY", "'' AS INMEMORY")
            + ", C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = "
              "C.TABLE_NAME AND B.OWNER "
            + c + " AND B.TABLE_NAME LIKE" + n + verStr(v, 100000, "\r\nAND B.DROPPED <> 'YES'", "") });
    if (v.dbVer < 90000) {
        list.append({ "INDEX",
            "SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, " + QString(fragmentation ? "'0', " : "")
                + "TABLE_OWNER, TABLE_TYPE, TABLESPACE_NAME, STATUS FROM ALL_INDEXES WHERE OWNER " + c
                + " AND INDEX_NAME LIKE" + n });
    } else {
        list.append({ "INDEX",
            "SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0' , A.TABLE_OWNER, A.TABLE_TYPE, "
            "A.TABLESPACE_NAME, NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, '(NULL)'), "
            "NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS FROM ALL_INDEXES A LEFT OUTER JOIN "
                + verStr(v, 120100, "USER_OBJECT_USAGE", "V$OBJECT_USAGE")
                + " B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME AND A.OWNER = USER WHERE A.OWNER "
                + c + " AND A.INDEX_NAME LIKE" + n });
    }
    list.append({ "TRIGGER",
        "SELECT 'TRIGGER', TRIGGER_NAME, OWNER, 'TRIGGER', TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME, TABLE_OWNER, "
        "STATUS FROM ALL_TRIGGERS WHERE OWNER "
            + c + " AND TRIGGER_NAME LIKE" + n });
    list.append({ "SEQUENCE",
        "SELECT 'SEQUENCE', SEQUENCE_NAME, SEQUENCE_OWNER, 'SEQUENCE', LAST_NUMBER, MIN_VALUE, MAX_VALUE, "
        "INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER "
            + c + " AND SEQUENCE_NAME LIKE" + n });
    list.append({ "CLUSTER",
        "SELECT 'CLUSTER', CLUSTER_NAME, OWNER, 'CLUSTER', CLUSTER_TYPE, TABLESPACE_NAME, PCT_FREE, PCT_USED FROM "
        "ALL_CLUSTERS WHERE OWNER "
            + c + " AND CLUSTER_NAME LIKE" + n });
    list.append({ "SYNONYM",
        "SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, TABLE_OWNER, DB_LINK FROM "
            + pick("DBA_SYNONYMS", "ALL_SYNONYMS") + " WHERE OWNER " + c + " AND SYNONYM_NAME LIKE" + n });
    list.append({ "MATERIALIZED VIEW",
        verStr(v, 12010002,
            "SELECT 'MATERIALIZED VIEW', A.MVIEW_NAME, A.OWNER, 'MATERIALIZED VIEW', A.UPDATABLE, A.REFRESH_MODE, "
            "A.REFRESH_METHOD, B.INMEMORY, A.LAST_REFRESH_DATE FROM ALL_MVIEWS A LEFT JOIN ALL_TABLES B ON A.OWNER = "
            "B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME WHERE A.OWNER "
                + c + " AND A.MVIEW_NAME LIKE" + n,
            "SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER, 'MATERIALIZED VIEW', UPDATABLE, REFRESH_MODE, "
            "REFRESH_METHOD, '' AS INMEMORY, LAST_REFRESH_DATE FROM ALL_MVIEWS WHERE OWNER "
                + c + " AND MVIEW_NAME LIKE" + n) });
    list.append({ "MATERIALIZED VIEW LOG",
        "SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', LOG_TABLE FROM "
            + pick("DBA_MVIEW_LOGS", "USER_MVIEW_LOGS") + " WHERE LOG_OWNER " + c + " AND MASTER LIKE" + n });
    list.append({ "REFRESH GROUP",
        "SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', NEXT_DATE, INTERVAL FROM ALL_REFRESH WHERE ROWNER " + c
            + " AND RNAME LIKE" + n });
    list.append({ "DATABASE LINK",
        "SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', USERNAME, HOST, CREATED FROM "
            + pick("DBA_DB_LINKS", "ALL_DB_LINKS") + " WHERE OWNER " + c + " AND DB_LINK LIKE" + n });
    list.append({ "CONSTRAINT",
        verStr(v, 100000,
            "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', C.CONSTRAINT_TYPE, C.TABLE_NAME, "
            "C.STATUS FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER "
                + c + " AND C.CONSTRAINT_NAME LIKE" + n
                + " AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'",
            "SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', CONSTRAINT_TYPE, TABLE_NAME, STATUS FROM "
            "ALL_CONSTRAINTS WHERE OWNER "
                + c + " AND CONSTRAINT_NAME LIKE" + n) });

    // The general listings.
    const QString recycle = pick("DBA_RECYCLEBIN", "USER_RECYCLEBIN");
    auto x = [&](const QString& a) {
        return verStr(v, 80000,
            a + "OBJECT_NAME || DECODE(" + a + "SUBOBJECT_NAME , NULL, NULL, '.' || " + a
                + "SUBOBJECT_NAME) OBJECT_NAME, ",
            a + "OBJECT_NAME, ");
    };
    auto t = [&](const QString& a) {
        return "GREATEST(" + a + "LAST_DDL_TIME, TO_DATE(DECODE(" + a + "TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(" + a
            + "LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), " + a + "TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))";
    };
    for (const QString& k : QStringList { "TABLE", "VIEW" }) {
        list.append({ "SOURCE " + k,
            "SELECT B.OBJECT_TYPE, " + x("B.")
                + "B.OWNER, B.OBJECT_TYPE, DECODE(B.STATUS, 'INVALID', '*', ' ') STATUS, " + "B.CREATED, " + t("B.")
                + ", C.COMMENTS "
                + "FROM ALL_OBJECTS B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.OBJECT_NAME = C.TABLE_NAME "
                + "AND B.OWNER " + c + " AND B.OBJECT_TYPE LIKE " + quoteLiteral(k) + " AND B.OBJECT_NAME LIKE" + n
                + verStr(v, 100000, "\r\nAND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM " + recycle + ")", "") });
    }
    for (const QString& k : QStringList { "INDEX", "TRIGGER" }) {
        list.append({ "SOURCE " + k,
            "SELECT OBJECT_TYPE, " + x("")
                + (k == "INDEX" ? "OWNER, OBJECT_TYPE, '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "
                                : "OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, ")
                + "CREATED, " + t("") + ", ' ' FROM ALL_OBJECTS WHERE OWNER " + c + " AND OBJECT_TYPE LIKE "
                + quoteLiteral(k) + " AND OBJECT_NAME LIKE" + n
                + verStr(v, 100000,
                    "\r\nAND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM " + recycle
                        + ") AND OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM " + recycle + "))",
                    "") });
    }
    list.append({ "SOURCE SEQUENCE",
        "SELECT OBJECT_TYPE, " + x("") + "OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "
            + "CREATED, " + t("") + " " + "FROM ALL_OBJECTS " + "WHERE OWNER " + c + " AND OBJECT_TYPE LIKE "
            + quoteLiteral("SEQUENCE") + " AND OBJECT_NAME LIKE" + n });
    const QString recycleLine = v.dba
        ? "AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND A.OBJECT_NAME NOT IN (SELECT "
          "OBJECT_NAME FROM DBA_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND A.OBJECT_TYPE <> 'TABLE "
          "SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM "
          "ALL_TAB_PARTITIONS A, DBA_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER "
            + c + ")) OR " + "(A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN "
            + "(SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, DBA_RECYCLEBIN B "
            + "WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER " + c + "))" + ")"
        : "AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND A.OBJECT_NAME NOT IN (SELECT "
          "OBJECT_NAME FROM USER_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND A.OBJECT_TYPE <> 'TABLE "
          "SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM "
          "ALL_TAB_PARTITIONS A, USER_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME )) OR (A.OBJECT_TYPE = 'TABLE "
          "SUBPARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, USER_RECYCLEBIN "
          "B WHERE  A.TABLE_NAME = B.OBJECT_NAME )))";
    list.append({ "SOURCE %",
        "SELECT A.OBJECT_TYPE, " + x("A.") + "A.OWNER, A.OBJECT_TYPE, DECODE(A.STATUS, 'INVALID', '*', ' ') STATUS, "
            + "A.CREATED, " + t("A.") + " , COALESCE(B.COMMENTS, '') " + " , '' "
            + "FROM ALL_OBJECTS A LEFT JOIN ALL_TAB_COMMENTS B ON A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME "
            + "WHERE A.OWNER " + c + " AND A.OBJECT_NAME LIKE " + n + " "
            + "AND (A.OBJECT_TYPE NOT LIKE 'TABLE' OR B.OWNER IS NOT NULL)"
            + verStr(v, 100000, "\r\n" + recycleLine, "") + "\r\nUNION ALL\r\n"
            + "SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, CREATED  , ''  , '' FROM "
            + pick("DBA_DB_LINKS", "ALL_DB_LINKS") + " WHERE OWNER " + c + " AND DB_LINK LIKE" + n + "\r\nUNION ALL\r\n"
            + "SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, NEXT_DATE  , ''  , '' FROM "
              "ALL_REFRESH WHERE ROWNER "
            + c + " AND RNAME LIKE" + n + "\r\nUNION ALL\r\n"
            + verStr(v, 100000,
                "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', C.TABLE_NAME "
                "FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER "
                    + c + " AND C.CONSTRAINT_NAME LIKE" + n
                    + " AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'",
                "SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', TABLE_NAME FROM "
                "ALL_CONSTRAINTS WHERE OWNER "
                    + c + " AND CONSTRAINT_NAME LIKE" + n) });
    return list;
}

QStringList names(const QList<QStringList>& rows, int column = 1)
{
    QStringList list;
    for (const QStringList& r : rows)
        list.append(r.value(column));
    list.sort();
    return list;
}

} // namespace

TEST_F(EmbeddedTest, ConnectionWindowStartStatements)
{
    auto dba = logon("KLADMIN", "kladmin");
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*dba, "SELECT INSTANCE_NAME FROM V$INSTANCE"), "KLDEMO");
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT INSTANCE_NAME FROM V$INSTANCE"); }), 942);
    const QString versionSql
        = "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'";
    EXPECT_EQ(value(*scott, versionSql), "19.0.0.0.0");
    const QString dbaSql = "SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'";
    EXPECT_EQ(value(*dba, dbaSql), "1");
    EXPECT_EQ(value(*scott, dbaSql), "0");
    Query sid(dba.get());
    sid.setSql("SELECT MAX(SID) FROM V$MYSTAT");
    sid.open();
    EXPECT_GT(sid.field(0).asInteger(), 0);
    EXPECT_EQ(value(*dba, "SELECT COUNT(*) FROM V$SESSION WHERE SID = :S", { sid.field(0).asInteger() }), "1");
    exec(*scott, "ALTER SESSION SET NLS_DATE_FORMAT = " + quoteLiteral("yyyy/MM/dd HH24:MI:SS"));
    EXPECT_EQ(value(*scott, "SELECT TO_CHAR(TO_DATE('2024-01-02', 'YYYY-MM-DD')) FROM DUAL"), "2024/01/02 00:00:00");
    EXPECT_EQ(value(*scott, "SELECT USERNAME FROM USER_USERS"), "SCOTT");
    EXPECT_EQ(rows(*dba, "SELECT CDB, PDB.NAME FROM V$DATABASE D LEFT JOIN V$PDBS PDB ON D.CON_DBID = PDB.CON_UID"),
        QList<QStringList>({ { "NO", "<null>" } }));
}

TEST_F(EmbeddedTest, ConnectionWindowListServices)
{
    auto dba = logon("KLADMIN", "kladmin");
    auto scott = logon("SCOTT", "tiger");
    const auto users = names(rows(*scott, "SELECT USERNAME FROM ALL_USERS ORDER BY 1"), 0);
    EXPECT_EQ(users, QStringList({ "KLADMIN", "SALES", "SCOTT", "SYS", "SYSTEM" }));
    const QString objects
        = "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER LIKE :OWNER AND OBJECT_TYPE LIKE :TYPENAME";
    EXPECT_EQ(
        names(rows(*scott, objects + " AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) ORDER BY 1",
                  { "SCOTT", "TABLE" }),
            0),
        QStringList({ "BONUS", "DEPT", "EMP", "SALGRADE" }));
    EXPECT_EQ(names(rows(*dba, objects + " AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) ORDER BY 1",
                        { "SALES", "%" }),
                  0)
                  .size(),
        15)
        << "tables, indexes, views, units, the sequence and the type; a database link is not in ALL_OBJECTS";
    EXPECT_EQ(oraCode([&] {
        rows(*scott, objects + " AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)", { "%", "%" });
    }),
        942);
    EXPECT_EQ(
        names(rows(*dba, "SELECT DB_LINK FROM DBA_DB_LINKS ORDER BY 1"), 0), QStringList({ "HQ_LINK", "KL_REPORTS" }));
    EXPECT_EQ(names(rows(*scott, "SELECT DB_LINK FROM ALL_DB_LINKS ORDER BY 1"), 0), QStringList({ "KL_REPORTS" }));
    EXPECT_EQ(names(rows(*dba, "SELECT TABLESPACE_NAME FROM DBA_TABLESPACES ORDER BY 1"), 0),
        QStringList({ "KLDATA", "SYSAUX", "SYSTEM", "TEMP", "UNDOTBS1", "USERS" }));
    EXPECT_EQ(rows(*scott, "SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1").size(), 6);
    EXPECT_EQ(rows(*dba, "SELECT SEGMENT_NAME FROM DBA_ROLLBACK_SEGS ORDER BY 1").size(), 2);
    EXPECT_EQ(rows(*dba, "SELECT DISTINCT PROFILE FROM DBA_PROFILES ORDER BY 1"),
        QList<QStringList>({ { "DEFAULT" }, { "KL_APP_USER" } }));
    EXPECT_EQ(rows(*scott, "SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1"),
        QList<QStringList>({ { "KL_EXPORT_DIR" } }));
    EXPECT_EQ(names(rows(*dba, "SELECT ROLE FROM DBA_ROLES ORDER BY 1"), 0),
        QStringList({ "CONNECT", "DBA", "RESOURCE", "SALES_READER", "SELECT_CATALOG_ROLE" }));
    EXPECT_EQ(rows(*dba, "SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES"), QList<QStringList>({ { "KL_EXPORT_DIR" } }));
    EXPECT_EQ(oraCode([&] { rows(*scott, "SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES"); }), 942);
    EXPECT_EQ(rows(*scott, "SELECT OWNER, TYPE_NAME FROM ALL_TYPES WHERE PREDEFINED='NO'"), QList<QStringList>());
    EXPECT_EQ(rows(*dba, "SELECT OWNER, TYPE_NAME FROM ALL_TYPES WHERE PREDEFINED='NO'"),
        QList<QStringList>({ { "SALES", "ADDRESS_T" } }));
    EXPECT_EQ(value(*dba, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name'"), "KLDEMO");
    EXPECT_EQ(rows(*dba,
                  "SELECT A.SPID FROM V$PROCESS A, V$SESSION B WHERE A.ADDR = B.PADDR AND B.SID = :SID AND "
                  "B.SERIAL# = :SERIAL",
                  { value(*dba, "SELECT MAX(SID) FROM V$MYSTAT"),
                      value(*dba, "SELECT SERIAL# FROM V$SESSION WHERE SID = (SELECT MAX(SID) FROM V$MYSTAT)") })
                  .size(),
        1);
}

TEST_F(EmbeddedTest, ObjectListingsInEveryVariant)
{
    auto dba = logon("KLADMIN", "kladmin");
    auto scott = logon("SCOTT", "tiger");
    const QList<Variant> variants = { { true, 190000, 19000000 }, { false, 190000, 19000000 },
        { true, 110200, 11020004 }, { false, 100200, 10020004 }, { false, 90200, 9020003 }, { true, 80100, 8010005 } };
    for (const Variant& v : variants) {
        for (bool fragmentation : { false, true }) {
            Connection& c = v.dba ? *dba : *scott;
            for (const Listing& listing :
                objectListings(v, "LIKE " + quoteLiteral("SCOTT"), quoteLiteral("%"), fragmentation)) {
                SCOPED_TRACE(QString("%1 dba=%2 ver=%3").arg(listing.kind).arg(v.dba).arg(v.dbVer).toStdString());
                QList<QStringList> result;
                ASSERT_EQ(oraCode([&] { result = rows(c, listing.sql); }), 0)
                    << errorText([&] { rows(c, listing.sql); }).toStdString();
                if (listing.kind == "TABLE")
                    EXPECT_EQ(names(result), QStringList({ "BONUS", "DEPT", "EMP", "SALGRADE" }));
                else if (listing.kind == "INDEX")
                    EXPECT_EQ(names(result),
                        QStringList({ "IX_EMP_DEPTNO", "IX_EMP_ENAME", "PK_DEPT", "PK_EMP", "PK_SALGRADE" }));
                else if (listing.kind == "TRIGGER")
                    EXPECT_EQ(result,
                        QList<QStringList>({ { "TRIGGER", "TRG_EMP_SAL", "SCOTT", "TRIGGER", "BEFORE EACH ROW",
                            "INSERT OR UPDATE", "EMP", "SCOTT", "ENABLED" } }));
                else if (listing.kind == "SEQUENCE")
                    EXPECT_EQ(result.value(0).mid(1),
                        QStringList({ "EMP_SEQ", "SCOTT", "SEQUENCE", "8000", "1", "9999999999999999999999999999", "1",
                            "N", "N", "0" }));
                else if (listing.kind == "SYNONYM")
                    EXPECT_EQ(result,
                        QList<QStringList>(
                            { { "SYNONYM", "EMPLOYEES_OF_SCOTT", "SCOTT", "SYNONYM", "EMP", "SCOTT", "<null>" } }));
                else if (listing.kind == "CONSTRAINT")
                    EXPECT_EQ(names(result).size(), 8);
                else if (listing.kind == "SOURCE TABLE")
                    EXPECT_TRUE(result.contains(QStringList({ "TABLE", "EMP", "SCOTT", "TABLE", " ",
                                    result.value(0).value(5), result.value(0).value(6), "社員" }))
                        || std::any_of(result.begin(), result.end(),
                            [](const QStringList& r) { return r.value(1) == "EMP" && r.value(7) == "社員"; }));
                else if (listing.kind == "SOURCE TRIGGER")
                    EXPECT_EQ(names(result), QStringList({ "TRG_EMP_SAL" }));
                else if (listing.kind == "SOURCE SEQUENCE")
                    EXPECT_EQ(names(result), QStringList({ "EMP_SEQ" }));
                else if (listing.kind == "SOURCE VIEW")
                    EXPECT_EQ(names(result), QStringList({ "EMP_DEPT_V" }));
                else if (listing.kind == "SOURCE INDEX")
                    EXPECT_EQ(result.size(), 5);
                else if (listing.kind == "SOURCE %")
                    EXPECT_EQ(result.size(), 4 + 5 + 1 + 1 + 1 + 2 + 1 + 8) << "objects, then the constraints";
                else
                    EXPECT_TRUE(result.isEmpty());
            }
        }
    }
}

TEST_F(EmbeddedTest, ObjectListingOwnerAndNameFilters)
{
    auto dba = logon("KLADMIN", "kladmin");
    const Variant v { true, 190000, 19000000 };
    const auto listings = objectListings(v, "IN ('SCOTT','SALES')", quoteLiteral("%ORDER%"), false);
    const QString all = listings.last().sql;
    EXPECT_EQ(names(rows(*dba, all)),
        QStringList({ "FK_ITEMS_ORDER", "FK_ORDERS_CUSTOMER", "IX_ORDERS_CUSTOMER", "ORDERS", "ORDER_ITEMS",
            "ORDER_PKG", "ORDER_PKG", "ORDER_SEQ", "ORDER_SUMMARY_V", "PK_ORDERS", "PK_ORDERS", "PK_ORDER_ITEMS",
            "PK_ORDER_ITEMS" }))
        << "objects (tables, indexes, views, units), then constraints";
    const auto generalTable = rows(*dba, listings[11].sql);
    EXPECT_EQ(names(generalTable), QStringList({ "ORDERS", "ORDER_ITEMS" }));
    // Dates come back as dates; the update time is the later of the DDL time and the object's TIMESTAMP.
    Query q(dba.get());
    q.setSql(listings[11].sql);
    q.open();
    EXPECT_EQ(q.field(5).type(), FieldType::DateTime);
    EXPECT_EQ(q.field(6).type(), FieldType::DateTime);
    EXPECT_TRUE(q.field(5).asDateTime().isValid());
    EXPECT_EQ(q.field(6).asDateTime(), q.field(5).asDateTime());
}

TEST_F(EmbeddedTest, DictionaryHelperStatements)
{
    auto c = logon("KLADMIN", "kladmin");
    EXPECT_EQ(
        rows(*c, "SELECT NUM, NAME, VALUE FROM V$PARAMETER WHERE  NAME = 'nls_length_semantics'").value(0).value(2),
        "BYTE");
    EXPECT_EQ(value(*c, " SELECT VALUE FROM   V$PARAMETER WHERE  UPPER(NAME) = 'UNDO_MANAGEMENT'"), "AUTO");
    EXPECT_EQ(value(*c, " SELECT SUBSTRB('ABCDEFGHIJKLMNOPQRSTUVWXYZ1234', 1, 19) AS TmpTblNm FROM DUAL"),
        "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(rows(*c,
                  "SELECT WORD,        VSIZE(WORD) AS BYTE FROM ( SELECT 'A' AS WORD FROM DUAL UNION ALL SELECT "
                  "'あ' AS WORD FROM DUAL )"),
        QList<QStringList>({ { "A", "1" }, { "あ", "3" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED FROM "
                  "ALL_TAB_COLUMNS WHERE OWNER = 'SALES' AND TABLE_NAME = 'CUSTOMERS' AND COLUMN_NAME IN "
                  "('CUSTOMER_NAME', 'EMAIL') ORDER BY COLUMN_ID"),
        QList<QStringList>({ { "VARCHAR2", "160", "<null>", "<null>", "40", "C" },
            { "VARCHAR2", "100", "<null>", "<null>", "100", "B" } }));
}
