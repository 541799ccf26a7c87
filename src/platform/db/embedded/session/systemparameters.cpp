/*
 * Checks the text given for an initialization parameter, brings it to the form that is kept, and
 * stores it in up to three tables of the instance. A change in memory goes to KL$PARAMETERS and is
 * noted in KL$MODIFIED_PARAMETERS; a change for the next start goes to KL$SPPARAMETERS.
 * applySpfile later reads all three to rebuild the values in force. A session's own setting passes
 * the same check but is handed back without being stored.
 */
#include "platform/db/embedded/session/systemparameters.h"

#include "platform/db/embedded/catalog/initparameters.h"
#include "platform/db/embedded/containers/pluggabledatabases.h"
#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"

#include <QRegularExpression>

namespace platform::db::embedded::systemparameters {

namespace {

// A value as the parameter keeps it: TRUE or FALSE, a number (sizes in K, M, G, T, P taken as bytes), a choice in
// the form V$PARAMETER shows it, any other text as written. Raises why the value does not fit.
QString keptValue(const InitParameter& parameter, const QString& value, bool checkFolder)
{
    const QString trimmed = value.trimmed();
    const QString upper = trimmed.toUpper();
    switch (parameter.type) {
    case ParameterType::Boolean:
        if (upper != u"TRUE" && upper != u"FALSE")
            raise(ora::kInvalidParameterValue, { trimmed, parameter.name, QStringLiteral("TRUE, FALSE") });
        return upper;
    case ParameterType::Integer:
    case ParameterType::BigInteger: {
        // The pattern is matched against the upper-case text, so 8k and 8 K both fit. 8K gives 8
        // and a shift of 1, thus 8 << 10 = 8192; 2M gives a shift of 2, thus 2097152. A sign or a
        // fraction does not match.
        static const QRegularExpression number(QStringLiteral("^(\\d+)\\s*([KMGTP]?)$"));
        const QRegularExpressionMatch m = number.match(upper);
        if (!m.hasMatch())
            raise(ora::kIntegerValueRequired);
        const int shift = m.captured(2).isEmpty() ? 0 : int(QStringLiteral("KMGTP").indexOf(m.captured(2))) + 1;
        const qint64 amount = m.captured(1).toLongLong() << (10 * shift);
        // The limits are compared with the amount in bytes, after the suffix is applied. An
        // `allowed` that is not two parts around ".." sets no limits.
        if (const QStringList range = parameter.allowed.split(QStringLiteral("..")); range.size() == 2) {
            if (amount < range[0].toLongLong() || amount > range[1].toLongLong())
                raise(ora::kParameterValueOutOfRange, { trimmed, parameter.name, range[0], range[1] });
        }
        return QString::number(amount);
    }
    case ParameterType::String:
    case ParameterType::ParameterFile:
        break;
    }
    if (!parameter.allowed.isEmpty()) {
        // Case and the blanks after commas do not count in the comparison, so "a,  b" fits the
        // choice "A, B". The choice is returned in its own spelling, which keeps one form in the
        // tables.
        static const QRegularExpression blanksAfterComma(QStringLiteral(",\\s+"));
        const QStringList choices = parameter.allowed.split(u'|');
        const QString wanted = QString(upper).replace(blanksAfterComma, QStringLiteral(","));
        for (const QString& choice : choices) {
            if (choice.toUpper().replace(blanksAfterComma, QStringLiteral(",")) == wanted)
                return choice;
        }
        raise(ora::kInvalidParameterValue, { trimmed, parameter.name, choices.join(QStringLiteral(", ")) });
    }
    // The result is not used: the call is here for the errors it may raise. A value meant only for
    // the next start skips it.
    if (checkFolder && parameter.name == u"db_create_file_dest")
        pluggable::creationFolder(value);
    return value;
}

// ALTER SYSTEM reports a value that does not fit under ORA-02097.
QString keptSystemValue(const InitParameter& parameter, const QString& value, bool checkFolder)
{
    try {
        return keptValue(parameter, value, checkFolder);
    } catch (const DatabaseError& cause) {
        // These two codes go out as they are. Any other cause, such as a number out of range,
        // becomes the second line under ORA-02097.
        if (cause.code() == ora::kIntegerValueRequired || cause.code() == ora::kParameterValueInvalid)
            throw;
        throw DatabaseError(
            ora::kParameterValueInvalid, oraText(ora::kParameterValueInvalid) + u'\n' + cause.message());
    }
}

} // namespace

QString set(sqlite3* db, const QString& name, const QString& value, Scope scope, bool deferred, const QString& comment)
{
    const InitParameter* parameter = findInitParameter(name);
    if (!parameter)
        raise(ora::kIllegalAlterSystemOption);
    // A value for the next start only may be given to a parameter that is fixed while the instance
    // runs, and DEFERRED is then not checked.
    if (scope != Scope::Spfile) {
        if (parameter->systemModifiable == SystemModifiable::No)
            raise(ora::kParameterCannotBeModified);
        if ((parameter->systemModifiable == SystemModifiable::Deferred) != deferred)
            raise(ora::kParameterNotModifiableWithOption);
    }
    // The value is checked before the first write, so one that does not fit leaves the tables as
    // they were. No transaction is opened here: the caller must keep the writes below together.
    const QString kept = keptSystemValue(*parameter, value, scope != Scope::Spfile);
    if (scope != Scope::Spfile) {
        Statement memory(
            db, QStringLiteral("UPDATE KL$PARAMETERS SET VALUE = ?2, ISDEFAULT = 'FALSE' WHERE NAME = ?1"));
        memory.bindAll(name, kept);
        memory.exec();
        // The note tells applySpfile which values to take back at the next start.
        Statement modified(db, QStringLiteral("INSERT OR IGNORE INTO KL$MODIFIED_PARAMETERS(NAME) VALUES (?1)"));
        modified.bindAll(name);
        modified.exec();
    }
    if (scope != Scope::Memory) {
        Statement spfile(db,
            QStringLiteral("INSERT OR REPLACE INTO KL$SPPARAMETERS(NAME, VALUE, UPDATE_COMMENT) VALUES (?1, ?2, ?3)"));
        spfile.bindAll(name, kept, comment.isEmpty() ? QVariant() : QVariant(comment));
        spfile.exec();
    }
    return kept;
}

QString sessionValue(const QString& name, const QString& value)
{
    const InitParameter* parameter = findInitParameter(name);
    if (!parameter)
        raise(ora::kInvalidAlterSessionOption);
    if (!parameter->sessionModifiable) {
        raise(parameter->systemModifiable == SystemModifiable::No ? ora::kParameterCannotBeModified
                                                                  : ora::kParameterNotModifiableWithOption);
    }
    return keptValue(*parameter, value, true);
}

QHash<QString, QString> deferredValues(sqlite3* db)
{
    QHash<QString, QString> values;
    Statement s(db, QStringLiteral("SELECT NAME, VALUE FROM KL$PARAMETERS WHERE ISSYS_MODIFIABLE = 'DEFERRED'"));
    while (s.step())
        values.insert(s.text(0), s.text(1));
    return values;
}

void applySpfile(sqlite3* db)
{
    // A value changed in memory only ends with the instance: the parameter starts from the value the database was
    // made with, or its default.
    execSql(db,
        QStringLiteral("UPDATE KL$PARAMETERS SET VALUE = DEFAULT_VALUE, ISDEFAULT = 'TRUE' WHERE NAME IN (SELECT NAME "
                       "FROM KL$MODIFIED_PARAMETERS) AND NAME NOT IN (SELECT NAME FROM KL$SPPARAMETERS)"));
    // This must stand between the two updates: after the defaults are put back, which would
    // otherwise overwrite what it sets, and before the kept values, which win over both.
    applyCreatedValues(db);
    // The notes are deleted last because the first update selects by them. A parameter changed
    // from 3 to 5 in memory only is back at its default by now; one with a row in KL$SPPARAMETERS
    // takes that row's value.
    execSql(db,
        QStringLiteral("UPDATE KL$PARAMETERS SET VALUE = (SELECT S.VALUE FROM KL$SPPARAMETERS S WHERE S.NAME = "
                       "KL$PARAMETERS.NAME), ISDEFAULT = 'FALSE' WHERE NAME IN (SELECT NAME FROM KL$SPPARAMETERS); "
                       "DELETE FROM KL$MODIFIED_PARAMETERS"));
}

} // namespace platform::db::embedded::systemparameters
