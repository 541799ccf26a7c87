#include "platform/registry/registry.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <utility>

namespace platform::registry {

namespace {
const QDateTime kDayZero(QDate(1899, 12, 30), QTime(0, 0));
constexpr double kMsPerDay = 86400000.0;
} // namespace

Registry::Registry(RootKey root)
    : m_root(root)
{
}

Registry::~Registry()
{
    closeKey();
}

QString Registry::resolve(const QString& path) const
{
    if (path.startsWith(u'\\') || !m_open)
        return path;
    return m_currentPath + '\\' + path;
}

KeyNode* Registry::current() const
{
    return m_open ? store().find(m_currentPath, false) : &store().top();
}

bool Registry::openKey(const QString& path, bool canCreate)
{
    const QString full = resolve(path);
    Hive& h = store();
    if (canCreate && h.readOnly() && !h.find(full, false))
        return false;
    if (!h.find(full, canCreate && !h.readOnly()))
        return false;
    closeKey();
    m_open = true;
    m_currentPath = full;
    return true;
}

void Registry::closeKey()
{
    if (!m_open)
        return;
    m_open = false;
    m_currentPath.clear();
    saveChanges();
}

void Registry::saveChanges()
{
    // after a failed save the changes wait in memory for the next batch commit (the program's exit)
    if (std::exchange(m_wrote, false) && !store().writeFailed())
        store().save();
}

bool Registry::keyExists(const QString& path) const
{
    return store().find(resolve(path), false) != nullptr;
}

bool Registry::deleteKey(const QString& path)
{
    if (store().readOnly())
        return false;
    const bool removed = store().remove(resolve(path));
    m_wrote = m_wrote || removed;
    saveWhenNoKeyOpen();
    return removed;
}

QStringList Registry::getKeyNames() const
{
    QStringList names;
    if (const KeyNode* key = current())
        for (const auto& [name, child] : key->subkeys)
            names << child->name;
    return names;
}

QStringList Registry::getValueNames() const
{
    QStringList names;
    if (const KeyNode* key = current())
        for (const auto& entry : key->values)
            names << entry.first;
    return names;
}

bool Registry::valueExists(const QString& name) const
{
    const KeyNode* key = current();
    return key && key->values.contains(name);
}

bool Registry::deleteValue(const QString& name)
{
    if (store().readOnly() || !store().deleteValue(m_open ? m_currentPath : QString(), name))
        return false;
    m_wrote = true;
    saveWhenNoKeyOpen();
    return true;
}

std::optional<Value> Registry::value(const QString& name) const
{
    const KeyNode* key = current();
    if (!key)
        return std::nullopt;
    const auto it = key->values.find(name);
    if (it == key->values.end())
        return std::nullopt;
    return it->second;
}

void Registry::write(const QString& name, const Value& value)
{
    if (store().readOnly())
        throw RegistryError("the hive is read-only");
    // writing what is already there changes nothing
    if (store().setValue(m_open ? m_currentPath : QString(), name, value)) {
        m_wrote = true;
        saveWhenNoKeyOpen();
    }
}

void Registry::saveWhenNoKeyOpen()
{
    if (!m_open)
        saveChanges();
}

void Registry::writeString(const QString& name, const QString& text)
{
    write(name, Value { int(ValueType::Sz), text, 0, {} });
}

void Registry::writeInteger(const QString& name, qint32 number)
{
    write(name, Value { int(ValueType::Dword), {}, quint32(number), {} });
}

void Registry::writeBool(const QString& name, bool flag)
{
    writeInteger(name, flag ? 1 : 0);
}

void Registry::writeBinary(const QString& name, const QByteArray& bytes)
{
    write(name, Value { int(ValueType::Binary), {}, 0, bytes });
}

void Registry::writeFloat(const QString& name, double number)
{
    writeBinary(name, doubleBytes(number));
}

void Registry::writeCurrency(const QString& name, qint64 tenThousandths)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(tenThousandths, bytes.data());
    writeBinary(name, bytes);
}

void Registry::writeDateTime(const QString& name, const QDateTime& when)
{
    writeFloat(name, toDayNumber(when));
}

double toDayNumber(const QDateTime& when)
{
    return double(kDayZero.msecsTo(QDateTime(when.date(), when.time()))) / kMsPerDay;
}

QDateTime fromDayNumber(double days)
{
    // the fraction is the time of day also for days before day zero
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    return kDayZero.addDays(qint64(whole)).addMSecs(qint64(std::llround(fraction * kMsPerDay)));
}

QByteArray doubleBytes(double number)
{
    quint64 bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

std::optional<double> bytesDouble(const QByteArray& bytes)
{
    if (bytes.size() != 8)
        return std::nullopt;
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    return number;
}

} // namespace platform::registry
