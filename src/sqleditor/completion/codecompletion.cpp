/*
 * Offers completions for the name at the cursor of an SQL editor. RunCodeAssist splits the token
 * at its points, finds out through dictionary queries what each part names, and maps the sequence
 * of kinds to a Choice: objects, columns or subprograms. The matching Fill function runs the list
 * query and adds the rows to a PopupBuilder, which makes the popup at the first row. The lookups
 * and the list share the caller's one query, so each must be finished before the next is prepared.
 * A failure while filling closes the popup and is passed on.
 */
#include "sqleditor/completion/codecompletion.h"

#include "platform/db/query.h"
#include "shell/kldict.h"
#include "shell/klsub.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/klparser.h"
#include "sqleditor/kltextutil.h"
#include "sqleditor/memo/klmemo.h"

#include <QHeaderView>

#include <optional>

namespace {

constexpr int kVersion8 = 80000;
constexpr int kVersion9 = 90000;
constexpr int kVersion10 = 100000;
constexpr int kVersion11 = 110000;
constexpr int kVersion121 = 120100;
constexpr int kKeywordPicture = 10;
// This value and the next two repeat entries of ObjectTypePicture (INDEX 46, PROCEDURE 51,
// FUNCTION 52); keep them in step.
constexpr int kPrimaryKeyPicture = 46;
constexpr int kProcedurePicture = 51;
constexpr int kFunctionPicture = 52;

// What one part of the token turned out to be. Partial is the unfinished last part of a token that
// does not end in a point; it is not looked up, but becomes the filter.
enum class PartKind { Partial, User, Table, Alias, Package, PackageSubprogram, Procedure };
enum class ListKind { Objects, Columns, Subprograms };

// The list to show, worked out from the kinds of the parts. For "scott.emp.sa", with SCOTT a user
// and EMP its table, it is Columns with owner SCOTT, object EMP and filter SA.
struct Choice
{
    ListKind list;
    QString owner;
    // The table, view or package whose members are listed; empty for ListKind::Objects, which
    // needs the owner alone.
    QString object;
    // The typed beginning in dictionary form. It does not go into the SQL: the whole list is
    // loaded and the popup gets the filter as its buffer.
    QString filter;
    // Set for a single unfinished part only, as a reserved word cannot follow an owner and a
    // point.
    bool keywords = false;
};

// The dictionary queries of one request, all on the caller's query.
class Dictionary
{
public:
    // Keeps a reference, so the query must outlive this object.
    Dictionary(platform::db::Query& query, int dbVer)
        : m_query(query)
        , m_dbVer(dbVer)
    {
    }

    // Tells from eof right after opening whether there is a row, without reading a value. The
    // query is closed again, so a result set the caller still had open on it would be lost.
    bool Exists(const QString& sql, const QList<std::pair<QString, QString>>& binds)
    {
        Prepare(sql, binds);
        m_query.open();
        const bool found = !m_query.eof();
        m_query.close();
        return found;
    }

    // Leaves the query closed with its SQL and values set; the caller opens it. The order matters:
    // the old result is closed before the SQL changes, and parameters are looked up by name only
    // once the SQL that holds them is set.
    void Prepare(const QString& sql, const QList<std::pair<QString, QString>>& binds)
    {
        m_query.close();
        m_query.setSql(sql);
        for (const auto& [name, value] : binds)
            m_query.paramByName(name).setAsWideString(value);
    }

    bool IsTable(const QString& owner, const QString& name)
    {
        return Exists(
            QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME "),
            { { "OWNER", owner }, { "TABLE_NAME", name } });
    }

    // From kVersion121 on the names stand in the SQL as literals instead of bind parameters. They
    // come from the editor's text and may hold a single quote, so they have to go through
    // QuoteLiteral.
    bool IsView(const QString& owner, const QString& name)
    {
        if (m_dbVer < kVersion121)
            return Exists(
                QStringLiteral("SELECT VIEW_NAME FROM ALL_VIEWS WHERE OWNER = :OWNER AND VIEW_NAME = :TABLE_NAME "),
                { { "OWNER", owner }, { "TABLE_NAME", name } });
        return Exists(QStringLiteral("SELECT VIEW_NAME FROM ALL_VIEWS WHERE OWNER = ") + QuoteLiteral(owner)
                + QStringLiteral(" AND VIEW_NAME = ") + QuoteLiteral(name) + u' ',
            {});
    }

