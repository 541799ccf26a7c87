// Object references: REF of an object table's or object view's row, DEREF, MAKE_REF, REFTOHEX and IS DANGLING.

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/objectreference.h"
#include "platform/db/embedded/sql/translator.h"

namespace platform::db::embedded {

namespace {

// The SQL of the JSON array of key values that identifies a row of a primary-key object table or an object view.
QString keyArray(const QStringList& values)
{
    return QStringLiteral("json_array(%1)").arg(values.join(u", "));
}

} // namespace

Translator::ReferencedRows Translator::referencedRows(const ObjectRef& object) const
{
    ReferencedRows rows;
    rows.object = object;
    Statement kind(m_catalog.db(),
        QStringLiteral("SELECT TYPE_OWNER || '.' || TYPE_NAME, OBJECT_ID_TYPE, OID_TEXT FROM KL$OBJECT_ROWS WHERE "
                       "OBJECT_ID = ?1"));
    kind.bindAll(object.id);
    if (!kind.step())
        return rows;
    rows.type = kind.text(0);
    if (object.type == u"VIEW") {
        if (kind.value(2).isNull())
            raiseUnimplemented(QStringLiteral("REFs of an object view WITH OBJECT IDENTIFIER DEFAULT"));
        rows.keyColumns = kind.text(2).split(QStringLiteral(", "));
        return rows;
    }
    if (kind.text(1) == u"SYSTEM GENERATED")
        return rows;
    Statement key(m_catalog.db(),
        QStringLiteral("SELECT CC.COLUMN_NAME FROM KL$CONSTRAINTS C JOIN KL$CONS_COLUMNS CC ON CC.CON_ID = C.CON_ID "
                       "WHERE C.TABLE_ID = ?1 AND C.CONSTRAINT_TYPE = 'P' ORDER BY CC.POSITION"));
    key.bindAll(object.id);
    while (key.step())
        rows.keyColumns.append(key.text(0));
    return rows;
}

QString Translator::rowReference(const ReferencedRows& rows, const QString& alias)
{
    if (rows.keyColumns.isEmpty())
        return systemReferenceSql(rows.object.id, alias + QStringLiteral(".\"SYS_NC_OID$\""));
    QStringList values;
    for (const QString& column : rows.keyColumns)
        values.append(alias + u'.' + quoteName(column));
    return keyReferenceSql(rows.object.id, keyArray(values));
}

QString Translator::dereference(const QString& reference, const QString& declaration) const
{
    // The rows a REF of the type may point to: those of the object tables and views of the type or its subtypes.
    const QStringList family
        = declaration.startsWith(u"REF ") ? typeFamily(m_catalog.db(), declaration.mid(4)) : QStringList();
    Statement targets(m_catalog.db(),
        QStringLiteral(
            "SELECT O.OBJECT_ID, O.OWNER, O.OBJECT_NAME, O.OBJECT_TYPE, O.STORAGE_NAME FROM KL$OBJECT_ROWS "
            "R JOIN KL$OBJECTS O ON O.OBJECT_ID = R.OBJECT_ID WHERE (O.OBJECT_TYPE = 'TABLE' OR R.OID_TEXT IS "
            "NOT NULL) AND (?1 IS NULL OR EXISTS (SELECT 1 FROM json_each(?1) WHERE value = R.TYPE_OWNER || "
            "'.' || R.TYPE_NAME)) ORDER BY O.OBJECT_ID"));
    targets.bindAll(family.isEmpty() ? QVariant()
                                     : QVariant(QStringLiteral("[\"%1\"]").arg(family.join(QStringLiteral("\", \"")))));
    std::vector<ObjectRef> objects;
    while (targets.step())
        objects.push_back({ targets.integer(0), targets.text(1), targets.text(2), targets.text(3), targets.text(4) });
    targets = Statement();
    const QString row = QStringLiteral("\"KL$ROW\"");
    const QString ref = QStringLiteral("\"KL$REF\"");
    QString cases;
    for (const ObjectRef& object : objects) {
        if (!m_catalog.mayUse(object, m_who, QStringLiteral("SELECT")))
            continue;
        const ReferencedRows rows = referencedRows(object);
        const std::optional<UserType> type = findUserType(m_catalog.db(), rows.type);
        if (!type)
            continue;
        std::vector<OutputColumn> columns;
        for (const ColumnDef& c : m_catalog.columns(object.id))
            columns.push_back(storedColumn(c));
        cases += QStringLiteral(" WHEN '%1' THEN (SELECT %2 FROM %3 AS %4 WHERE %5 = %6)")
                     .arg(tableIdentifier(object.id), rowObjectSql(*type, columns, row), quoteName(object.storage), row,
                         rowReference(rows, row), ref);
    }
    if (cases.isEmpty())
        return QStringLiteral("NULL");
    return QStringLiteral("(SELECT CASE %1%2 END FROM (SELECT %3 AS %4))")
        .arg(referencedTableSql(ref), cases, reference, ref);
}

QString Translator::danglingTest(const Expr& e, const Scope& scope)
{
    const QString reference = expr(*e.args[0], scope);
    const QString declaration = typeOf(*e.args[0], scope);
    if (!declaration.isEmpty() && !declaration.startsWith(u"REF "))
        raise(ora::kInconsistentDatatypes, { QStringLiteral("REF"), declaration.section(u'(', 0, 0) });
    return QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL ELSE %2(%3 IS NULL) END)")
        .arg(reference, e.negated ? QStringLiteral("NOT ") : QString(), dereference(reference, declaration));
}

