#include "platform/db/embedded/sql/functions/enginefunctions.h"

#include <QSet>

#include <sqlite3.h>

namespace platform::db::embedded {

namespace {

// The functions SQLite answers by itself on every connection (its core, JSON, full-text and R-tree functions), read
// from a connection the engine has registered nothing on.
QSet<QString> sqliteFunctions()
{
    QSet<QString> names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* list = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT DISTINCT UPPER(name) FROM pragma_function_list", -1, &list, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(list) == SQLITE_ROW)
                names.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0))));
        }
        sqlite3_finalize(list);
    }
    sqlite3_close(db);
    return names;
}

// Oracle's functions among SQLite's, which SQL text may call by these names.
const QSet<QString> kOracleFunctions
    = { "ABS", "ACOS", "ASIN", "ATAN", "ATAN2", "AVG", "CEIL", "CHAR", "COALESCE", "COS", "COSH", "COUNT", "CUME_DIST",
          "CURRENT_DATE", "CURRENT_TIMESTAMP", "DENSE_RANK", "EXP", "FIRST_VALUE", "FLOOR", "INSTR", "JSON_ARRAY",
          "JSON_OBJECT", "LAG", "LAST_VALUE", "LEAD", "LENGTH", "LN", "LOG", "LOWER", "LTRIM", "MAX", "MIN", "MOD",
          "NTH_VALUE", "NTILE", "NULLIF", "PERCENT_RANK", "POWER", "RANK", "REPLACE", "ROUND", "ROW_NUMBER", "RTRIM",
          "SIGN", "SIN", "SINH", "SOUNDEX", "SQRT", "SUBSTR", "SUM", "TAN", "TANH", "TRIM", "TRUNC", "UPPER" };

} // namespace

bool isEngineFunction(const QString& name)
{
    static const QSet<QString> sqliteOnly = sqliteFunctions() - kOracleFunctions;
    const QString upper = name.toUpper();
    return upper.startsWith(u"KL_") || sqliteOnly.contains(upper);
}

} // namespace platform::db::embedded
