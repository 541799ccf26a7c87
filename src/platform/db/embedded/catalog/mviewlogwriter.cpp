#include "platform/db/embedded/catalog/mviewlogwriter.h"

#include "platform/db/embedded/session/sqlite.h"

#include <QStringList>

namespace platform::db::embedded {

namespace {

constexpr const char* kEvents[] = { "INSERT", "UPDATE", "DELETE" };

QString triggerName(qint64 masterId, const char* event)
{
    return quoteName(QStringLiteral("KL$MLOG$%1$%2").arg(masterId).arg(QLatin1String(event)));
}

// What the triggers of one log are made of.
struct LogShape
{
    qint64 masterId = 0;
    QString masterStorage;
    QString logStorage;
    QStringList logColumns;
    QStringList storedColumns; // of the master, hidden ones too
    QStringList masterColumns; // those the change vector has a bit for
    QList<qint64> columnNumbers; // of masterColumns
    QStringList keyColumns; // empty unless the log records the primary key
    bool newValues = false;
};

QStringList storageColumns(sqlite3* db, const QString& storage)
{
    Statement s(db, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1)"));
    s.bindAll(storage);
    QStringList names;
    while (s.step())
        names.append(s.text(0));
    return names;
}

std::optional<LogShape> loadShape(sqlite3* db, qint64 masterId)
{
    Statement log(db,
        QStringLiteral(
            "SELECT M.STORAGE_NAME, L.STORAGE_NAME, G.PRIMARY_KEY, G.INCLUDE_NEW_VALUES FROM KL$MVIEW_LOGS G "
            "JOIN KL$OBJECTS M ON M.OBJECT_ID = G.OBJECT_ID JOIN KL$OBJECTS L ON L.OBJECT_ID = "
            "G.LOG_TABLE_ID WHERE G.OBJECT_ID = ?1"));
    log.bindAll(masterId);
    if (!log.step())
        return std::nullopt;
    LogShape shape;
    shape.masterId = masterId;
    shape.masterStorage = log.text(0);
    shape.logStorage = log.text(1);
    shape.newValues = log.text(3) == u"YES";
    const bool primaryKey = log.text(2) == u"YES";
    log = Statement();
    shape.logColumns = storageColumns(db, shape.logStorage);
    shape.storedColumns = storageColumns(db, shape.masterStorage);
    Statement columns(db,
        QStringLiteral("SELECT COLUMN_NAME, COLUMN_ID FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND USER_GENERATED = 'YES' "
                       "ORDER BY COLUMN_ID"));
    columns.bindAll(masterId);
    while (columns.step()) {
        if (shape.storedColumns.contains(columns.text(0))) {
            shape.masterColumns.append(columns.text(0));
            shape.columnNumbers.append(columns.integer(1));
        }
    }
    if (primaryKey) {
        Statement key(db,
            QStringLiteral("SELECT K.COLUMN_NAME FROM KL$CONSTRAINTS C JOIN KL$CONS_COLUMNS K ON K.CON_ID = C.CON_ID "
                           "WHERE C.TABLE_ID = ?1 AND C.CONSTRAINT_TYPE = 'P' ORDER BY K.POSITION"));
        key.bindAll(masterId);
        while (key.step())
            shape.keyColumns.append(key.text(0));
    }
    return shape;
}

// The change vector of every column of the master set, or of none.
QString allColumnsVector(const LogShape& shape, bool set)
{
    const qint64 last = shape.columnNumbers.isEmpty() ? 0 : shape.columnNumbers.last();
    QByteArray bytes(int(last / 8 + 1), '\0');
    if (set) {
        for (const qint64 number : shape.columnNumbers)
            bytes[int(number / 8)] = char(bytes[int(number / 8)] | (1 << (number % 8)));
    }
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex().toUpper()));
}

// The change vector of an update: the bits of the columns whose values changed.
QString updateVector(const LogShape& shape)
{
    const qint64 last = shape.columnNumbers.isEmpty() ? 0 : shape.columnNumbers.last();
    QStringList bytes(int(last / 8 + 1), QStringLiteral("0"));
    for (qsizetype i = 0; i < shape.masterColumns.size(); ++i) {
        const qint64 number = shape.columnNumbers[i];
        const QString column = quoteName(shape.masterColumns[i]);
        bytes[int(number / 8)] += QStringLiteral(" + ((OLD.%1 IS NOT NEW.%1) << %2)").arg(column).arg(number % 8);
    }
    QString format;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        format += QStringLiteral("%02X");
    return QStringLiteral("HEXTORAW(printf('%1', %2))").arg(format, bytes.join(QStringLiteral(", ")));
}

