#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/sql/translator.h"

namespace platform::db::embedded {

DdlExecutor::Constraint DdlExecutor::notNullConstraint(const QString& column)
{
    Constraint c;
    c.type = QStringLiteral("C");
    c.notNull = true;
    c.columns = QStringList { column };
    c.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(column);
    return c;
}

void DdlExecutor::parseGeneratedColumn(TokenStream& in, QueryParser& parser, ColumnSpec& column)
{
    if (in.acceptWord(u"INVISIBLE")) {
        column.invisible = true;
        return;
    }
    if (in.acceptWord(u"VISIBLE")) {
        column.invisible = false;
        return;
    }
    if (in.acceptWord(u"DROP")) {
        in.expectWord(u"IDENTITY");
        column.dropIdentity = true;
        return;
    }
    QString generation = QStringLiteral("ALWAYS");
    bool onNull = false;
    if (in.acceptWord(u"GENERATED")) {
        if (in.acceptWords({ "BY", "DEFAULT" })) {
            generation = QStringLiteral("BY DEFAULT");
            onNull = in.acceptWords({ "ON", "NULL" });
        } else {
            in.acceptWord(u"ALWAYS");
        }
    }
    in.expectWord(u"AS");
    if (in.acceptWord(u"IDENTITY")) {
        column.identity = generation;
        column.defaultOnNull = onNull;
        if (in.acceptSymbol(u"(")) {
            column.identityOptions = parseSequenceOptions(in);
            in.expectSymbol(u")");
        }
        return;
    }
    if (generation != u"ALWAYS")
        in.expectWord(u"IDENTITY");
    in.expectSymbol(u"(");
    const qsizetype start = in.peek().pos;
    parser.parseExpr();
    column.virtualText = in.source(start, in.previousEnd()).trimmed();
    // A virtual column gives the same value for the same row: no random numbers.
    for (const Token& t : tokenize(column.virtualText)) {
        if (t.isWord(u"DBMS_RANDOM"))
            raise(ora::kFunctionNotDeterministic);
    }
    in.expectSymbol(u")");
    in.acceptWord(u"VIRTUAL");
}

void DdlExecutor::addColumnRules(qint64 tableId, const ColumnSpec& column)
{
    Statement table(m_db, QStringLiteral("SELECT OWNER, OBJECT_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
    table.bindAll(tableId);
    table.step();
    const QString owner = table.text(0);
    const QString tableName = table.text(1);
    table = Statement();
    if (!column.virtualText.isEmpty()) {
        Statement virtualColumns(m_db,
            QStringLiteral("SELECT COLUMN_NAME FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND VIRTUAL_COLUMN = 'YES' AND "
                           "COLUMN_NAME <> ?2"));
        virtualColumns.bindAll(tableId, column.name);
        QStringList others;
        while (virtualColumns.step())
            others.append(virtualColumns.text(0));
        for (const Token& t : tokenize(column.virtualText)) {
            if (t.isName() && others.contains(t.text))
                raise(ora::kVirtualColumnInColumnExpression);
        }
    }
    if (!column.virtualText.isEmpty() && !column.hasType) {
        // A virtual column without a declared type takes its expression's type.
        const QString query
            = QStringLiteral("SELECT %1 FROM %2.%3").arg(column.virtualText, quoteName(owner), quoteName(tableName));
        TokenStream in(query, tokenize(query));
        const auto select = QueryParser(in).parseSelect();
        Catalog catalog(m_db);
        const Translation translation = Translator(catalog, m_state.who, query).translate(*select);
        QString type = translation.columns.empty() ? QString() : translation.columns.front().type;
        if (type.isEmpty() || type == u"VARCHAR2")
            type = QStringLiteral("VARCHAR2(4000)");
        setColumnType(tableId, column.name, type);
    }
    if (column.identity.isEmpty())
        return;
    Statement others(
        m_db, QStringLiteral("SELECT 1 FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND IDENTITY_GENERATION IS NOT NULL"));
    others.bindAll(tableId);
    if (others.step())
        raise(ora::kOnlyOneIdentityColumn);
    others = Statement();
    Statement type(m_db, QStringLiteral("SELECT DATA_TYPE FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
    type.bindAll(tableId, column.name);
    if (!type.step() || (type.text(0) != u"NUMBER" && type.text(0) != u"FLOAT"))
        raise(ora::kIdentityColumnMustBeNumeric);
    type = Statement();
    // The sequence that numbers the column is named after the table's object number.
    const QString sequenceName = QStringLiteral("ISEQ$$_%1").arg(tableId);
    const qint64 sequenceId = insertSequence(owner, sequenceName, column.identityOptions);
    Statement update(m_db,
        QStringLiteral("UPDATE KL$COLUMNS SET IDENTITY_GENERATION = ?1, IDENTITY_SEQUENCE = ?2, IDENTITY_START = "
                       "(SELECT LAST_NUMBER FROM KL$SEQUENCES WHERE OBJECT_ID = ?2), DATA_DEFAULT = ?3, "
                       "DEFAULT_ON_NULL = ?4 WHERE OBJECT_ID = ?5 AND COLUMN_NAME = ?6"));
    update.bindAll(column.identity, sequenceId,
        QStringLiteral("%1.%2.nextval").arg(quoteName(owner), quoteName(sequenceName)),
        column.defaultOnNull ? QStringLiteral("YES") : QStringLiteral("NO"), tableId, column.name);
    update.exec();
}

void DdlExecutor::modifyColumnRules(qint64 tableId, const ColumnSpec& column)
{
    auto set = [&](const QString& assignments, const QVariant& value) {
        Statement s(m_db,
            QStringLiteral("UPDATE KL$COLUMNS SET %1 WHERE OBJECT_ID = ?2 AND COLUMN_NAME = ?3").arg(assignments));
        s.bindAll(value, tableId, column.name);
        s.exec();
    };
    if (column.invisible) {
        // A column made visible again comes last in "*".
        if (!*column.invisible)
            set(QStringLiteral("COLUMN_ID = CASE WHEN HIDDEN_COLUMN = 'YES' THEN ?1 + (SELECT MAX(COLUMN_ID) FROM "
                               "KL$COLUMNS WHERE OBJECT_ID = ?2) ELSE COLUMN_ID END, HIDDEN_COLUMN = 'NO'"),
                1);
        else
            set(QStringLiteral("HIDDEN_COLUMN = ?1"), QStringLiteral("YES"));
    }
    if (column.dropIdentity)
        dropIdentity(tableId, column.name);
    if (!column.defaultText.isEmpty())
        set(QStringLiteral("DEFAULT_ON_NULL = ?1"),
            column.defaultOnNull ? QStringLiteral("YES") : QStringLiteral("NO"));
    if (column.identity.isEmpty())
        return;
    Statement current(m_db,
        QStringLiteral("SELECT C.IDENTITY_SEQUENCE, O.STORAGE_NAME FROM KL$COLUMNS C JOIN KL$OBJECTS O ON "
                       "O.OBJECT_ID = C.OBJECT_ID WHERE C.OBJECT_ID = ?1 AND C.COLUMN_NAME = ?2"));
    current.bindAll(tableId, column.name);
    if (!current.step() || current.isNull(0))
        raise(ora::kNotAnIdentityColumn);
    const qint64 sequenceId = current.integer(0);
    const QString storage = current.text(1);
    current = Statement();
    set(QStringLiteral("IDENTITY_GENERATION = ?1"), column.identity);
    set(QStringLiteral("DEFAULT_ON_NULL = ?1"), column.defaultOnNull ? QStringLiteral("YES") : QStringLiteral("NO"));
    const SequenceOptions& o = column.identityOptions;
    auto setSequence = [&](const QString& assignment, const QVariant& value) {
        Statement s(m_db, QStringLiteral("UPDATE KL$SEQUENCES SET %1 WHERE OBJECT_ID = ?2").arg(assignment));
        s.bindAll(value, sequenceId);
        s.exec();
    };
    if (o.increment)
        setSequence(QStringLiteral("INCREMENT_BY = ?1"), *o.increment);
    if (o.minValue)
        setSequence(QStringLiteral("MIN_VALUE = ?1"), QString::number(*o.minValue));
    if (o.maxValue)
        setSequence(QStringLiteral("MAX_VALUE = ?1"), QString::number(*o.maxValue));
    if (o.cycle)
        setSequence(QStringLiteral("CYCLE_FLAG = ?1"), *o.cycle ? QStringLiteral("Y") : QStringLiteral("N"));
    if (o.order)
        setSequence(QStringLiteral("ORDER_FLAG = ?1"), *o.order ? QStringLiteral("Y") : QStringLiteral("N"));
    if (o.cache)
        setSequence(QStringLiteral("CACHE_SIZE = ?1"), *o.cache);
    if (o.start)
        setSequence(QStringLiteral("LAST_NUMBER = ?1"), *o.start);
    if (o.startWithLimit) {
        Statement highest(
            m_db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(quoteName(column.name), quoteName(storage)));
        highest.step();
        const qint64 top = highest.isNull(0) ? 0 : highest.integer(0);
        highest = Statement();
        setSequence(QStringLiteral("LAST_NUMBER = ?1 + INCREMENT_BY"), top);
    }
    if (o.restart && !o.start && !o.startWithLimit) {
        Statement first(m_db,
            QStringLiteral("UPDATE KL$SEQUENCES SET LAST_NUMBER = CAST(CASE WHEN INCREMENT_BY > 0 THEN MIN_VALUE ELSE "
                           "MAX_VALUE END AS INTEGER) WHERE OBJECT_ID = ?1"));
        first.bindAll(sequenceId);
        first.exec();
    }
    if (o.start || o.startWithLimit || o.restart)
        set(QStringLiteral("IDENTITY_START = (SELECT LAST_NUMBER FROM KL$SEQUENCES WHERE OBJECT_ID = ?1)"), sequenceId);
    if (o.start || o.startWithLimit || o.restart)
        m_database.restartSequence(sequenceId);
    else
        m_database.forgetSequence(sequenceId);
}

void DdlExecutor::dropIdentity(qint64 tableId, const QString& column)
{
    Statement current(
        m_db, QStringLiteral("SELECT IDENTITY_SEQUENCE FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
    current.bindAll(tableId, column);
    if (!current.step() || current.isNull(0))
        raise(ora::kNotAnIdentityColumn);
    const qint64 sequenceId = current.integer(0);
    current = Statement();
    Statement clear(m_db,
        QStringLiteral("UPDATE KL$COLUMNS SET IDENTITY_GENERATION = NULL, IDENTITY_SEQUENCE = NULL, IDENTITY_START = "
                       "NULL, DATA_DEFAULT = NULL, DEFAULT_ON_NULL = 'NO' WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
    clear.bindAll(tableId, column);
    clear.exec();
    dropObject(sequenceId);
}

void DdlExecutor::renumberColumns(qint64 tableId)
{
    // The ids go negative first, so that no two columns share one on the way to their new numbers.
    Statement order(m_db,
        QStringLiteral("SELECT rowid FROM KL$COLUMNS WHERE OBJECT_ID = ?1 ORDER BY HIDDEN_COLUMN = 'YES', COLUMN_ID"));
    order.bindAll(tableId);
    std::vector<qint64> rows;
    while (order.step())
        rows.push_back(order.integer(0));
    order = Statement();
    Statement negative(m_db, QStringLiteral("UPDATE KL$COLUMNS SET COLUMN_ID = -COLUMN_ID WHERE OBJECT_ID = ?1"));
    negative.bindAll(tableId);
    negative.exec();
    Statement number(m_db, QStringLiteral("UPDATE KL$COLUMNS SET COLUMN_ID = ?1 WHERE rowid = ?2"));
    for (size_t i = 0; i < rows.size(); ++i) {
        number.reset();
        number.bindAll(qint64(i + 1), rows[i]);
        number.exec();
    }
}

} // namespace platform::db::embedded
