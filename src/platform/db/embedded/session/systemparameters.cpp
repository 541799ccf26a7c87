#include "platform/db/embedded/session/systemparameters.h"

#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/statistics/instancememory.h"

#include <QHash>
#include <QRegularExpression>

namespace platform::db::embedded::systemparameters {

namespace {

constexpr int kBooleanType = 1;
constexpr int kIntegerType = 3;
constexpr int kBigIntegerType = 6;

// The values a parameter of a fixed set of choices takes, in upper case.
const QHash<QString, QStringList>& choices()
{
    static const QHash<QString, QStringList> table = {
        { QStringLiteral("recyclebin"), { QStringLiteral("ON"), QStringLiteral("OFF") } },
        { QStringLiteral("nls_length_semantics"), { QStringLiteral("BYTE"), QStringLiteral("CHAR") } },
        { QStringLiteral("optimizer_mode"),
            { QStringLiteral("ALL_ROWS"), QStringLiteral("FIRST_ROWS"), QStringLiteral("FIRST_ROWS_1"),
                QStringLiteral("FIRST_ROWS_10"), QStringLiteral("FIRST_ROWS_100"),
                QStringLiteral("FIRST_ROWS_1000") } },
        { QStringLiteral("undo_management"), { QStringLiteral("AUTO"), QStringLiteral("MANUAL") } },
        { QStringLiteral("db_cache_advice"), { QStringLiteral("ON"), QStringLiteral("OFF"), QStringLiteral("READY") } },
    };
    return table;
}

[[noreturn]] void invalidValue(const QString& value, const QString& name, const QString& among)
{
    raise(ora::kInvalidParameterValue, { value, name, among });
}

// A value as the parameter keeps it: a choice in lower case as Oracle shows it, a size in bytes (K, M, G), TRUE or
// FALSE; ORA-00096 for a value the parameter does not take.
QString normalized(const QString& name, int type, const QString& value)
{
    const QString upper = value.trimmed().toUpper();
    if (const auto it = choices().constFind(name); it != choices().cend()) {
        if (!it->contains(upper))
            invalidValue(value, name, it->join(QStringLiteral(" | ")));
        return name == u"recyclebin" ? upper.toLower() : upper;
    }
    if (type == kBooleanType) {
        if (upper != u"TRUE" && upper != u"FALSE")
            invalidValue(value, name, QStringLiteral("TRUE | FALSE"));
        return upper;
    }
    if (type == kIntegerType || type == kBigIntegerType) {
        static const QRegularExpression size(QStringLiteral("^(\\d+)([KMG]?)$"));
        const QRegularExpressionMatch m = size.match(upper);
        if (!m.hasMatch() || (type == kIntegerType && !m.captured(2).isEmpty()))
            invalidValue(value, name, QStringLiteral("a number"));
        const int shift = QStringLiteral(" KMG").indexOf(m.captured(2).isEmpty() ? QStringLiteral(" ") : m.captured(2));
        return QString::number(m.captured(1).toLongLong() << (10 * shift));
    }
    return value;
}

} // namespace

bool onOrOff(const Token& value, const QString& parameter)
{
    const QString upper = value.text.toUpper();
    if (upper != u"ON" && upper != u"OFF")
        invalidValue(value.text, parameter, QStringLiteral("ON | OFF"));
    return upper == u"ON";
}

void set(sqlite3* db, const QString& name, const QString& value, Scope scope, bool deferred, const QString& comment)
{
    Statement parameter(db, QStringLiteral("SELECT TYPE, ISSYS_MODIFIABLE FROM KL$PARAMETERS WHERE NAME = ?1"));
    parameter.bindAll(name);
    if (!parameter.step())
        raise(ora::kIllegalAlterSystemOption);
    const int type = int(parameter.integer(0));
    const QString modifiable = parameter.text(1);
    parameter = Statement();
    if (scope != Scope::Spfile) {
        if (modifiable == u"FALSE")
            raise(ora::kParameterCannotBeModified);
        if ((modifiable == u"DEFERRED") != deferred)
            raise(ora::kParameterNotModifiableWithOption);
    }
    const QString kept = normalized(name, type, value);
    if (scope != Scope::Spfile) {
        Statement memory(
            db, QStringLiteral("UPDATE KL$PARAMETERS SET VALUE = ?2, ISDEFAULT = 'FALSE' WHERE NAME = ?1"));
        memory.bindAll(name, kept);
        memory.exec();
        Statement modified(db, QStringLiteral("INSERT OR IGNORE INTO KL$MODIFIED_PARAMETERS(NAME) VALUES (?1)"));
        modified.bindAll(name);
        modified.exec();
        if (name == u"db_cache_size")
            instancememory::setBufferCacheSize(db, kept.toLongLong());
    }
    if (scope != Scope::Memory) {
        Statement spfile(db,
            QStringLiteral("INSERT OR REPLACE INTO KL$SPPARAMETERS(NAME, VALUE, UPDATE_COMMENT) VALUES (?1, ?2, ?3)"));
        spfile.bindAll(name, kept, comment.isEmpty() ? QVariant() : QVariant(comment));
        spfile.exec();
    }
}

void applySpfile(sqlite3* db)
{
    execSql(db,
        QStringLiteral("UPDATE KL$PARAMETERS SET VALUE = (SELECT S.VALUE FROM KL$SPPARAMETERS S WHERE S.NAME = "
                       "KL$PARAMETERS.NAME), ISDEFAULT = 'FALSE' WHERE NAME IN (SELECT NAME FROM KL$SPPARAMETERS); "
                       "DELETE FROM KL$MODIFIED_PARAMETERS"));
    applyMemorySizes(db);
}

void applyMemorySizes(sqlite3* db)
{
    Statement cache(
        db, QStringLiteral("SELECT CAST(VALUE AS INTEGER) FROM KL$PARAMETERS WHERE NAME = 'db_cache_size'"));
    instancememory::setBufferCacheSize(db, cache.step() ? cache.integer(0) : 0);
}

} // namespace platform::db::embedded::systemparameters