    bool IsUser(const QString& name)
    {
        return Exists(QStringLiteral("SELECT * FROM ALL_USERS WHERE USERNAME = :USERNAME"), { { "USERNAME", name } });
    }

    // Object types count as packages here, so a type name followed by a point leads to the
    // subprogram list as well.
    bool IsPackage(const QString& owner, const QString& name)
    {
        return Exists(QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('PACKAGE', 'TYPE') "
                                     "AND OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME "),
            { { "OWNER", owner }, { "OBJECT_NAME", name } });
    }

    // The package name is a literal in both forms; below kVersion121 only owner and subprogram are
    // bound, and from there on nothing is, hence the empty bind list.
    bool IsPackageSubprogram(const QString& owner, const QString& package, const QString& name)
    {
        if (m_dbVer < kVersion121)
            return Exists(
                QStringLiteral("SELECT OBJECT_NAME FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = ")
                    + QuoteLiteral(package) + QStringLiteral(" AND OBJECT_NAME = :PROCEDURE_NAME "),
                { { "OWNER", owner }, { "PROCEDURE_NAME", name } });
        return Exists(QStringLiteral("SELECT OBJECT_NAME FROM ALL_ARGUMENTS WHERE OWNER = ") + QuoteLiteral(owner)
                + QStringLiteral(" AND PACKAGE_NAME = ") + QuoteLiteral(package) + QStringLiteral(" AND OBJECT_NAME = ")
                + QuoteLiteral(name) + u' ',
            {});
    }

    // Finds standalone procedures and functions; those inside a package are looked up by
    // IsPackageSubprogram.
    bool IsProcedure(const QString& owner, const QString& name)
    {
        return Exists(QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = "
                                     ":OBJECT_NAME AND OBJECT_TYPE IN ('PROCEDURE', 'FUNCTION') "),
            { { "OWNER", owner }, { "OBJECT_NAME", name } });
    }

    platform::db::Query& query() { return m_query; }
    int dbVer() const { return m_dbVer; }

private:
    platform::db::Query& m_query;
    int m_dbVer;
};

// The owner and table an alias stands for, from its table name as written in the statement.
std::pair<QString, QString> AliasTarget(const QString& tableName, const QString& userName)
{
    // Without a point the table is taken to lie in the user's own schema. "hr.emp" is cut at its
    // first point into owner and table, and both halves are normalized separately.
    const qsizetype dot = tableName.indexOf(u'.');
    if (dot < 0)
        return { userName, NormalizeErrorName(tableName) };
    return { NormalizeErrorName(tableName.left(dot)), NormalizeErrorName(tableName.mid(dot + 1)) };
}

// The table of the statement's first table-list entry with this alias (ASCII case ignored), if any.
std::optional<QString> FindAlias(const TklMemo& editor, const QString& alias)
{
    // The comments are stripped from a local list, so the editor's text stays as it is.
    QStringList lines = editor.Lines();
    StripScriptComments(lines, false);
    TklParseList columns;
    TklParseList tables;
    TklParseList orders;
    QStringList conditions;
    QStringList groups;
    QStringList havings;
    QString viewName;
    try {
        // The parser fills all these lists, but just the table list is read afterwards. It is
        // passed by reference, so the entries added before an exception are still there for the
        // search below.
        ParseStatement(lines.join(QStringLiteral("\r\n")), columns, tables, orders, conditions, groups, havings,
            QString(), viewName);
    } catch (...) {
        // the aliases read before the parse stopped are enough
    }
    for (int i = 0; i < tables.Count(); ++i) {
        if (tables.Alias(i).compare(alias, Qt::CaseInsensitive) == 0)
            return tables.ObjectName(i);
    }
    return std::nullopt;
}

