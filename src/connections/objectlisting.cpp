#include "connections/objectlisting.h"
#include "shell/serverfeatures.h"

#include "shell/sqlquoting.h"

namespace {

const QString kAll = QStringLiteral("%");
const QString kLineBreak = QStringLiteral("\r\n");

struct TColumnDef
{
    const char* Caption;
    int Width;
    bool Right = false;
};

const QList<TColumnDef> kNameOwnerType = { { "オブジェクト名", 200 }, { "所有者", 100 }, { "タイプ", 140 } };

// The columns of a layout: the name, owner and type columns followed by the given ones; the width values
// are named by the layout and the column index.
QList<TObjectListColumn> LayoutColumns(const QString& viewType, const QList<TColumnDef>& further)
{
    QList<TObjectListColumn> columns;
    for (const TColumnDef& def : kNameOwnerType + further) {
        columns.append(
            { QString::fromUtf8(def.Caption), viewType + QString::number(columns.size()), def.Width, def.Right });
    }
    return columns;
}

// A LIKE that matches exactly the given name: "_" and "%" in it are escaped with "\".
QString LikeName(const QString& name)
{
    if (!name.contains(QLatin1Char('_')) && !name.contains(QLatin1Char('%')))
        return QStringLiteral("LIKE ") + QuoteLiteral(name);
    QString escaped;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('_') || ch == QLatin1Char('%') || ch == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return QStringLiteral("LIKE ") + QuoteLiteral(escaped) + QStringLiteral(" ESCAPE '\\'");
}

class TListingBuilder
{
public:
    explicit TListingBuilder(const TObjectListingParams& params)
        : P(params)
        , C(OwnerCondition(params))
        , N(QuoteLiteral(NamePattern(params)))
    {
    }

    TObjectListing Build() const
    {
        const QString& K = P.Kind;
        if (P.TreeData) {
            if (K == QLatin1String("TABLE"))
                return Table();
            if (K == QLatin1String("INDEX"))
                return Index();
            if (K == QLatin1String("TRIGGER"))
                return Trigger();
            if (K == QLatin1String("SEQUENCE"))
                return Sequence();
            if (K == QLatin1String("CLUSTER"))
                return Cluster();
            if (K == QLatin1String("SYNONYM"))
                return Synonym();
        }
        if (K == QLatin1String("MATERIALIZED VIEW"))
            return MaterializedView();
        if (K == QLatin1String("MATERIALIZED VIEW LOG"))
            return MaterializedViewLog();
        if (K == QLatin1String("REFRESH GROUP"))
            return RefreshGroup();
        if (K == QLatin1String("DATABASE LINK"))
            return DatabaseLink();
        if (K == QLatin1String("CONSTRAINT"))
            return Constraint();
        return General();
    }

private:
    // Version tests: a version of seven or more digits is compared with DBVerEx, any other with DBVer.
    bool From(int version) const { return (version >= 1000000 ? P.DBVerEx : P.DBVer) >= version; }
    QString Dba(const char* dbaView, const char* otherView) const
    {
        return QString::fromLatin1(P.DBAMODE ? dbaView : otherView);
    }

    TObjectListing Table() const
    {
        QString sql = "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, "
                      "B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, "
            + QString(From(kInMemoryVersion) ? "B.INMEMORY" : "'' AS INMEMORY")
            + ", C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = "
              "C.TABLE_NAME AND B.OWNER "
            + C + " AND B.TABLE_NAME LIKE" + N;
        if (From(100000))
            sql += kLineBreak + "AND B.DROPPED <> 'YES'";
        return { sql, "TABLE",
            LayoutColumns("TABLE",
                { { "表領域名", 100 }, { "空き領域", 70, true }, { "使用領域", 70, true }, { "行数", 80, true },
                    { "REC長", 60, true }, { "バックアップ", 100 }, { "IM列ストア", 100 }, { "コメント", 200 } }) };
    }

