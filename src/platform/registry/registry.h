#pragma once

#include "platform/registry/hive.h"

#include <QDateTime>

#include <optional>

namespace platform::registry {

// Key-by-key access to one hive, one current key at a time. A path starting with "\" is taken from the
// hive's top, any other from the current key. A value written or a key deleted reaches the hive file when
// the key is closed (or at once when no key is open); opening and reading keys never touches the file. A
// file that cannot be written raises nothing here: the hive keeps the changes and tells the user once
// (Hive::save). Writes to a read-only hive raise RegistryError.
class Registry
{
public:
    explicit Registry(RootKey root = RootKey::CurrentUser);
    virtual ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    RootKey rootKey() const { return m_root; }
    QString currentPath() const { return m_currentPath; }
    bool hasCurrentKey() const { return m_open; }

    bool openKey(const QString& path, bool canCreate);
    void closeKey();
    bool keyExists(const QString& path) const;
    bool deleteKey(const QString& path);

    QStringList getKeyNames() const;
    QStringList getValueNames() const;
    bool valueExists(const QString& name) const;
    bool deleteValue(const QString& name);
    std::optional<Value> value(const QString& name) const;

    void writeString(const QString& name, const QString& text);
    void writeInteger(const QString& name, qint32 number);
    void writeBool(const QString& name, bool flag);
    void writeBinary(const QString& name, const QByteArray& bytes);
    void writeFloat(const QString& name, double number);
    void writeCurrency(const QString& name, qint64 tenThousandths);
    void writeDateTime(const QString& name, const QDateTime& when);

private:
    Hive& store() const { return hive(m_root); }
    QString resolve(const QString& path) const;
    KeyNode* current() const;
    void write(const QString& name, const Value& value);
    void saveWhenNoKeyOpen();
    void saveChanges();

    RootKey m_root;
    bool m_open = false;
    bool m_wrote = false; // a value or key was changed through this accessor since its last save
    QString m_currentPath;
};

// Date-times are kept as a day number: days since 1899-12-30, the fraction being the time of day.
double toDayNumber(const QDateTime& when);
QDateTime fromDayNumber(double days);
QByteArray doubleBytes(double number);
std::optional<double> bytesDouble(const QByteArray& bytes);

} // namespace platform::registry
