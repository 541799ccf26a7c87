/*
 * Rebuilds CREATE statements as text by querying dictionary views and pasting the values into
 * fixed templates. A GET_DDL call checks its arguments, chooses the family of views to read, and
 * hands over to one builder for the kind of object. Each builder starts with a query for the
 * object itself and returns an empty string when that finds nothing, which the caller turns into
 * the single "not found" error. Table DDL also depends on two switches kept in the runtime's
 * package state, so a SET_TRANSFORM_PARAM call changes the GET_DDL calls that come after it.
 */
#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/sessionquery.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/session/sqlite.h"

#include <QRegularExpression>

// DBMS_METADATA.GET_DDL: the DDL that creates an object, rebuilt from the dictionary views the caller may read, in
// the layout the server gives with its default transform (segment attributes and storage shown, no terminator).

namespace platform::db::embedded::plsql {

namespace {

using Rows = std::vector<std::vector<QVariant>>;

// SQL NULL becomes a null QString, which callers can compare with a literal or test with
// isEmpty(). Where NULL has a meaning of its own, such as a missing precision or default, the
// callers test the QVariant before converting it.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// The dictionary views GET_DDL reads: the ALL_ views for the caller's own objects, the DBA_ views for another
// schema's, which need SELECT_CATALOG_ROLE.
// The handle SET_TRANSFORM_PARAM takes for the transform of the session's GET_DDL calls.
constexpr qint64 kSessionTransform = -1;

// Handed by reference to every builder so that one choice of view family holds for the whole
// statement. It keeps a reference to the call's context and so must not outlive that call; views
// holds the prefix, "ALL_" or "DBA_".
struct Dictionary
{
    Context& ctx;
    QString views;
};

// The rows of a dictionary query with the object's owner and name bound as :OWNER and :NAME.
Rows objectRows(const Dictionary& d, const QString& sql, const QString& owner, const QString& name)
{
    // Every "ALL_" in the query is replaced, so a join of three views switches as a whole:
    // ALL_INDEXES becomes DBA_INDEXES. A query passed here must therefore not contain "ALL_" in a
    // literal or a column name. Owner and name are bound, not pasted in, so the replacement can't
    // touch them.
    return sessionRows(d.ctx, QString(sql).replace(QStringLiteral("ALL_"), d.views),
        { inputBind(QStringLiteral("OWNER"), owner), inputBind(QStringLiteral("NAME"), name) });
}

// The two parts are quoted separately with the dot between them; quoting the joined text would
// make it one identifier.
QString qualified(const QString& owner, const QString& name)
{
    return quoteName(owner) + u'.' + quoteName(name);
}

// Takes the name from the first column of each row and keeps the row order, so the query has to
// select the name first and sort by position where order matters. No rows give an empty string.
QString quotedList(const Rows& rows)
{
    QStringList names;
    for (const auto& row : rows)
        names.append(quoteName(text(row[0])));
    return names.join(QStringLiteral(", "));
}

// The four extent figures come from the dictionary row and the rest of the clause is fixed text.
// Tables and indexes share it, so a change here alters both kinds of DDL.
QString storageClause(
    const QVariant& initial, const QVariant& next, const QVariant& minExtents, const QVariant& maxExtents)
{
    return QStringLiteral("\n  STORAGE(INITIAL %1 NEXT %2 MINEXTENTS %3 MAXEXTENTS %4\n  PCTINCREASE 0 FREELISTS 1 "
                          "FREELIST GROUPS 1\n  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)")
        .arg(text(initial), text(next), text(minExtents), text(maxExtents));
}

// The physical attributes of an index, as they follow its column list or a constraint's USING INDEX.
QString indexAttributes(const Dictionary& d, const QString& owner, const QString& name)
{
    const Rows rows = objectRows(d,
        QStringLiteral("SELECT PCT_FREE, INI_TRANS, MAX_TRANS, LOGGING, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
                       "MAX_EXTENTS, TABLESPACE_NAME FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"),
        owner, name);
    // A key constraint without an index arrives here with a null owner and name, which match no
    // row. The empty result tells tableDdl to leave out USING INDEX.
    if (rows.empty())
        return QString();
    const auto& r = rows.front();
    // NOLOGGING brings its own leading blank because %3 and %4 touch; a logging index gets no word
    // at all. With 10, 2, 255 and YES the text starts "PCTFREE 10 INITRANS 2 MAXTRANS 255 COMPUTE
    // STATISTICS ".
    return QStringLiteral("PCTFREE %1 INITRANS %2 MAXTRANS %3%4 COMPUTE STATISTICS ")
               .arg(text(r[0]), text(r[1]), text(r[2]), text(r[3]) == u"NO" ? QStringLiteral(" NOLOGGING") : QString())
        + storageClause(r[4], r[5], r[6], r[7]) + QStringLiteral("\n  TABLESPACE ") + quoteName(text(r[8])) + u' ';
}

// Writes a built-in type with the length or precision that its kind takes. The row is one from
// tableDdl's column query, where index 0 is the column name and the type fields start at index 1,
// so that SELECT list and these indexes must change together.
QString columnType(const std::vector<QVariant>& c)
{
    // DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED
    const QString type = text(c[1]);
    if (type == u"NUMBER") {
        // Precision and scale both NULL mean a plain NUMBER. A NULL precision with scale 0 gives
        // NUMBER(*,0), and 10 with 2 gives NUMBER(10,2).
        if (c[3].isNull() && c[4].isNull())
            return type;
        return QStringLiteral("NUMBER(%1,%2)").arg(c[3].isNull() ? QStringLiteral("*") : text(c[3]), text(c[4]));
    }
    if (type == u"FLOAT")
        return QStringLiteral("FLOAT(%1)").arg(text(c[3]));
    // The length is CHAR_LENGTH, and CHAR_USED tells its unit: 20 with "C" gives VARCHAR2(20
    // CHAR), 20 with another value gives VARCHAR2(20).
    if (type == u"VARCHAR2" || type == u"CHAR")
        return QStringLiteral("%1(%2%3)")
            .arg(type, text(c[5]), text(c[6]) == u"C" ? QStringLiteral(" CHAR") : QString());
    // National character types are measured in characters by definition, so they take no CHAR
    // suffix.
    if (type == u"NVARCHAR2" || type == u"NCHAR")
        return QStringLiteral("%1(%2)").arg(type, text(c[5]));
    // These are sized in bytes, hence DATA_LENGTH in place of CHAR_LENGTH.
    if (type == u"RAW" || type == u"UROWID")
        return QStringLiteral("%1(%2)").arg(type, text(c[2]));
    // Any other type is written just as the dictionary names it, so a precision it needs has to be
    // part of that name already.
    return type;
}

// ENABLE, DISABLE or ENABLE NOVALIDATE, from a constraint's STATUS and VALIDATED, after DEFERRABLE [INITIALLY
// DEFERRED] for a constraint that may be deferred.
QString constraintState(
    const QString& status, const QString& validated, const QString& deferrable, const QString& deferred)
{
    // The deferrable part comes first and ends in a blank, so the state word can follow directly.
    // ENABLED, NOT VALIDATED, DEFERRABLE and DEFERRED together give "DEFERRABLE INITIALLY DEFERRED
    // ENABLE NOVALIDATE".
    QString state;
    if (deferrable == u"DEFERRABLE")
        state = deferred == u"DEFERRED" ? QStringLiteral("DEFERRABLE INITIALLY DEFERRED ")
                                        : QStringLiteral("DEFERRABLE ");
    // Tested before VALIDATED, so a disabled constraint is written as DISABLE whatever its
    // validation state.
    if (status != u"ENABLED")
        return state + QStringLiteral("DISABLE");
    return state + (validated == u"NOT VALIDATED" ? QStringLiteral("ENABLE NOVALIDATE") : QStringLiteral("ENABLE"));
}

// Sequence limits can be too large for a 64-bit integer and may arrive as a double, which
// toString() could write with an exponent. Format 'f' with no decimals writes plain digits
// instead.
QString sequenceNumber(const QVariant& v)
{
    return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 0) : text(v);
}

// The identity clause of each identity column of the table, its sequence's options starting where the sequence
// stands, so that a copy goes on after the rows it holds.
QHash<QString, QString> identityClauses(const Dictionary& d, const QString& owner, const QString& name)
{
    // Keyed by column name, so tableDdl can look a clause up while it walks the columns. A table
    // without identity columns gives an empty hash.
    QHash<QString, QString> clauses;
    const Rows rows = objectRows(d,
        QStringLiteral("SELECT I.COLUMN_NAME, I.GENERATION_TYPE, S.MIN_VALUE, S.MAX_VALUE, S.INCREMENT_BY, "
                       "S.LAST_NUMBER, S.CACHE_SIZE, S.ORDER_FLAG, S.CYCLE_FLAG, C.DEFAULT_ON_NULL FROM "
                       "ALL_TAB_IDENTITY_COLS I JOIN ALL_SEQUENCES S ON S.SEQUENCE_OWNER = I.OWNER AND "
                       "S.SEQUENCE_NAME = I.SEQUENCE_NAME JOIN ALL_TAB_COLUMNS C ON C.OWNER = I.OWNER AND "
                       "C.TABLE_NAME = I.TABLE_NAME AND C.COLUMN_NAME = I.COLUMN_NAME WHERE I.OWNER = :OWNER AND "
                       "I.TABLE_NAME = :NAME"),
        owner, name);
    for (const auto& r : rows) {
        const qint64 cache = r[6].toLongLong();
        // ALWAYS is decided first; DEFAULT_ON_NULL matters just for the other generation types,
        // where YES adds ON NULL to BY DEFAULT.
        const QString generation = text(r[1]) == u"ALWAYS" ? QStringLiteral("ALWAYS")
            : text(r[9]) == u"YES"                         ? QStringLiteral("BY DEFAULT ON NULL")
                                                           : QStringLiteral("BY DEFAULT");
        // START WITH takes LAST_NUMBER (r[5]), not MIN_VALUE. With last number 21, step 1, limits
        // 1 and 999, cache 20 and both flags N, the options read START WITH 21 INCREMENT BY 1
        // MINVALUE 1 MAXVALUE 999 CACHE 20 NOORDER NOCYCLE. The clause opens with a blank because
        // it is appended straight to the column's type.
        clauses.insert(text(r[0]),
            QStringLiteral(" GENERATED %1 AS IDENTITY (START WITH %2 INCREMENT BY %3 MINVALUE %4 MAXVALUE %5 %6 %7 %8)")
                .arg(generation, sequenceNumber(r[5]), sequenceNumber(r[4]), sequenceNumber(r[2]), sequenceNumber(r[3]),
                    cache > 1 ? QStringLiteral("CACHE %1").arg(cache) : QStringLiteral("NOCACHE"),
                    text(r[7]) == u"Y" ? QStringLiteral("ORDER") : QStringLiteral("NOORDER"),
                    text(r[8]) == u"Y" ? QStringLiteral("CYCLE") : QStringLiteral("NOCYCLE")));
    }
    return clauses;
}

// The storage clauses of the table's nested-table columns.
QString nestedTableClauses(const Dictionary& d, const QString& owner, const QString& name)
{
    // Stays empty for a table without nested tables, so tableDdl can append the result without a
    // test. Sorting by column keeps the text the same from call to call.
    QString clauses;
    for (const auto& n : objectRows(d,
             QStringLiteral("SELECT PARENT_TABLE_COLUMN, TABLE_NAME FROM ALL_NESTED_TABLES WHERE OWNER = :OWNER AND "
                            "PARENT_TABLE_NAME = :NAME ORDER BY PARENT_TABLE_COLUMN"),
             owner, name))
        clauses += QStringLiteral("\n NESTED TABLE %1 STORE AS %2").arg(quoteName(text(n[0])), quoteName(text(n[1])));
    return clauses;
}

// PARTITION BY with the table's partitions: their bounds or values as the dictionary writes them.
QString partitionClause(const Dictionary& d, const QString& owner, const QString& name)
{
    const Rows tables = objectRows(d,
        QStringLiteral("SELECT PARTITIONING_TYPE, INTERVAL FROM ALL_PART_TABLES WHERE OWNER = :OWNER AND TABLE_NAME "
                       "= :NAME"),
        owner, name);
    // No row means the table isn't partitioned, and the empty result adds nothing to its DDL.
    if (tables.empty())
        return QString();
    const QString type = text(tables.front()[0]);
    // An index can have the same name as the table, so the object type is part of the condition;
    // TRIM lets a blank-padded value match too. The key columns must keep their position, since
    // the bounds below list their values in that order.
    const Rows keys = objectRows(d,
        QStringLiteral("SELECT COLUMN_NAME FROM ALL_PART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME AND "
                       "TRIM(OBJECT_TYPE) = 'TABLE' ORDER BY COLUMN_POSITION"),
        owner, name);
    QStringList partitions;
    for (const auto& p : objectRows(d,
             QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE FROM ALL_TAB_PARTITIONS WHERE TABLE_OWNER = :OWNER "
                            "AND TABLE_NAME = :NAME ORDER BY PARTITION_POSITION"),
             owner, name)) {
        // HIGH_VALUE is already SQL text and is pasted in unquoted: 100 on a RANGE table gives
        // VALUES LESS THAN (100), on a LIST table VALUES (100). A partition of another type, such
        // as HASH, has no bound and is written by name alone.
        QString partition = QStringLiteral("PARTITION ") + quoteName(text(p[0]));
        if (type == u"RANGE")
            partition += QStringLiteral(" VALUES LESS THAN (") + text(p[1]) + u')';
        else if (type == u"LIST")
            partition += QStringLiteral(" VALUES (") + text(p[1]) + u')';
        partitions.append(partition);
    }
    // Holds an expression just for interval partitioning. The syntax wants the INTERVAL clause
    // after the key columns and before the list of partitions.
    const QString interval = text(tables.front()[1]);
    return QStringLiteral("\n  PARTITION BY ") + type + QStringLiteral(" (") + quotedList(keys) + u')'
        + (interval.isEmpty() ? QString() : QStringLiteral(" INTERVAL (") + interval + u')') + QStringLiteral(" \n (")
        + partitions.join(QStringLiteral(", \n ")) + QStringLiteral(") ");
}