    TObjectListing Index() const
    {
        TObjectListing listing;
        listing.ViewType = "INDEX";
        listing.FragmentShown = P.ShowFragment;
        QList<TColumnDef> columns = { { "テーブル名", 200 } };
        if (P.ShowFragment)
            columns.append({ "断片化割合", 100 });
        columns += { { "テーブル所有者", 110 }, { "テーブルタイプ", 110 }, { "表領域名", 100 } };
        if (From(90000)) {
            listing.SQL = "SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0' , A.TABLE_OWNER, "
                          "A.TABLE_TYPE, A.TABLESPACE_NAME, NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, "
                          "'(NULL)'), NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS FROM "
                          "ALL_INDEXES A LEFT OUTER JOIN "
                + QString(From(120100) ? "USER_OBJECT_USAGE" : "V$OBJECT_USAGE")
                + " B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME AND A.OWNER = USER WHERE A.OWNER "
                + C + " AND A.INDEX_NAME LIKE" + N;
            listing.FragmentField = 5;
            columns += { { "監視ステータス", 110 }, { "監視開始日", 100 }, { "監視終了日", 100 }, { "使用有無", 100 } };
        } else {
            listing.SQL = "SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, "
                + QString(P.ShowFragment ? "'0', " : "")
                + "TABLE_OWNER, TABLE_TYPE, TABLESPACE_NAME, STATUS FROM ALL_INDEXES WHERE OWNER " + C
                + " AND INDEX_NAME LIKE" + N;
            listing.FragmentField = P.ShowFragment ? 5 : -1;
        }
        columns.append({ "状態", 50 });
        listing.Columns = LayoutColumns(listing.ViewType, columns);
        return listing;
    }

    TObjectListing Trigger() const
    {
        return { "SELECT 'TRIGGER', TRIGGER_NAME, OWNER, 'TRIGGER', TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME, "
                 "TABLE_OWNER, STATUS FROM ALL_TRIGGERS WHERE OWNER "
                + C + " AND TRIGGER_NAME LIKE" + N,
            "TRIGGER",
            LayoutColumns("TRIGGER",
                { { "トリガータイプ", 110 }, { "イベント", 100 }, { "テーブル名", 100 }, { "テーブル所有者", 110 },
                    { "使用", 80 } }) };
    }

    TObjectListing Sequence() const
    {
        return { "SELECT 'SEQUENCE', SEQUENCE_NAME, SEQUENCE_OWNER, 'SEQUENCE', LAST_NUMBER, MIN_VALUE, MAX_VALUE, "
                 "INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER "
                + C + " AND SEQUENCE_NAME LIKE" + N,
            "SEQUENCE",
            LayoutColumns("SEQUENCE",
                { { "最終番号", 70, true }, { "最小値", 60, true }, { "最大値", 60, true }, { "増分", 50, true },
                    { "サイクル", 100 }, { "順序生成", 100 }, { "キャッシュ", 100, true } }) };
    }

    TObjectListing Cluster() const
    {
        return {
            "SELECT 'CLUSTER', CLUSTER_NAME, OWNER, 'CLUSTER', CLUSTER_TYPE, TABLESPACE_NAME, PCT_FREE, PCT_USED "
            "FROM ALL_CLUSTERS WHERE OWNER "
                + C + " AND CLUSTER_NAME LIKE" + N,
            "CLUSTER",
            LayoutColumns("CLUSTER",
                { { "クラスタタイプ", 110 }, { "表領域名", 100 }, { "空き領域", 70, true }, { "使用領域", 70, true } })
        };
    }

    TObjectListing Synonym() const
    {
        return { "SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, TABLE_OWNER, DB_LINK FROM "
                + Dba("DBA_SYNONYMS", "ALL_SYNONYMS") + " WHERE OWNER " + C + " AND SYNONYM_NAME LIKE" + N,
            "SYNONYM",
            LayoutColumns("SYNONYM", { { "テーブル名", 200 }, { "テーブル所有者", 110 }, { "ＤＢリンク", 100 } }) };
    }

    TObjectListing MaterializedView() const
    {
        const QString sql = From(kInMemoryVersion)
            ? "SELECT 'MATERIALIZED VIEW', A.MVIEW_NAME, A.OWNER, 'MATERIALIZED VIEW', A.UPDATABLE, A.REFRESH_MODE, "
              "A.REFRESH_METHOD, B.INMEMORY, A.LAST_REFRESH_DATE FROM ALL_MVIEWS A LEFT JOIN ALL_TABLES B ON A.OWNER = "
              "B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME WHERE A.OWNER "
                + C + " AND A.MVIEW_NAME LIKE" + N
            : "SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER, 'MATERIALIZED VIEW', UPDATABLE, REFRESH_MODE, "
              "REFRESH_METHOD, '' AS INMEMORY, LAST_REFRESH_DATE FROM ALL_MVIEWS WHERE OWNER "
                + C + " AND MVIEW_NAME LIKE" + N;
        return { sql, "MATERIALIZED VIEW",
            LayoutColumns("MATERIALIZED VIEW",
                { { "変更可能", 90 }, { "更新属性", 140 }, { "更新方法", 140 }, { "IM列ストア", 100 },
                    { "更新日", 160 } }) };
    }

