#include "platform/db/embedded/sql/number/decimalcharacter.h"

#include <QHash>
#include <QMutex>

#include <atomic>

namespace platform::db::embedded {

namespace {

// Only the connections whose sessions read another decimal character than '.' are kept, so that the others read
// text without a look-up.
std::atomic<int> g_otherDecimals { 0 };
QMutex g_mutex;
QHash<sqlite3*, QChar> g_decimals;
thread_local sqlite3* t_stepping = nullptr;

} // namespace

void DecimalCharacter::set(sqlite3* db, QChar decimal)
{
    QMutexLocker lock(&g_mutex);
    if (decimal == u'.')
        g_decimals.remove(db);
    else
        g_decimals.insert(db, decimal);
    g_otherDecimals = int(g_decimals.size());
}

QChar DecimalCharacter::current()
{
    if (g_otherDecimals.load(std::memory_order_relaxed) == 0 || !t_stepping)
        return u'.';
    QMutexLocker lock(&g_mutex);
    return g_decimals.value(t_stepping, u'.');
}

DecimalCharacter::Stepping::Stepping(sqlite3* db)
    : m_previous(t_stepping)
{
    t_stepping = db;
}

DecimalCharacter::Stepping::~Stepping()
{
    t_stepping = m_previous;
}

std::optional<Decimal> readNumberText(QStringView text, QChar decimal)
{
    if (decimal == u'.')
        return Decimal::parse(text);
    if (text.contains(u'.'))
        return std::nullopt;
    QString read = text.toString();
    read.replace(decimal, u'.');
    return Decimal::parse(read);
}

QString decimalText(const Decimal& value, QChar decimal)
{
    QString text = value.toText();
    if (decimal != u'.')
        text.replace(u'.', decimal);
    return text;
}

} // namespace platform::db::embedded