// The popup picture for a dictionary OBJECT_TYPE, or -1 for a type not in the table, the same
// value FillColumns passes for a column outside the primary key.
int ObjectTypePicture(const QString& type)
{
    static const QHash<QString, int> pictures {
        { "TABLE", 45 },
        { "INDEX", 46 },
        { "VIEW", 47 },
        { "JAVA SOURCE", 48 },
        { "JAVA CLASS", 49 },
        { "JAVA RESOURCE", 50 },
        { "PROCEDURE", 51 },
        { "FUNCTION", 52 },
        { "PACKAGE", 53 },
        { "TYPE", 55 },
        { "TRIGGER", 57 },
        { "SEQUENCE", 58 },
        { "CLUSTER", 59 },
        { "SYNONYM", 60 },
        { "MATERIALIZED VIEW", 61 },
        { "MATERIALIZED VIEW LOG", 62 },
        { "REFRESH GROUP", 63 },
        { "DATABASE LINK", 64 },
        { "LIBRARY", 65 },
        { "CONSTRAINT", 66 },
    };
    return pictures.value(type, -1);
}

// Builds one UNION ALL over several dictionary views, because logs, refresh groups, database links
// and constraints are not read from ALL_OBJECTS. Each branch delivers name, type and a sort
// number, and the final ORDER BY groups the list by that number and then by name: tables (1),
// indexes (2), views (3) and so on to constraints (22).
QString ObjectsSQL(int dbVer, bool dba, const QString& owner)
{
    QString sql = QStringLiteral(
        "SELECT OBJECT_NAME, OBJECT_TYPE, CASE OBJECT_TYPE WHEN 'INDEX' THEN 2 WHEN 'VIEW' THEN 3 WHEN 'JAVA SOURCE' "
        "THEN 4 WHEN 'JAVA CLASS' THEN 5 WHEN 'JAVA RESOURCE' THEN 6 WHEN 'PROCEDURE' THEN 7 WHEN 'FUNCTION' THEN 8 "
        "WHEN 'PACKAGE' THEN 9 WHEN 'TYPE' THEN 11 WHEN 'TRIGGER' THEN 13 WHEN 'SEQUENCE' THEN 14 WHEN 'CLUSTER' THEN "
        "15 "
        "WHEN 'SYNONYM' THEN 16 WHEN 'MATERIALIZED VIEW' THEN 17 WHEN 'LIBRARY' THEN 21 ELSE 23 END AS ORDER_NO "
        "FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_TYPE IN ('INDEX', 'VIEW', 'JAVA SOURCE', 'JAVA CLASS', "
        "'JAVA RESOURCE', 'PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE', 'TRIGGER', 'SEQUENCE', 'CLUSTER', 'SYNONYM', "
        "'MATERIALIZED VIEW', 'LIBRARY') ");
    // True from 100000, the value of kVersion10, on. The condition belongs to the first SELECT, so
    // it has to be appended before the first UNION ALL.
    if (dbVer > 99999)
        sql += dba ? QStringLiteral("AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) ")
                   : QStringLiteral("AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) ");
    // Tables are left out of the type list above and come from this branch with sort number 1,
    // which puts them at the head of the list.
    sql += QStringLiteral(
        "UNION ALL SELECT A.OBJECT_NAME, A.OBJECT_TYPE, 1 FROM ALL_OBJECTS A INNER JOIN ALL_TAB_COMMENTS "
        "B ON A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME WHERE A.OWNER = :OWNER AND "
        "A.OBJECT_TYPE = 'TABLE' ");
    // With dba the DBA view is read, otherwise the USER view, which shows the logs of the current
    // user.
    sql += QStringLiteral("UNION ALL SELECT MASTER, 'MATERIALIZED VIEW LOG', 18 FROM %1 WHERE LOG_OWNER = :OWNER ")
               .arg(dba ? QStringLiteral("DBA_MVIEW_LOGS") : QStringLiteral("USER_MVIEW_LOGS"));
    sql += QStringLiteral("UNION ALL SELECT RNAME, 'REFRESH GROUP', 19 FROM ALL_REFRESH WHERE ROWNER = :OWNER ");
    sql += QStringLiteral("UNION ALL SELECT DB_LINK, 'DATABASE LINK', 20 FROM %1 WHERE OWNER = :OWNER ")
               .arg(dba ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS"));
    // From kVersion10 on the join with ALL_TABLES leaves out the constraints of dropped tables,
    // and with them those that belong to no table, such as constraints on views. The owner is a
    // literal in this branch while the others bind :OWNER, so FillObjects has to supply it both
    // ways.
    if (dbVer < kVersion10)
        sql += QStringLiteral(
            "UNION ALL SELECT CONSTRAINT_NAME, 'CONSTRAINT', 22 FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER ");
    else
        sql += QStringLiteral("UNION ALL SELECT B.CONSTRAINT_NAME, 'CONSTRAINT', 22 FROM ALL_TABLES A INNER JOIN "
                              "ALL_CONSTRAINTS B ON A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME WHERE B.OWNER = ")
            + QuoteLiteral(owner) + QStringLiteral(" AND A.DROPPED <> 'YES' ");
    sql += QStringLiteral("ORDER BY ORDER_NO, OBJECT_NAME");
    return sql;
}

// FillColumns reads the result by column name, so CHAR_USED and VIRTUAL_COLUMN must exist for
// every version. Where the dictionary view lacks them, constants under the same names stand in:
// 'B' below kVersion9 and 'NO' below kVersion11.
QString ColumnsSQL(int dbVer)
{
    QStringList lines { QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE ") };
    if (dbVer < kVersion9)
        lines << QStringLiteral(",DATA_LENGTH ") << QStringLiteral(",'B' CHAR_USED ");
    else
        lines << QStringLiteral(",CHAR_LENGTH ") << QStringLiteral(",CHAR_USED ");
    // VIRTUAL_COLUMN is a column of ALL_TAB_COLS, not of ALL_TAB_COLUMNS. ALL_TAB_COLS also lists
    // hidden columns, which is why the HIDDEN_COLUMN condition below goes with the same version
    // test.
    if (dbVer < kVersion11)
        lines << QStringLiteral(",'NO' VIRTUAL_COLUMN ") << QStringLiteral("FROM ALL_TAB_COLUMNS ");
    else
        lines << QStringLiteral(",VIRTUAL_COLUMN ") << QStringLiteral("FROM ALL_TAB_COLS ");
    lines << QStringLiteral("WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ");
    if (dbVer >= kVersion11)
        lines << QStringLiteral("AND HIDDEN_COLUMN = 'NO' ");
    lines << QStringLiteral("ORDER BY COLUMN_ID");
    return lines.join(u'\n');
}

// Finds the key's columns through the index that has the same owner and name as the primary key
// constraint. Below kVersion121 the text expects the parameters OWNER and NAME, from there on it
// has none; FillColumns must set them under the same version test.
QString PrimaryKeySQL(int dbVer, const QString& owner, const QString& table)
{
    if (dbVer < kVersion121)
        return QStringLiteral(
            "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = :OWNER AND "
            "A.TABLE_NAME = :NAME AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.INDEX_OWNER AND "
            "A.CONSTRAINT_NAME = B.INDEX_NAME");
    return QStringLiteral("SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = ")
        + QuoteLiteral(owner) + QStringLiteral(" AND A.TABLE_NAME = ") + QuoteLiteral(table)
        + QStringLiteral(
            " AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.INDEX_OWNER AND A.CONSTRAINT_NAME = B.INDEX_NAME");
}

// A name with at least one argument row lacking ARGUMENT_NAME, as a function's return value has,
// is listed as FUNCTION, and the remaining names as PROCEDURE. The NOT IN keeps a function that
// also has named arguments out of the second half, and GROUP BY reduces overloads to one row.
QString SubprogramsSQL(int dbVer, const QString& owner, const QString& package)
{
    const QString packageLiteral = QuoteLiteral(package);
    // Used three times in the text. FillSubprograms binds OWNER under the same version test, so
    // the two must change together.
    const QString ownerCondition = dbVer < kVersion121 ? QStringLiteral(":OWNER") : QuoteLiteral(owner);
    return QStringLiteral("SELECT SUBPGM.SUBPGM_NAME, SUBPGM.SUBPGM_TYPE FROM (SELECT OBJECT_NAME  AS SUBPGM_NAME, "
                          "'FUNCTION' AS SUBPGM_TYPE FROM ALL_ARGUMENTS WHERE OWNER = ")
        + ownerCondition + QStringLiteral(" AND PACKAGE_NAME = ") + packageLiteral
        + QStringLiteral(" AND ARGUMENT_NAME IS NULL GROUP BY OBJECT_NAME UNION SELECT OBJECT_NAME  AS SUBPGM_NAME, "
                         "'PROCEDURE' AS SUBPGM_TYPE FROM ALL_ARGUMENTS WHERE OWNER = ")
        + ownerCondition + QStringLiteral(" AND PACKAGE_NAME = ") + packageLiteral
        + QStringLiteral(" AND ARGUMENT_NAME IS NOT NULL AND OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM ALL_ARGUMENTS "
                         "WHERE OWNER = ")
        + ownerCondition + QStringLiteral(" AND PACKAGE_NAME = ") + packageLiteral
        + QStringLiteral(" AND ARGUMENT_NAME IS NULL) GROUP BY OBJECT_NAME) SUBPGM");
}

// The popup, made before the first candidate of a list.
class PopupBuilder
{
public:
    PopupBuilder(TklMemo* editor, QWidget* owner, int x, int y)
        : m_editor(editor)
        , m_owner(owner)
        , m_x(x)
        , m_y(y)
    {
    }

    // Makes the popup on the first call and returns that one afterwards, so later headings are
    // ignored. A list without rows never gets here, and then no popup exists at all.
    TklCodeAssist* Popup(const QString& first, const QString& second)
    {
        if (m_popup)
            return m_popup;
        m_popup = new TklCodeAssist(m_editor, m_owner, m_x, m_y);
        // Registered with the editor at once, before it is filled: if a later row fails, the
        // CloseCodeAssist call in RunCodeAssist works through the editor. While this pointer is
        // set, RunCodeAssist starts no second popup.
        m_editor->CodeAssist = m_popup;
        m_popup->setHeaderLabels({ first, second });
        m_popup->setColumnWidth(0, m_editor->CASize.ColumnWidth[0]);
        m_popup->setColumnWidth(1, m_editor->CASize.ColumnWidth[1]);
        return m_popup;
    }

    // The three lists run in parallel, with the same index meaning the same row, so each call
    // appends exactly one element to every list.
    void Add(const QString& first, const QString& second, const QString& caption, const QString& sub, int picture)
    {
        TklCodeAssist* popup = Popup(first, second);
        popup->CaptionList.append(caption);
        popup->SubItemList.append(sub);
        popup->ImageList.append(picture);
    }

    // Null when no row was added. The builder does not delete the popup.
    TklCodeAssist* Result() const { return m_popup; }

private:
    TklMemo* m_editor;
    QWidget* m_owner;
    int m_x;
    int m_y;
    TklCodeAssist* m_popup = nullptr;
};

// Reads the query's current row without moving it. Before version 9 the character length is taken
// from DATA_LENGTH, as the SQL for those versions delivers no column named CHAR_LENGTH.
TColumnSizeValues SizeValues(platform::db::Query& query, bool beforeVersion9)
{
    TColumnSizeValues values;
    values.DATA_LENGTH = query.fieldByName(QStringLiteral("DATA_LENGTH")).value();
    values.DATA_PRECISION = query.fieldByName(QStringLiteral("DATA_PRECISION")).value();
    values.DATA_SCALE = query.fieldByName(QStringLiteral("DATA_SCALE")).value();
    values.CHAR_LENGTH = beforeVersion9 ? values.DATA_LENGTH : query.fieldByName(QStringLiteral("CHAR_LENGTH")).value();
    values.CHAR_USED = query.fieldByName(QStringLiteral("CHAR_USED")).asString();
    return values;
}

// "VARCHAR2" with "10" gives "VARCHAR2(10)"; a type without a size, such as "DATE", stays as it
// is.
QString TypeWithSize(const QString& type, const QString& size)
{
    return size.isEmpty() ? type : type + u'(' + size + u')';
}

// Lists the owner's objects in the order of the SQL and puts the reserved words after them. With
// choice.keywords set, the words alone are enough to open the popup, even for a schema without
// objects.
void FillObjects(
    Dictionary& dictionary, PopupBuilder& builder, const Choice& choice, bool dba, const QStringList& keywords)
{
    const QString first = QStringLiteral("オブジェクト名");
    const QString second = QStringLiteral("タイプ");
    platform::db::Query& query = dictionary.query();
    dictionary.Prepare(ObjectsSQL(dictionary.dbVer(), dba, choice.owner), { { "OWNER", choice.owner } });
    query.open();
    while (!query.eof()) {
        const QString type = query.fieldByName(QStringLiteral("OBJECT_TYPE")).asString();
        builder.Add(
            first, second, query.fieldByName(QStringLiteral("OBJECT_NAME")).asString(), type, ObjectTypePicture(type));
        query.next();
    }
    query.close();
    if (choice.keywords) {
        for (const QString& word : keywords)
            builder.Add(first, second, word, QStringLiteral("KEYWORD"), kKeywordPicture);
    }
}

void FillColumns(Dictionary& dictionary, PopupBuilder& builder, const Choice& choice)
{
    platform::db::Query& query = dictionary.query();
    const int dbVer = dictionary.dbVer();
    // Asked before Prepare because it is handed the same query; called later, it could disturb the
    // column list being read.
    const QString semantics = GetNlsLengthSemantics(query);
    dictionary.Prepare(ColumnsSQL(dbVer), { { "OWNER", choice.owner }, { "TABLENAME", choice.object } });
    query.open();
    // Left before the first Add, so a table without visible columns opens no popup, not even one
    // holding just "*".
    if (query.eof()) {
        query.close();
        return;
    }
    QStringList keyColumns;
    {
        // The column query is already open on its first row, so the key columns need a query of
        // their own on the same connection. The block ends its life before the rows are added.
        platform::db::Query keys(query.connection());
        keys.setSql(PrimaryKeySQL(dbVer, choice.owner, choice.object));
        if (dbVer < kVersion121) {
            keys.paramByName(QStringLiteral("OWNER")).setAsWideString(choice.owner);
            keys.paramByName(QStringLiteral("NAME")).setAsWideString(choice.object);
        }
        keys.open();
        for (; !keys.eof(); keys.next())
            keyColumns.append(keys.fieldByName(QStringLiteral("COLUMN_NAME")).asString());
        keys.close();
    }
    const QString first = QStringLiteral("列名");
    const QString second = QStringLiteral("データ型");
    // Stands first in the list, so "emp." can be completed to "emp.*".
    builder.Add(first, second, QStringLiteral("*"), QString(), -1);
    for (; !query.eof(); query.next()) {
        const QString name = query.fieldByName(QStringLiteral("COLUMN_NAME")).asString();
        QString type;
        // A virtual column shows the word VIRTUAL in place of its data type and size.
        if (query.fieldByName(QStringLiteral("VIRTUAL_COLUMN")).asString() == u"YES") {
            type = QStringLiteral("VIRTUAL");
        } else {
            const QString dataType = query.fieldByName(QStringLiteral("DATA_TYPE")).asString();
            // The session's length semantics go into the size text together with the column's own
            // CHAR_USED.
            type = TypeWithSize(dataType, ColumnSizeText(dataType, SizeValues(query, dbVer < kVersion9), semantics));
        }
        builder.Add(first, second, name, type, keyColumns.contains(name) ? kPrimaryKeyPicture : -1);
    }
    query.close();
}

void FillSubprograms(Dictionary& dictionary, PopupBuilder& builder, const Choice& choice)
{
    platform::db::Query& query = dictionary.query();
    // The bind list must match the SQL text: OWNER is a parameter below kVersion121 only, and
    // binding it later would look up a name the text does not hold.
    dictionary.Prepare(SubprogramsSQL(dictionary.dbVer(), choice.owner, choice.object),
        dictionary.dbVer() < kVersion121 ? QList<std::pair<QString, QString>> { { "OWNER", choice.owner } }
                                         : QList<std::pair<QString, QString>> {});
    query.open();
    for (; !query.eof(); query.next()) {
        const QString type = query.fieldByName(QStringLiteral("SUBPGM_TYPE")).asString();
        builder.Add(QStringLiteral("プログラム名"), QStringLiteral("タイプ"),
            query.fieldByName(QStringLiteral("SUBPGM_NAME")).asString(), type,
            type == u"PROCEDURE" ? kProcedurePicture : kFunctionPicture);
    }
    query.close();
}

} // namespace

// Brings a name as typed into the form the dictionary stores: emp becomes EMP, while "Emp" in
// double quotes loses the quotes and keeps its case.
QString ToDictionaryName(const QString& name)
{
    if (!name.contains(u'"'))
        return name.toUpper();
    QString plain = name;
    plain.remove(u'"');
    return plain;
}

void RunCodeAssist(TklMemo* editor, QWidget* owner, platform::db::Query& query, const QString& userName, int DBVer,
    bool DBAMODE, int X, int Y)
{
    // A popup that is still open blocks a new request, so an editor has one at a time.
    if (!editor || !GlobalOption.CodeAssist || editor->CodeAssist)
        return;
    QString token = editor->GetCodeAssistToken();
    // A token made up of points alone names nothing. An empty token goes on: split gives one empty
    // part, which leads to the user's whole object list with the reserved words.
    if (!token.isEmpty() && token.count(u'.') == token.size())
        return;
    // After a closing point all parts are complete names and the members of the last one are
    // wanted. "scott.emp." lists the columns of EMP, whereas "scott.emp" lists the objects of
    // SCOTT filtered by EMP.
    const bool dotMode = token.endsWith(u'.');
    if (dotMode)
        token.chop(1);
    QStringList parts = token.split(u'.');
    if (parts.size() >= 5)
        return;
    // Switched on before the first Prepare, which looks its parameters up by name.
    query.setParamCreation(true);
    Dictionary dictionary(query, DBVer);

    QList<PartKind> kinds;
    std::pair<QString, QString> aliasTarget;
    // The order of the tests decides when a name fits several kinds: table or view first, then,
    // for the first part only, alias and user, then package, package subprogram and standalone
    // procedure. Each part found costs one or more queries.
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        if (last && !dotMode) {
            kinds.append(PartKind::Partial);
            break;
        }
        const QString name = ToDictionaryName(parts[i]);
        // The first part is looked up in the logon user's schema, later ones in the schema the
        // first part names. In "scott.emp." SCOTT is recognized as a user, then EMP is searched
        // with owner SCOTT.
        const QString owner = i == 0 ? userName : ToDictionaryName(parts[0]);
        if (dictionary.IsTable(owner, name) || dictionary.IsView(owner, name)) {
            kinds.append(PartKind::Table);
            continue;
        }
        if (i == 0) {
            // The alias is passed as typed, as FindAlias compares without regard to case. The
            // target is kept aside because the columns belong to the table behind the alias, not
            // to the name in the token.
            if (const auto table = FindAlias(*editor, parts[i])) {
                kinds.append(PartKind::Alias);
                aliasTarget = AliasTarget(*table, userName);
                continue;
            }
            if (dictionary.IsUser(name)) {
                kinds.append(PartKind::User);
                continue;
            }
        }
        if (dictionary.IsPackage(owner, name)) {
            kinds.append(PartKind::Package);
            continue;
        }
        if (i > 0) {
            // The second part can be a subprogram of the user's own package (pkg.proc); from the
            // third part on, the first is the owner and the part before is the package
            // (scott.pkg.proc).
            const QString subprogramOwner = i == 1 ? userName : ToDictionaryName(parts[0]);
            if (dictionary.IsPackageSubprogram(subprogramOwner, ToDictionaryName(parts[i - 1]), name)) {
                kinds.append(PartKind::PackageSubprogram);
                continue;
            }
        }
        if (dictionary.IsProcedure(owner, name)) {
            kinds.append(PartKind::Procedure);
            continue;
        }
        // A part that cannot be resolved ends the request quietly; nothing is guessed from the
        // parts before it.
        return;
    }

    const auto part = [&parts](int i) { return ToDictionaryName(parts[i]); };
    using K = PartKind;
    // The kinds must match a sequence in number and order. Those not listed, such as a package
    // followed by one of its subprograms, leave choice empty and open nothing. Sequences that
    // begin with User take the owner from the first part; the others use the logon user or the
    // owner behind the alias.
    std::optional<Choice> choice;
    if (kinds == QList<K> { K::Partial })
        choice = Choice { ListKind::Objects, userName, {}, part(0), true };
    else if (kinds == QList<K> { K::User })
        choice = Choice { ListKind::Objects, part(0), {}, {}, false };
    else if (kinds == QList<K> { K::Table })
        choice = Choice { ListKind::Columns, userName, part(0), {} };
    else if (kinds == QList<K> { K::Alias })
        choice = Choice { ListKind::Columns, aliasTarget.first, aliasTarget.second, {} };
    else if (kinds == QList<K> { K::Package })
        choice = Choice { ListKind::Subprograms, userName, part(0), {} };
    else if (kinds == QList<K> { K::User, K::Partial })
        choice = Choice { ListKind::Objects, part(0), {}, part(1), false };
    else if (kinds == QList<K> { K::User, K::Table })
        choice = Choice { ListKind::Columns, part(0), part(1), {} };
    else if (kinds == QList<K> { K::User, K::Package })
        choice = Choice { ListKind::Subprograms, part(0), part(1), {} };
    else if (kinds == QList<K> { K::Table, K::Partial })
        choice = Choice { ListKind::Columns, userName, part(0), part(1) };
    else if (kinds == QList<K> { K::Alias, K::Partial })
        choice = Choice { ListKind::Columns, aliasTarget.first, aliasTarget.second, part(1) };
    else if (kinds == QList<K> { K::Package, K::Partial })
        choice = Choice { ListKind::Subprograms, userName, part(0), part(1) };
    else if (kinds == QList<K> { K::User, K::Table, K::Partial })
        choice = Choice { ListKind::Columns, part(0), part(1), part(2) };
    else if (kinds == QList<K> { K::User, K::Package, K::Partial })
        choice = Choice { ListKind::Subprograms, part(0), part(1), part(2) };
    if (!choice)
        return;

    PopupBuilder builder(editor, owner, X, Y);
    try {
        switch (choice->list) {
        case ListKind::Objects:
            FillObjects(dictionary, builder, *choice, DBAMODE, editor->ReserveWordList());
            break;
        case ListKind::Columns:
            FillColumns(dictionary, builder, *choice);
            break;
        case ListKind::Subprograms:
            FillSubprograms(dictionary, builder, *choice);
            break;
        }
    } catch (...) {
        // Takes down a popup that is only partly filled, so the next request is not blocked by it;
        // the caller still gets the exception.
        editor->CloseCodeAssist();
        throw;
    }
    TklCodeAssist* popup = builder.Result();
    if (!popup)
        return;
    // The buffer is set after all rows are added and before ShowItems, so that the row count read
    // below is that of the filtered list. After a closing point there is no typed beginning to
    // hand over.
    if (!dotMode)
        popup->SetBuffer(choice->filter);
    popup->ShowItems();
    // A single candidate is accepted as if Return had been pressed, without showing the popup.
    if (popup->topLevelItemCount() == 1) {
        popup->Accept(QChar(u'\r'));
        return;
    }
    popup->show();
    popup->raise();
    popup->setFocus();
    // The filter may have left no row; the popup then stays open with nothing selected.
    if (popup->topLevelItemCount() > 0)
        popup->setCurrentItem(popup->topLevelItem(0));
}