    TObjectListing MaterializedViewLog() const
    {
        return { "SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', LOG_TABLE FROM "
                + Dba("DBA_MVIEW_LOGS", "USER_MVIEW_LOGS") + " WHERE LOG_OWNER " + C + " AND MASTER LIKE" + N,
            "MATERIALIZED VIEW LOG", LayoutColumns("MATERIALIZED VIEW LOG", { { "ログテーブル名", 200 } }) };
    }

    QString RefreshGroupTail() const { return " FROM ALL_REFRESH WHERE ROWNER " + C + " AND RNAME LIKE" + N; }

    TObjectListing RefreshGroup() const
    {
        return { "SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', NEXT_DATE, INTERVAL" + RefreshGroupTail(),
            "REFRESHGROUP", LayoutColumns("REFRESHGROUP", { { "次回更新日", 200 }, { "間隔", 140 } }) };
    }

    QString DatabaseLinkTail() const
    {
        return " FROM " + Dba("DBA_DB_LINKS", "ALL_DB_LINKS") + " WHERE OWNER " + C + " AND DB_LINK LIKE" + N;
    }

    TObjectListing DatabaseLink() const
    {
        return { "SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', USERNAME, HOST, CREATED"
                + DatabaseLinkTail(),
            "DATABASELINK",
            LayoutColumns("DATABASELINK", { { "ユーザーＩＤ", 200 }, { "接続先名", 200 }, { "作成日", 160 } }) };
    }

    // The constraints, from 10g only those of tables outside the recycle bin; fields are the kind, name, owner,
    // kind followed by the given list.
    QString ConstraintSelect(const char* before10g, const char* from10g) const
    {
        if (From(100000)) {
            return "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', " + QString::fromLatin1(from10g)
                + " FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER " + C + " AND C.CONSTRAINT_NAME LIKE" + N
                + " AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'";
        }
        return "SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', " + QString::fromLatin1(before10g)
            + " FROM ALL_CONSTRAINTS WHERE OWNER " + C + " AND CONSTRAINT_NAME LIKE" + N;
    }

    TObjectListing Constraint() const
    {
        return { ConstraintSelect("CONSTRAINT_TYPE, TABLE_NAME, STATUS", "C.CONSTRAINT_TYPE, C.TABLE_NAME, C.STATUS"),
            "CONSTRAINT",
            LayoutColumns("CONSTRAINT", { { "制約タイプ", 90 }, { "テーブル名", 110 }, { "状態", 70 } }) };
    }

    // The object name with the partition behind a point (from 8.0), and the later of the last DDL time and
    // the object's TIMESTAMP column; alias is "A.", "B." or empty.
    QString NameExpression(const QString& alias) const
    {
        if (!From(80000))
            return alias + "OBJECT_NAME, ";
        return alias + "OBJECT_NAME || DECODE(" + alias + "SUBOBJECT_NAME , NULL, NULL, '.' || " + alias
            + "SUBOBJECT_NAME) OBJECT_NAME, ";
    }
    static QString UpdateTime(const QString& alias)
    {
        return "GREATEST(" + alias + "LAST_DDL_TIME, TO_DATE(DECODE(" + alias + "TIMESTAMP, '0000-00-00:00:00:00', "
            + "TO_CHAR(" + alias + "LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), " + alias
            + "TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))";
    }
    QString RecycleBin() const { return Dba("DBA_RECYCLEBIN", "USER_RECYCLEBIN"); }

    TObjectListing General() const
    {
        const QString& K = P.Kind;
        TObjectListing listing;
        listing.ViewType = "SOURCE";
        const bool index = K == QLatin1String("INDEX");
        if (K == QLatin1String("TABLE") || K == QLatin1String("VIEW")) {
            listing.SQL = "SELECT B.OBJECT_TYPE, " + NameExpression("B.")
                + "B.OWNER, B.OBJECT_TYPE, DECODE(B.STATUS, 'INVALID', '*', ' ') STATUS, B.CREATED, " + UpdateTime("B.")
                + ", C.COMMENTS FROM ALL_OBJECTS B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.OBJECT_NAME = "
                  "C.TABLE_NAME AND B.OWNER "
                + C + " AND B.OBJECT_TYPE LIKE " + QuoteLiteral(K) + " AND B.OBJECT_NAME LIKE" + N;
            if (From(100000))
                listing.SQL += kLineBreak + "AND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM " + RecycleBin() + ")";
        } else if (index || K == QLatin1String("TRIGGER")) {
            listing.SQL = "SELECT OBJECT_TYPE, " + NameExpression({})
                + (index ? "OWNER, OBJECT_TYPE, '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "
                         : "OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, ")
                + "CREATED, " + UpdateTime({}) + ", ' ' FROM ALL_OBJECTS WHERE OWNER " + C + " AND OBJECT_TYPE LIKE "
                + QuoteLiteral(K) + " AND OBJECT_NAME LIKE" + N;
            if (From(100000)) {
                listing.SQL += kLineBreak + "AND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM " + RecycleBin()
                    + ") AND OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM " + RecycleBin() + "))";
            }
            if (index) {
                listing.FragmentField = 4;
                listing.FragmentShown = P.ShowFragment;
            }
        } else if (K == kAll) {
            listing.SQL = AllKinds();
        } else {
            listing.SQL = "SELECT OBJECT_TYPE, " + NameExpression({})
                + "OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, CREATED, " + UpdateTime({})
                + " FROM ALL_OBJECTS WHERE OWNER " + C + " AND OBJECT_TYPE LIKE " + QuoteLiteral(K)
                + " AND OBJECT_NAME LIKE" + N;
        }
        QList<TColumnDef> columns;
        if (index && P.ShowFragment)
            columns.append({ "断片化割合", 100 });
        columns += { { "状態", 50 }, { "作成日時", 160 }, { "更新日時", 160 }, { "コメント", 200 } };
        listing.Columns = LayoutColumns(listing.ViewType, columns);
        return listing;
    }