// The statements of a trigger's body that write one log row of the row image `image` (NEW or OLD) when
// `condition` holds.
QString logRow(const LogShape& shape, const QString& image, const char* dmlType, const char* oldNew,
    const QString& changeVector, const QString& condition)
{
    QStringList names;
    QStringList values;
    for (const QString& column : shape.logColumns) {
        names.append(quoteName(column));
        if (column == u"M_ROW$$")
            values.append(QStringLiteral("KL_ROWID(%1, %2.rowid)").arg(shape.masterId).arg(image));
        else if (column == u"SEQUENCE$$")
            values.append(QStringLiteral("(SELECT CAST(VALUE AS INTEGER) FROM KL$META WHERE NAME = 'MLOG_SEQUENCE')"));
        else if (column == u"SNAPTIME$$")
            values.append(QStringLiteral("'4000-01-01 00:00:00'"));
        else if (column == u"DMLTYPE$$")
            values.append(quoteText(QLatin1String(dmlType)));
        else if (column == u"OLD_NEW$$")
            values.append(quoteText(QLatin1String(oldNew)));
        else if (column == u"CHANGE_VECTOR$$")
            values.append(changeVector);
        else if (column == u"XID$$")
            values.append(QStringLiteral("(KL_SID() % 10 + 1) * 281474976710656 + KL_SID() * 4294967296"));
        else if (shape.storedColumns.contains(column))
            values.append(image + u'.' + quoteName(column));
        else
            values.append(QStringLiteral("NULL"));
    }
    QString statements;
    if (shape.logColumns.contains(u"SEQUENCE$$"))
        statements = QStringLiteral("UPDATE KL$META SET VALUE = CAST(VALUE AS INTEGER) + 1 WHERE NAME = "
                                    "'MLOG_SEQUENCE' AND %1; ")
                         .arg(condition);
    return statements
        + QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE %4; ")
              .arg(quoteName(shape.logStorage), names.join(u", "), values.join(u", "), condition);
}

QString updateBody(const LogShape& shape)
{
    const QString vector = updateVector(shape);
    if (shape.keyColumns.isEmpty()) {
        return logRow(shape, QStringLiteral("OLD"), "U", "U", vector, QStringLiteral("1"))
            + (shape.newValues ? logRow(shape, QStringLiteral("NEW"), "U", "N", vector, QStringLiteral("1"))
                               : QString());
    }
    QStringList same;
    for (const QString& key : shape.keyColumns)
        same.append(QStringLiteral("OLD.%1 IS NEW.%1").arg(quoteName(key)));
    const QString keyKept = u'(' + same.join(QStringLiteral(" AND ")) + u')';
    const QString keyChanged = QStringLiteral("NOT ") + keyKept;
    return logRow(shape, QStringLiteral("OLD"), "D", "O", allColumnsVector(shape, false), keyChanged)
        + logRow(shape, QStringLiteral("NEW"), "I", "N", allColumnsVector(shape, true), keyChanged)
        + logRow(shape, QStringLiteral("OLD"), "U", "U", vector, keyKept)
        + (shape.newValues ? logRow(shape, QStringLiteral("NEW"), "U", "N", vector, keyKept) : QString());
}

} // namespace

void MaterializedViewLogWriter::install(qint64 masterId) const
{
    remove(masterId);
    const std::optional<LogShape> shape = loadShape(m_db, masterId);
    if (!shape)
        return;
    if (shape->logColumns.contains(u"SEQUENCE$$"))
        execSql(m_db, QStringLiteral("INSERT OR IGNORE INTO KL$META(NAME, VALUE) VALUES ('MLOG_SEQUENCE', 0)"));
    const QString bodies[] = {
        logRow(*shape, QStringLiteral("NEW"), "I", "N", allColumnsVector(*shape, true), QStringLiteral("1")),
        updateBody(*shape),
        logRow(*shape, QStringLiteral("OLD"), "D", "O", allColumnsVector(*shape, false), QStringLiteral("1")),
    };
    for (size_t i = 0; i < std::size(kEvents); ++i) {
        execSql(m_db,
            QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW WHEN KL_LOGS_CHANGES() BEGIN %4END")
                .arg(triggerName(masterId, kEvents[i]), QLatin1String(kEvents[i]), quoteName(shape->masterStorage),
                    bodies[i]));
    }
}

void MaterializedViewLogWriter::remove(qint64 masterId) const
{
    for (const char* event : kEvents)
        execSql(m_db, QStringLiteral("DROP TRIGGER IF EXISTS ") + triggerName(masterId, event));
}

} // namespace platform::db::embedded