std::optional<QString> Translator::referenceFunction(const Expr& e, const Scope& scope)
{
    static const QStringList names = { "REF", "DEREF", "MAKE_REF", "REFTOHEX" };
    if (e.parts.size() > 1 || !names.contains(e.text) || e.over)
        return std::nullopt;
    const qsizetype n = qsizetype(e.args.size());
    if (e.text == u"MAKE_REF") {
        if (n < 2 || e.args[0]->kind != Expr::Kind::Column)
            raise(ora::kInvalidNumberOfArguments);
        const ObjectRef object = m_catalog.resolve(e.args[0]->parts, m_who, QStringLiteral("SELECT"));
        const ReferencedRows rows = referencedRows(object);
        if (rows.keyColumns.isEmpty())
            raise(ora::kNotAnObjectView);
        if (n - 1 != rows.keyColumns.size())
            raise(ora::kInvalidNumberOfArguments);
        m_referenced.insert(object.id);
        QStringList values;
        for (qsizetype i = 1; i < n; ++i)
            values.append(expr(*e.args[size_t(i)], scope));
        return keyReferenceSql(object.id, keyArray(values));
    }
    if (n != 1)
        raise(ora::kInvalidNumberOfArguments);
    if (e.text == u"REF") {
        const Expr& alias = *e.args[0];
        const Source* source = alias.kind == Expr::Kind::Column && alias.parts.size() == 1
            ? objectRowSource(alias.parts[0], scope)
            : nullptr;
        if (!source || source->object.id == 0)
            raise(ora::kInvalidIdentifier, { alias.parts.join(u'.') });
        return rowReference(referencedRows(source->object), quoteName(source->alias));
    }
    const QString declaration = typeOf(*e.args[0], scope);
    if (!declaration.isEmpty() && !declaration.startsWith(u"REF "))
        raise(ora::kInconsistentDatatypes, { QStringLiteral("REF"), declaration.section(u'(', 0, 0) });
    const QString reference = expr(*e.args[0], scope);
    return e.text == u"REFTOHEX" ? reference : dereference(reference, declaration);
}

QString Translator::referenceType(const Expr& e, const Scope& scope) const
{
    if (e.parts.size() > 1 || e.args.empty())
        return {};
    if (e.text == u"REF" && e.args[0]->kind == Expr::Kind::Column && e.args[0]->parts.size() == 1) {
        const Source* source = objectRowSource(e.args[0]->parts[0], scope);
        return source ? QStringLiteral("REF ") + source->elementType : QString();
    }
    if (e.text == u"DEREF") {
        const QString declaration = typeOf(*e.args[0], scope);
        return declaration.startsWith(u"REF ") ? declaration.mid(4) : QString();
    }
    if (e.text == u"MAKE_REF" && e.args[0]->kind == Expr::Kind::Column) {
        try {
            const ObjectRef object = m_catalog.resolve(e.args[0]->parts, m_who, QStringLiteral("SELECT"));
            const QString type = objectTableType(m_catalog.db(), object.id);
            return type.isEmpty() ? QString() : QStringLiteral("REF ") + type;
        } catch (const DatabaseError&) {
            return {};
        }
    }
    return {};
}

} // namespace platform::db::embedded