    QString AllKinds() const
    {
        QStringList lines;
        lines.append("SELECT A.OBJECT_TYPE, " + NameExpression("A.")
            + "A.OWNER, A.OBJECT_TYPE, DECODE(A.STATUS, 'INVALID', '*', ' ') STATUS, A.CREATED, " + UpdateTime("A.")
            + " , COALESCE(B.COMMENTS, '')  , '' FROM ALL_OBJECTS A LEFT JOIN ALL_TAB_COMMENTS B ON A.OWNER = B.OWNER "
              "AND A.OBJECT_NAME = B.TABLE_NAME WHERE A.OWNER "
            + C + " AND A.OBJECT_NAME LIKE " + N + " AND (A.OBJECT_TYPE NOT LIKE 'TABLE' OR B.OWNER IS NOT NULL)");
        if (From(100000))
            lines.append(AllKindsRecycleBin());
        lines += { "UNION ALL",
            "SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, CREATED  , ''  , ''"
                + DatabaseLinkTail(),
            "UNION ALL",
            "SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, NEXT_DATE  , ''  , ''"
                + RefreshGroupTail(),
            "UNION ALL",
            ConstraintSelect("'  ', NULL, NULL, '  ', TABLE_NAME", "'  ', NULL, NULL, '  ', C.TABLE_NAME") };
        return lines.join(kLineBreak);
    }

    // Objects in the recycle bin, and partitions of tables in it, are left out of the all-kinds listing.
    QString AllKindsRecycleBin() const
    {
        const QString bin = RecycleBin();
        // with DBA the recycle bin of every user holds objects of other owners than the listed ones
        const QString ownerTest = P.DBAMODE ? " AND B.OWNER " + C : QStringLiteral(" ");
        const auto partitions = [&](const char* view) {
            return "(SELECT B.OBJECT_NAME FROM " + QString::fromLatin1(view) + " A, " + bin
                + " B WHERE  A.TABLE_NAME = B.OBJECT_NAME" + ownerTest + ")";
        };
        return "AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM " + bin
            + ") AND A.OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM " + bin
            + ")) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND A.OBJECT_TYPE <> 'TABLE SUBPARTITION') OR "
              "(A.OBJECT_TYPE = 'TABLE PARTITION' AND A.OBJECT_NAME NOT IN "
            + partitions("ALL_TAB_PARTITIONS") + ") OR (A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN "
            + partitions("ALL_TAB_SUBPARTITIONS") + "))";
    }

    const TObjectListingParams& P;
    const QString C;
    const QString N;
};

} // namespace

bool FindTextApplies(const TObjectListingParams& params)
{
    return params.Find && !params.IsGrep && !params.FindText.trimmed().isEmpty();
}

QString NamePattern(const TObjectListingParams& params)
{
    if (!FindTextApplies(params))
        return kAll;
    const QString text = params.FindText.trimmed();
    if (params.FindAuto && !params.FindText.contains(kAll))
        return kAll + text + kAll;
    return text;
}

QString OwnerCondition(const TObjectListingParams& params)
{
    if (params.Owner != kAll)
        return LikeName(params.Owner);
    if (params.Disp == 2 && !params.ChosenUsers.isEmpty()) {
        QStringList quoted;
        for (const QString& user : params.ChosenUsers)
            quoted.append(QuoteLiteral(user));
        return "IN (" + quoted.join(QLatin1Char(',')) + ")";
    }
    return QStringLiteral("LIKE ") + QuoteLiteral(kAll);
}

TObjectListing BuildObjectListing(const TObjectListingParams& params)
{
    return TListingBuilder(params).Build();
}