// The session's transform parameters of the DDL that GET_DDL writes (SET_TRANSFORM_PARAM).
struct DdlTransform
{
    bool constraints = true; // the table's keys and checks other than NOT NULL
    bool refConstraints = true; // the table's foreign keys
};

// Created with its defaults on first use and then kept by the runtime under the package name. The
// slot is untyped, so the cast holds only as long as nothing else is stored under "DBMS_METADATA".
// The caller gets a reference to the live object, and a write through it is seen by the next
// GET_DDL.
DdlTransform& sessionTransform(Context& ctx)
{
    std::shared_ptr<void>& state = ctx.runtime.serverPackageState(QStringLiteral("DBMS_METADATA"));
    if (!state)
        state = std::make_shared<DdlTransform>();
    return *static_cast<DdlTransform*>(state.get());
}

// Collects constraints before columns, because a column's text includes its NOT NULL, and then
// joins columns, keys and checks, and foreign keys into one list. Physical clauses follow for a
// permanent table. The result is empty when neither a relational nor an object table has the name.
QString tableDdl(const Dictionary& d, const QString& owner, const QString& name, const DdlTransform& transform)
{
    // A relational table, else an object table, whose rows are of its object type.
    const QString attributes = QStringLiteral(
        "SELECT PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
        "TABLESPACE_NAME, LOGGING, COMPRESSION, TEMPORARY, DURATION%1 FROM %2 WHERE OWNER = :OWNER AND TABLE_NAME = "
        ":NAME");
    // Both queries share the same 13 leading columns, so t[0] to t[12] mean the same whichever one
    // answers; the object table query adds the type's owner and name as t[13] and t[14].
    Rows tables = objectRows(d, attributes.arg(QString(), QStringLiteral("ALL_TABLES")), owner, name);
    if (tables.empty())
        tables = objectRows(d,
            attributes.arg(QStringLiteral(", TABLE_TYPE_OWNER, TABLE_TYPE"), QStringLiteral("ALL_OBJECT_TABLES")),
            owner, name);
    if (tables.empty())
        return QString();
    const auto& t = tables.front();
    // The row's width tells which query answered: 13 values for a relational table, 15 for an
    // object table. A column added to the shared list shifts this limit and the indexes of the
    // type's owner and name.
    const bool objectTable = t.size() > 13;
    const Rows columns = objectRows(d,
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, "
                       "CHAR_USED, DATA_DEFAULT, DATA_TYPE_OWNER FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND "
                       "TABLE_NAME = :NAME ORDER BY COLUMN_ID"),
        owner, name);
    const QHash<QString, QString> identities = identityClauses(d, owner, name);
    const Rows constraints = objectRows(d,
        QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
                       "DELETE_RULE, STATUS, VALIDATED, GENERATED, INDEX_OWNER, INDEX_NAME, DEFERRABLE, DEFERRED FROM "
                       "ALL_CONSTRAINTS "
                       "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY CASE CONSTRAINT_TYPE WHEN 'R' THEN 1 "
                       "ELSE 0 END"),
        owner, name);
    // Takes the owner as an argument because the parent key of a foreign key may be in another
    // schema. The order by POSITION pairs the columns of a foreign key with those of its parent
    // key, so it must stay.
    const auto consColumns = [&](const QString& conOwner, const QString& conName) {
        return objectRows(d,
            QStringLiteral("SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = "
                           ":NAME ORDER BY POSITION"),
            conOwner, conName);
    };
    // A name is written only when the user gave it; a generated one is left out so that the target
    // database makes its own. The result starts with a blank, which the identity column test
    // further down relies on.
    const auto namedAs = [](const std::vector<QVariant>& c) {
        return text(c[8]) == u"USER NAME" ? QStringLiteral(" CONSTRAINT ") + quoteName(text(c[0])) : QString();
    };

    // NOT NULL constraints are written with their column.
    static const QRegularExpression notNull(QStringLiteral(R"x(^"([^"]+)" IS NOT NULL$)x"));
    // Filled by the constraint loop and read by the column loop: the column's name leads to the
    // finished NOT NULL text with its name and state.
    QHash<QString, QString> columnNotNull;
    QStringList items;
    QStringList references;
    for (const auto& c : constraints) {
        const QString type = text(c[1]);
        const QString state = constraintState(text(c[6]), text(c[7]), text(c[11]), text(c[12]));
        if (type == u"C") {
            // The pattern is anchored at both ends, so "A" IS NOT NULL belongs to column A, while
            // "A" IS NOT NULL AND "B" > 0 remains a table check.
            const auto m = notNull.match(text(c[2]));
            // The first NOT NULL of a column goes with the column, and a second one on the same
            // column is written as a CHECK so that it isn't lost. This branch comes before the
            // transform is consulted, so NOT NULL is kept even when CONSTRAINTS is off.
            if (m.hasMatch() && !columnNotNull.contains(m.captured(1)))
                columnNotNull.insert(m.captured(1), namedAs(c) + QStringLiteral(" NOT NULL ") + state);
            else if (transform.constraints)
                items.append(namedAs(c) + QStringLiteral(" CHECK (") + text(c[2]) + QStringLiteral(") ") + state);
        } else if ((type == u"P" || type == u"U") && transform.constraints) {
            // With CONSTRAINTS off, primary and unique keys fail the test above and match no later
            // branch, so they are left out together with their index clause.
            const QString key = type == u"P" ? QStringLiteral(" PRIMARY KEY (") : QStringLiteral(" UNIQUE (");
            // A disabled key has no index.
            const QString index = indexAttributes(d, text(c[9]), text(c[10]));
            // The index was looked up by the owner and name in the constraint's row, since it may
            // have another name and schema than the key it serves.
            items.append(namedAs(c) + key + quotedList(consColumns(owner, text(c[0]))) + u')'
                + (index.isEmpty() ? QString() : QStringLiteral("\n  USING INDEX ") + index) + u' ' + state);
        } else if (type == u"R" && transform.refConstraints) {
            // The constraint row gives the parent key's owner and name but not its table, which
            // takes this second lookup.
            const Rows parent = objectRows(d,
                QStringLiteral("SELECT TABLE_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = "
                               ":NAME"),
                text(c[3]), text(c[4]));
            // Only these two rules have an ON DELETE form in Oracle's syntax; NO ACTION is what a
            // foreign key does without the clause.
            QString onDelete;
            if (text(c[5]) == u"CASCADE" || text(c[5]) == u"SET NULL")
                onDelete = QStringLiteral(" ON DELETE ") + text(c[5]);
            references.append(namedAs(c) + QStringLiteral(" FOREIGN KEY (") + quotedList(consColumns(owner, text(c[0])))
                + QStringLiteral(")\n\t  REFERENCES ")
                + qualified(text(c[3]), parent.empty() ? QString() : text(parent.front()[0])) + QStringLiteral(" (")
                + quotedList(consColumns(text(c[3]), text(c[4]))) + u')' + onDelete + u' ' + state);
        }
    }
    // An object table's columns are its type's attributes: only their NOT NULL constraints are its own.
    QStringList columnItems;
    for (const auto& c : columns) {
        const QString column = text(c[0]);
        if (objectTable) {
            // A column without a NOT NULL of its own adds nothing here, since the object type
            // already defines it.
            if (columnNotNull.contains(column))
                columnItems.append(quoteName(column) + columnNotNull.value(column));
            continue;
        }
        // DATA_TYPE_OWNER is set for a user-defined type, which is written as owner and type name
        // without a length. A NULL owner means a built-in type.
        QString item = quoteName(column) + u' ' + (c[8].isNull() ? columnType(c) : qualified(text(c[8]), text(c[1])));
        // An identity column is NOT NULL of itself: only a constraint named by its user is written.
        const QString notNull = columnNotNull.value(column);
        // The identity clause takes the place of a DEFAULT, so the stored default of such a column
        // isn't written. The prefix test is true just when namedAs found a user's name, as an
        // unnamed constraint starts with " NOT NULL ". For other columns the default is trimmed,
        // because its stored text can end in blanks or a line break.
        if (const auto identity = identities.constFind(column); identity != identities.constEnd())
            item += *identity + (notNull.startsWith(QStringLiteral(" CONSTRAINT ")) ? notNull : QString());
        else
            item += (c[7].isNull() ? QString() : QStringLiteral(" DEFAULT ") + text(c[7]).trimmed()) + notNull;
        columnItems.append(item);
    }
    const bool temporary = text(t[11]) == u"Y";
    // Foreign keys go last, after the columns and keys they may depend on.
    const QStringList tableItems = columnItems + items + references;
    QString ddl = QStringLiteral("\n  CREATE ") + (temporary ? QStringLiteral("GLOBAL TEMPORARY ") : QString())
        + QStringLiteral("TABLE ") + qualified(owner, name)
        + (objectTable ? QStringLiteral(" OF ") + qualified(text(t[13]), text(t[14])) : QString());
    // An object table without constraints of its own has nothing to list, and empty parentheses
    // would not be valid SQL, so they are left out altogether.
    if (!tableItems.isEmpty())
        ddl += QStringLiteral(" \n   (\t") + tableItems.join(QStringLiteral(", \n\t")) + QStringLiteral("\n   ) ");
    else
        ddl += u' ';
    // A temporary table ends here, without segment, storage or tablespace clauses. A DURATION of
    // SYS$SESSION keeps the rows until the session ends and gives PRESERVE; any other value gives
    // DELETE.
    if (temporary)
        return ddl + QStringLiteral("ON COMMIT ")
            + (text(t[12]) == u"SYS$SESSION" ? QStringLiteral("PRESERVE") : QStringLiteral("DELETE"))
            + QStringLiteral(" ROWS ");
    // PCT_USED can be NULL, and 40 is then written so that the keyword has its number. Unlike an
    // index, a table states LOGGING as well as NOLOGGING. Nested table storage comes before the
    // partitions.
    return ddl
        + QStringLiteral("SEGMENT CREATION IMMEDIATE \n  PCTFREE %1 PCTUSED %2 INITRANS %3 MAXTRANS %4 \n %5 %6")
              .arg(text(t[0]), t[1].isNull() ? QStringLiteral("40") : text(t[1]), text(t[2]), text(t[3]),
                  text(t[10]) == u"ENABLED" ? QStringLiteral("COMPRESS BASIC") : QStringLiteral("NOCOMPRESS"),
                  text(t[9]) == u"NO" ? QStringLiteral("NOLOGGING") : QStringLiteral("LOGGING"))
        + storageClause(t[4], t[5], t[6], t[7]) + QStringLiteral("\n  TABLESPACE ") + quoteName(text(t[8])) + u' '
        + nestedTableClauses(d, owner, name) + partitionClause(d, owner, name);
}

// Builds the common head first, then ends it in one of two ways: indextype and parameters for a
// domain index, physical attributes for the rest.
QString indexDdl(const Dictionary& d, const QString& owner, const QString& name)
{
    const Rows indexes = objectRows(d,
        QStringLiteral("SELECT UNIQUENESS, INDEX_TYPE, TABLE_OWNER, TABLE_NAME, ITYP_OWNER, ITYP_NAME, PARAMETERS "
                       "FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"),
        owner, name);
    if (indexes.empty())
        return QString();
    const auto& i = indexes.front();
    // A key that is an expression is kept on a hidden column: the expression is the key.
    const Rows columns = objectRows(d,
        QStringLiteral("SELECT C.COLUMN_NAME, C.DESCEND, E.COLUMN_EXPRESSION FROM ALL_IND_COLUMNS C LEFT JOIN "
                       "ALL_IND_EXPRESSIONS E ON E.INDEX_OWNER = C.INDEX_OWNER AND E.INDEX_NAME = C.INDEX_NAME AND "
                       "E.COLUMN_POSITION = C.COLUMN_POSITION WHERE C.INDEX_OWNER = :OWNER AND C.INDEX_NAME = :NAME "
                       "ORDER BY C.COLUMN_POSITION"),
        owner, name);
    // The outer join leaves the expression NULL for a plain column, whose name is then quoted. An
    // expression goes in as it is, because quoting UPPER("NAME") would turn it into an identifier.
    // DESC is added to either form.
    QStringList keys;
    for (const auto& c : columns)
        keys.append((c[2].isNull() ? quoteName(text(c[0])) : text(c[2]))
            + (text(c[1]) == u"DESC" ? QStringLiteral(" DESC") : QString()));
    const QString kind = text(i[0]) == u"UNIQUE" ? QStringLiteral("UNIQUE ")
        : text(i[1]) == u"BITMAP"                ? QStringLiteral("BITMAP ")
                                                 : QString();
    const QString head = QStringLiteral("\n  CREATE ") + kind + QStringLiteral("INDEX ") + qualified(owner, name)
        + QStringLiteral(" ON ") + qualified(text(i[2]), text(i[3])) + QStringLiteral(" (")
        + keys.join(QStringLiteral(", ")) + QStringLiteral(") \n  ");
    // A domain index has no physical attributes: its indextype and parameters say how it is built.
    if (text(i[1]) == u"DOMAIN") {
        // The parameters become a string literal, so each quote in them is doubled: it's is
        // written as it''s. Without parameters the clause is left out.
        return head + QStringLiteral(" INDEXTYPE IS ") + qualified(text(i[4]), text(i[5]))
            + (i[6].isNull()
                    ? QString()
                    : QStringLiteral("  PARAMETERS ('%1')").arg(text(i[6]).replace(u'\'', QStringLiteral("''"))));
    }
    return head + indexAttributes(d, owner, name);
}

// Lists the column names explicitly, because the stored query need not contain them: a view
// created as V (A, B) AS SELECT X, Y would otherwise come back with columns X and Y. FORCE lets
// the view be created before the objects it reads exist.
QString viewDdl(const Dictionary& d, const QString& owner, const QString& name)
{
    const Rows views = objectRows(
        d, QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :OWNER AND VIEW_NAME = :NAME"), owner, name);
    if (views.empty())
        return QString();
    const Rows columns = objectRows(d,
        QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY "
                       "COLUMN_ID"),
        owner, name);
    return QStringLiteral("\n  CREATE OR REPLACE FORCE EDITIONABLE VIEW ") + qualified(owner, name)
        + QStringLiteral(" (") + quotedList(columns) + QStringLiteral(") AS \n  ") + text(views.front()[0]);
}

// A materialized view by its query, built and refreshed as defined.
QString materializedViewDdl(const Dictionary& d, const QString& owner, const QString& name)
{
    const Rows views = objectRows(d,
        QStringLiteral("SELECT QUERY, BUILD_MODE, REFRESH_METHOD, REFRESH_MODE, REWRITE_ENABLED FROM ALL_MVIEWS WHERE "
                       "OWNER = :OWNER "
                       "AND MVIEW_NAME = :NAME"),
        owner, name);
    if (views.empty())
        return QString();
    const auto& v = views.front();
    const QString mode = text(v[3]);
    // Missing values fall back to a default: a build mode other than DEFERRED gives IMMEDIATE, an
    // empty method gives FORCE and an empty mode gives ON DEMAND. So COMPLETE with no mode is
    // written REFRESH COMPLETE ON DEMAND, while mode NEVER adds no ON part.
    return QStringLiteral("\n  CREATE MATERIALIZED VIEW ") + qualified(owner, name) + QStringLiteral("\n  BUILD ")
        + (text(v[1]) == u"DEFERRED" ? QStringLiteral("DEFERRED") : QStringLiteral("IMMEDIATE"))
        + QStringLiteral("\n  REFRESH ") + (text(v[2]).isEmpty() ? QStringLiteral("FORCE") : text(v[2]))
        + (mode == u"NEVER" ? QString() : QStringLiteral(" ON ") + (mode.isEmpty() ? QStringLiteral("DEMAND") : mode))
        + (text(v[4]) == u"Y" ? QStringLiteral("\n  ENABLE QUERY REWRITE") : QString()) + QStringLiteral("\n  AS ")
        + text(v[0]);
}

// START WITH takes LAST_NUMBER, so a sequence that stands at 41 is recreated to go on from 41 and
// not from its minimum.
QString sequenceDdl(const Dictionary& d, const QString& owner, const QString& name)
{
    const Rows sequences = objectRows(d,
        QStringLiteral("SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, LAST_NUMBER, CACHE_SIZE, ORDER_FLAG, CYCLE_FLAG "
                       "FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = :OWNER AND SEQUENCE_NAME = :NAME"),
        owner, name);
    if (sequences.empty())
        return QString();
    const auto& s = sequences.front();
    const qint64 cache = s[4].toLongLong();
    // One arg() call fills all the places in a single pass, so a name that contains "%2" stays as
    // it is; chained calls would replace inside it. %6 and %7 touch because the cache text carries
    // its own trailing blanks.
    return QStringLiteral("\n   CREATE SEQUENCE  %1  MINVALUE %2 MAXVALUE %3 INCREMENT BY %4 START WITH %5 %6%7 %8"
                          " NOKEEP  NOSCALE  GLOBAL ")
        .arg(qualified(owner, name), sequenceNumber(s[0]), sequenceNumber(s[1]), sequenceNumber(s[2]),
            sequenceNumber(s[3]), cache > 1 ? QStringLiteral("CACHE %1 ").arg(cache) : QStringLiteral("NOCACHE  "),
            text(s[5]) == u"Y" ? QStringLiteral("ORDER ") : QStringLiteral("NOORDER "),
            text(s[6]) == u"Y" ? QStringLiteral("CYCLE ") : QStringLiteral("NOCYCLE "));
}

QString synonymDdl(const Dictionary& d, const QString& owner, const QString& name)
{
    const Rows synonyms = objectRows(d,
        QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS WHERE OWNER = :OWNER AND "
                       "SYNONYM_NAME = :NAME"),
        owner, name);
    if (synonyms.empty())
        return QString();
    const auto& s = synonyms.front();
    // The database link is optional and goes behind the target's name, as in owner.table@link.
    const QString link = text(s[2]).isEmpty() ? QString() : u'@' + quoteName(text(s[2]));
    // PUBLIC is not a schema that can qualify a name in DDL, so a public synonym is marked by the
    // keyword and written without an owner.
    const QString head = owner == u"PUBLIC"
        ? QStringLiteral("\n  CREATE OR REPLACE PUBLIC SYNONYM ") + quoteName(name)
        : QStringLiteral("\n  CREATE OR REPLACE EDITIONABLE SYNONYM ") + qualified(owner, name);
    return head + QStringLiteral(" FOR ") + qualified(text(s[0]), text(s[1])) + link;
}

// A stored unit's source behind CREATE OR REPLACE, named with its owner; empty when there is no such unit.
QString unitDdl(const Dictionary& d, const QString& type, const QString& owner, const QString& name)
{
    // The rows are joined in line order with nothing between them, so each has to bring its own
    // line end. The query takes a third bind for the type, which is why it calls sessionRows
    // directly and sets the view prefix itself.
    QString source;
    for (const auto& row : sessionRows(d.ctx,
             QStringLiteral("SELECT TEXT FROM %1SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE "
                            "ORDER BY LINE")
                 .arg(d.views),
             { inputBind(QStringLiteral("TYPE"), type), inputBind(QStringLiteral("OWNER"), owner),
                 inputBind(QStringLiteral("NAME"), name) }))
        source += text(row[0]);
    if (source.isEmpty())
        return QString();
    // The source starts with the kind and the name as it was written, in letters of any script.
    static const QString identifier = QStringLiteral(R"((?:"[^"]*"|[^\W\d_][\w$#]*))");
    // Matches the old header up to the name, with or without an owner, so that it can be replaced
    // by the qualified name. For "procedure hr.pay (n number) is" the part kept is "(n number)
    // is". Blanks in the kind become \s+, so PACKAGE BODY also matches when written with several
    // blanks or a line break.
    const QRegularExpression head(QStringLiteral(R"(^\s*%1\s+(?:%2\s*\.\s*)?%2[ \t]*)")
                                      .arg(QString(type).replace(u' ', QStringLiteral("\\s+")), identifier),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const auto m = head.match(source);
    const QString rest = m.hasMatch() ? source.mid(m.capturedEnd()) : source;
    QString ddl
        = QStringLiteral("\n  CREATE OR REPLACE EDITIONABLE ") + type + u' ' + qualified(owner, name) + u' ' + rest;
    // Whether a trigger is enabled is not part of its source, so a second statement restores it.
    // If no status row is found, the trigger counts as enabled.
    if (type == u"TRIGGER") {
        const Rows status = objectRows(d,
            QStringLiteral("SELECT STATUS FROM ALL_TRIGGERS WHERE OWNER = :OWNER AND TRIGGER_NAME = :NAME"), owner,
            name);
        const bool enabled = status.empty() || text(status.front()[0]) == u"ENABLED";
        ddl += QStringLiteral("\nALTER TRIGGER ") + qualified(owner, name)
            + (enabled ? QStringLiteral(" ENABLE") : QStringLiteral(" DISABLE"));
    }
    return ddl;
}

// Checks the name, settles the owner and the view family, then lets one builder produce the text.
// Both local helpers must end the call by raising, since the code after them goes on as if the
// argument were good.
Value getDdl(Context& ctx, std::vector<Value>& a)
{
    const QString objectType = a[0].isNull() ? QString() : a[0].toText();
    const auto invalidInput = [](const QString& value, const char* parameter) {
        raiseError(ora::kInvalidMetadataInput,
            QStringLiteral("invalid input value %1 for parameter %2 in function GET_DDL")
                .arg(value.isNull() ? QStringLiteral("NULL") : value, QString::fromLatin1(parameter)));
    };
    if (a[1].isNull())
        invalidInput(QString(), "NAME");
    const QString name = a[1].toText();
    // The schema defaults to the current schema, but the choice of views below compares with the
    // current user. After a session has switched its current schema the two differ, and a call
    // without a schema then reads the DBA_ views.
    const QString owner = a[2].isNull() ? ctx.runtime.host().currentSchema() : a[2].toText();
    const auto notFound = [&] {
        raiseError(ora::kMetadataObjectNotFound,
            QStringLiteral("object \"%1\" of type %2 not found in schema \"%3\"").arg(name, objectType, owner));
    };
    Dictionary d { ctx, QStringLiteral("ALL_") };
    if (owner != ctx.runtime.host().currentUser()) {
        d.views = QStringLiteral("DBA_");
        try {
            // Tries the DBA_ views once before a builder uses them. A caller who may not read them
            // gets the same "not found" error as for a missing object, so the message doesn't
            // reveal whether the object exists. An error raised in one handler isn't caught by the
            // other.
            sessionRows(ctx, QStringLiteral("SELECT 1 FROM DBA_OBJECTS WHERE ROWNUM = 1"));
        } catch (const Raised&) {
            notFound();
        } catch (const DatabaseError&) {
            notFound();
        }
    }
    // Type names are compared exactly as given, so "table" in lower case ends in the last branch
    // as an invalid OBJECT_TYPE, and so does NULL.
    QString ddl;
    if (objectType == u"TABLE")
        ddl = tableDdl(d, owner, name, sessionTransform(ctx));
    else if (objectType == u"INDEX")
        ddl = indexDdl(d, owner, name);
    else if (objectType == u"VIEW")
        ddl = viewDdl(d, owner, name);
    else if (objectType == u"MATERIALIZED_VIEW")
        ddl = materializedViewDdl(d, owner, name);
    else if (objectType == u"SEQUENCE")
        ddl = sequenceDdl(d, owner, name);
    else if (objectType == u"SYNONYM")
        ddl = synonymDdl(d, owner, name);
    else if (objectType == u"PROCEDURE" || objectType == u"FUNCTION" || objectType == u"TRIGGER")
        ddl = unitDdl(d, objectType, owner, name);
    else if (objectType == u"PACKAGE" || objectType == u"PACKAGE_SPEC" || objectType == u"TYPE"
        || objectType == u"TYPE_SPEC") {
        // The part before the underscore is the kind in the source view: PACKAGE_SPEC and PACKAGE
        // both give PACKAGE.
        const QString head = objectType.section(u'_', 0, 0);
        ddl = unitDdl(d, head, owner, name);
        // Plain PACKAGE or TYPE means specification and body together, while the _SPEC forms stop
        // at the specification. A unit without a body adds an empty string, which leaves the
        // specification as the whole result.
        if (!ddl.isEmpty() && !objectType.endsWith(u"_SPEC"))
            ddl += unitDdl(d, head + QStringLiteral(" BODY"), owner, name);
    } else if (objectType == u"PACKAGE_BODY" || objectType == u"TYPE_BODY")
        ddl = unitDdl(d, QString(objectType).replace(u'_', u' '), owner, name);
    else
        invalidInput(objectType, "OBJECT_TYPE");
    // The one place where an empty result becomes an error, so a builder must never return an
    // empty string for an object it did find.
    if (ddl.isEmpty())
        notFound();
    return Value::text(ddl);
}

// SET_TRANSFORM_PARAM(SESSION_TRANSFORM, name, value): CONSTRAINTS and REF_CONSTRAINTS of the DDL transform, or
// DEFAULT to set every parameter back.
Value setTransformParam(Context& ctx, std::vector<Value>& a)
{
    const auto invalidInput = [](const QString& value, const char* parameter) {
        raiseError(ora::kInvalidMetadataInput,
            QStringLiteral("invalid input value %1 for parameter %2 in function SET_TRANSFORM_PARAM")
                .arg(value.isNull() ? QStringLiteral("NULL") : value, QString::fromLatin1(parameter)));
    };
    // Compared as a double so that -1.5 is refused; cutting it to an integer first would make it
    // pass as -1.
    if (a[0].isNull() || a[0].toDouble() != kSessionTransform)
        invalidInput(a[0].isNull() ? QString() : a[0].toText(), "TRANSFORM_HANDLE");
    // Parameter names are accepted in any case, unlike the object types of GET_DDL.
    const QString name = a[1].isNull() ? QString() : a[1].toText().toUpper();
    DdlTransform& transform = sessionTransform(ctx);
    if (!a[2].isNull() && a[2].type != Value::Type::Boolean)
        invalidInput(a[2].toText(), "VALUE");
    // A NULL value counts as TRUE, so it switches a parameter on.
    const bool on = a[2].isNull() || a[2].b;
    // The assignments go straight to the session's stored object. DEFAULT puts a fresh one in its
    // place, which sets both switches to true; DEFAULT with FALSE matches no branch and is
    // reported as an invalid NAME.
    if (name == u"CONSTRAINTS")
        transform.constraints = on;
    else if (name == u"REF_CONSTRAINTS")
        transform.refConstraints = on;
    else if (name == u"DEFAULT" && on)
        transform = DdlTransform();
    else
        invalidInput(name, "NAME");
    return Value();
}

} // namespace

// The parameter names are listed in the order in which the functions index their arguments: a[0]
// is OBJECT_TYPE and a[2] is SCHEMA for GET_DDL, a[2] is VALUE for SET_TRANSFORM_PARAM. Reordering
// a list here means changing those indexes too.
void registerDbmsMetadata()
{
    registerBuiltinConstant(QStringLiteral("DBMS_METADATA.SESSION_TRANSFORM"), Value::integer(kSessionTransform));
    registerBuiltin(QStringLiteral("DBMS_METADATA.SET_TRANSFORM_PARAM"),
        { { "TRANSFORM_HANDLE", "NAME", "VALUE", "OBJECT_TYPE" }, {}, 3, false, setTransformParam, {} });
    registerBuiltin(QStringLiteral("DBMS_METADATA.GET_DDL"),
        { { "OBJECT_TYPE", "NAME", "SCHEMA", "VERSION", "MODEL", "TRANSFORM" }, {}, 2, true, getDdl,
            { {}, {}, {}, Value::text(QStringLiteral("COMPATIBLE")), Value::text(QStringLiteral("ORACLE")),
                Value::text(QStringLiteral("DDL")) } });
}

} // namespace platform::db::embedded::plsql
