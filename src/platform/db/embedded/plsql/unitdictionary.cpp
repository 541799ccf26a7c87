#include "platform/db/embedded/plsql/unitdictionary.h"

#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/session/sqlite.h"

#include <QHash>

namespace platform::db::embedded::plsql {

namespace {

// A declared type as the argument views describe it.
struct ArgumentType
{
    QVariant dataType;
    QVariant length;
    QVariant precision;
    QVariant scale;
    QVariant radix;
    QVariant characterSet;
    QVariant typeOwner;
    QVariant typeName;
    QVariant typeSubname;
    QVariant typeObjectType;
    QVariant plsType;
    qint64 charLength = 0;
    QVariant charUsed;
};

QVariant orNull(int n)
{
    return n > 0 ? QVariant(n) : QVariant();
}

void describeNumber(ArgumentType& d, const TypeSpec& type, const QString& dataType)
{
    d.dataType = dataType;
    d.length = 22;
    d.radix = 10;
    d.precision = orNull(type.precision);
    if (type.scale >= 0 && type.precision > 0)
        d.scale = type.scale;
}

void describeText(ArgumentType& d, const TypeSpec& type, const QString& dataType, bool national)
{
    d.dataType = dataType;
    d.characterSet = national ? QStringLiteral("NCHAR_CS") : QStringLiteral("CHAR_CS");
    d.length = orNull(type.length);
    d.charLength = type.length;
    d.charUsed = QStringLiteral("B");
}

// Records, collections and cursor types are named after the package that declares them.
bool describeComposite(ArgumentType& d, const TypeSpec& type, const QString& unitOwner)
{
    switch (type.kind) {
    case TypeSpec::Kind::Record:
        d.dataType = QStringLiteral("PL/SQL RECORD");
        break;
    case TypeSpec::Kind::Collection:
        d.dataType = !type.collection                                ? QStringLiteral("TABLE")
            : type.collection->kind == Collection::Kind::Associative ? QStringLiteral("PL/SQL TABLE")
            : type.collection->kind == Collection::Kind::Varray      ? QStringLiteral("VARRAY")
                                                                     : QStringLiteral("TABLE");
        if (type.collection && !type.collection->schemaType.isEmpty()) {
            d.typeOwner = type.collection->schemaType.section(u'.', 0, 0);
            d.typeName = type.collection->schemaType.section(u'.', 1);
            d.typeObjectType = QStringLiteral("TYPE");
            return true;
        }
        break;
    case TypeSpec::Kind::RefCursor:
        d.dataType = QStringLiteral("REF CURSOR");
        break;
    case TypeSpec::Kind::Any:
        if (type.name.isEmpty())
            return true;
        // An object type of a schema.
        d.dataType = QStringLiteral("OBJECT");
        d.typeOwner = type.name.contains(u'.') ? type.name.section(u'.', 0, 0) : unitOwner;
        d.typeName = type.name.section(u'.', -1);
        d.typeObjectType = QStringLiteral("TYPE");
        return true;
    default:
        return false;
    }
    if (!type.declaredIn.isEmpty()) {
        d.typeOwner = type.declaredIn.section(u'.', 0, 0);
        d.typeName = type.declaredIn.section(u'.', 1);
        d.typeSubname = type.name;
        d.typeObjectType = QStringLiteral("PACKAGE");
    }
    return true;
}

ArgumentType describe(const TypeSpec& type, const QString& unitOwner)
{
    ArgumentType d;
    if (describeComposite(d, type, unitOwner))
        return d;
    const QString& name = type.name;
    d.plsType = name;
    static const QHash<QString, QString> integers
        = { { "PLS_INTEGER", "PL/SQL PLS INTEGER" }, { "SIMPLE_INTEGER", "PL/SQL PLS INTEGER" },
              { "BINARY_INTEGER", "BINARY_INTEGER" }, { "NATURAL", "BINARY_INTEGER" }, { "NATURALN", "BINARY_INTEGER" },
              { "POSITIVE", "BINARY_INTEGER" }, { "POSITIVEN", "BINARY_INTEGER" }, { "SIGNTYPE", "BINARY_INTEGER" } };
    if (const auto it = integers.constFind(name); it != integers.cend()) {
        d.dataType = *it;
        return d;
    }
    if (name == u"INTEGER" || name == u"INT" || name == u"SMALLINT") {
        describeNumber(d, type, QStringLiteral("NUMBER"));
        d.precision = 38;
        d.scale = 0;
    } else if (name == u"NUMBER" || name == u"NUMERIC" || name == u"DECIMAL" || name == u"DEC") {
        describeNumber(d, type, QStringLiteral("NUMBER"));
    } else if (name == u"FLOAT" || name == u"REAL" || name == u"DOUBLE") {
        describeNumber(d, type, QStringLiteral("FLOAT"));
        if (d.precision.isNull())
            d.precision = name == u"REAL" ? 63 : 126;
    } else if (name == u"VARCHAR2" || name == u"VARCHAR" || name == u"STRING") {
        describeText(d, type, QStringLiteral("VARCHAR2"), false);
    } else if (name == u"CHAR" || name == u"CHARACTER") {
        describeText(d, type, QStringLiteral("CHAR"), false);
    } else if (name == u"NVARCHAR2" || name == u"NCHAR" || name == u"NCLOB") {
        describeText(d, type, name, true);
    } else if (name == u"CLOB") {
        describeText(d, type, name, false);
    } else if (name == u"LONG") {
        if (type.kind == TypeSpec::Kind::Bytes)
            d.dataType = d.plsType = QStringLiteral("LONG RAW");
        else
            describeText(d, type, name, false);
    } else if (name == u"BOOLEAN") {
        d.dataType = QStringLiteral("PL/SQL BOOLEAN");
    } else {
        // DATE, TIMESTAMP and INTERVAL kinds, RAW, BLOB, BFILE, ROWID ... under their own names.
        d.dataType = name;
        d.length = orNull(type.length);
    }
    return d;
}

QString inOut(Parameter::Mode mode)
{
    switch (mode) {
    case Parameter::Mode::In:
        return QStringLiteral("IN");
    case Parameter::Mode::Out:
        return QStringLiteral("OUT");
    case Parameter::Mode::InOut:
        return QStringLiteral("IN/OUT");
    }
    return QString();
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("YES") : QStringLiteral("NO");
}

class SubprogramWriter
{
public:
    SubprogramWriter(sqlite3* db, qint64 objectId, const CompiledUnit& unit)
        : m_objectId(objectId)
        , m_unit(unit)
        , m_procedure(db,
              QStringLiteral(
                  "INSERT INTO KL$PROCEDURES(OBJECT_ID, SUBPROGRAM_ID, PROCEDURE_NAME, OVERLOAD, PIPELINED, "
                  "PARALLEL, DETERMINISTIC, AUTHID, RESULT_CACHE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"))
        , m_argument(db,
              QStringLiteral(
                  "INSERT INTO KL$ARGUMENTS(OBJECT_ID, SUBPROGRAM_ID, SEQUENCE, OBJECT_NAME, OVERLOAD, "
                  "ARGUMENT_NAME, POSITION, DATA_LEVEL, DATA_TYPE, DEFAULTED, IN_OUT, DATA_LENGTH, DATA_PRECISION, "
                  "DATA_SCALE, RADIX, CHARACTER_SET_NAME, TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, TYPE_OBJECT_TYPE, "
                  "PLS_TYPE, CHAR_LENGTH, CHAR_USED) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                  "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23)"))
    {
    }

    // The unit's own entry: subprogram 0 for a package, 1 for a procedure, function or trigger.
    void unitEntry(int subprogramId)
    {
        const Subprogram* sub = m_unit.type == u"PACKAGE" ? nullptr : m_unit.main;
        procedure(subprogramId, QVariant(), QVariant(), sub);
    }

    void subprogram(int id, const Subprogram& sub, const QVariant& overload, bool packaged)
    {
        if (packaged)
            procedure(id, sub.name, overload, &sub);
        int sequence = 0;
        if (sub.isFunction)
            argumentTree(id, sub, overload, sequence, QVariant(), 0, 0, sub.returnType, QStringLiteral("OUT"), false);
        for (size_t i = 0; i < sub.parameters.size(); ++i) {
            const Parameter& p = sub.parameters[i];
            argumentTree(
                id, sub, overload, sequence, p.name, int(i + 1), 0, p.type, inOut(p.mode), bool(p.defaultValue));
        }
        // A procedure without parameters still has its one row.
        if (sequence == 0)
            argument(id, sub, overload, 0, QVariant(), 1, 0, TypeSpec(), QStringLiteral("IN"), false, false);
    }

private:
    // An argument's row and, for a PL/SQL record or table, the rows of its fields or of its element one level
    // below it, in the sequence that follows.
    void argumentTree(int id, const Subprogram& sub, const QVariant& overload, int& sequence, const QVariant& name,
        int position, int level, const TypeSpec& type, const QString& mode, bool defaulted)
    {
        argument(id, sub, overload, ++sequence, name, position, level, type, mode, defaulted);
        if (type.kind == TypeSpec::Kind::Record && type.record && type.record->objectType.isEmpty()
            && type.record->names) {
            for (size_t i = 0; i < type.record->fields.size(); ++i)
                argumentTree(id, sub, overload, sequence, type.record->names->value(qsizetype(i)), int(i + 1),
                    level + 1, type.record->fields[i], mode, false);
        } else if (type.kind == TypeSpec::Kind::Collection && type.collection && type.collection->schemaType.isEmpty()
            && type.collection->kind != Collection::Kind::Varray) {
            argumentTree(id, sub, overload, sequence, QVariant(), 1, level + 1, type.collection->element, mode, false);
        }
    }

    void procedure(int id, const QVariant& name, const QVariant& overload, const Subprogram* sub)
    {
        m_procedure.reset();
        m_procedure.bindAll(m_objectId, id, name, overload, yesNo(sub && sub->pipelined),
            yesNo(sub && sub->parallelEnabled), yesNo(sub && sub->deterministic),
            m_unit.invokerRights ? QStringLiteral("CURRENT_USER") : QStringLiteral("DEFINER"),
            yesNo(sub && sub->resultCache));
        m_procedure.exec();
    }

    void argument(int id, const Subprogram& sub, const QVariant& overload, int sequence, const QVariant& name,
        int position, int level, const TypeSpec& type, const QString& mode, bool defaulted, bool typed = true)
    {
        const ArgumentType d = typed ? describe(type, m_unit.owner) : ArgumentType();
        m_argument.reset();
        m_argument.bindAll(m_objectId, id, sequence, sub.name, overload, name, position, level, d.dataType,
            defaulted ? QStringLiteral("Y") : QStringLiteral("N"), mode, d.length, d.precision, d.scale, d.radix,
            d.characterSet, d.typeOwner, d.typeName, d.typeSubname, d.typeObjectType, d.plsType, d.charLength,
            d.charUsed);
        m_argument.exec();
    }

    qint64 m_objectId;
    const CompiledUnit& m_unit;
    Statement m_procedure;
    Statement m_argument;
};

} // namespace

void recordSubprograms(sqlite3* db, qint64 objectId, const CompiledUnit& unit)
{
    execSql(db,
        QStringLiteral("DELETE FROM KL$ARGUMENTS WHERE OBJECT_ID = %1; DELETE FROM KL$PROCEDURES WHERE OBJECT_ID = %1")
            .arg(objectId));
    const bool package = unit.type == u"PACKAGE";
    if (!package && unit.type != u"PROCEDURE" && unit.type != u"FUNCTION" && unit.type != u"TRIGGER")
        return;
    SubprogramWriter writer(db, objectId, unit);
    writer.unitEntry(package ? 0 : 1);
    if (!unit.valid() || unit.type == u"TRIGGER")
        return;
    if (!package) {
        writer.subprogram(1, *unit.main, QVariant(), false);
        return;
    }
    // The head's subprograms in the order they are declared, overloads numbered from 1 by name.
    std::vector<const Subprogram*> declared;
    QHash<QString, int> sameName;
    for (const auto& sub : unit.subprograms) {
        if (sub.get() != unit.main && sub->declaredOnly) {
            declared.push_back(sub.get());
            ++sameName[sub->name];
        }
    }
    QHash<QString, int> seen;
    for (size_t i = 0; i < declared.size(); ++i) {
        const Subprogram& sub = *declared[i];
        const int nth = ++seen[sub.name];
        writer.subprogram(
            int(i + 1), sub, sameName.value(sub.name) > 1 ? QVariant(QString::number(nth)) : QVariant(), true);
    }
}

} // namespace platform::db::embedded::plsql
