#pragma once

#include "shell/settings/klregistry.h"

#include <QDateTime>

#include <functional>
#include <vector>

// One registry value bound to a field: how it is read (with its default) and, for a value that is
// written back, how it is written. Load and save of a key share one table of these.
struct TklSettingValue
{
    QString Name;
    std::function<void(const TklRegistry&)> Load;
    std::function<void(TklRegistry&)> Save; // empty for a value that is only read
};
using TklSettingValues = std::vector<TklSettingValue>;

enum class TklPersist { ReadWrite, ReadOnly };

TklSettingValue BoolValue(
    const QString& name, bool& field, bool defaultValue, TklPersist persist = TklPersist::ReadWrite);
TklSettingValue IntValue(
    const QString& name, qint32& field, qint32 defaultValue, TklPersist persist = TklPersist::ReadWrite);
TklSettingValue TextValue(
    const QString& name, QString& field, const QString& defaultValue, TklPersist persist = TklPersist::ReadWrite);
// A string list kept as one text, its lines joined by CR LF.
TklSettingValue ListValue(const QString& name, QStringList& field);
TklSettingValue DateTimeValue(const QString& name, QDateTime& field, const QDateTime& defaultValue);

// An enumeration kept as its ordinal; a stored ordinal outside the enumeration is taken as it is.
template <typename Enum> TklSettingValue EnumValue(const QString& name, Enum& field, Enum defaultValue)
{
    return { name,
        [name, &field, defaultValue](const TklRegistry& r) { field = Enum(r.GetInteger(name, defaultValue)); },
        [name, &field](TklRegistry& r) { r.writeInteger(name, qint32(field)); } };
}

void LoadValues(const TklRegistry& registry, const TklSettingValues& values);
void SaveValues(TklRegistry& registry, const TklSettingValues& values);

QString ListText(const QStringList& lines);
QStringList TextLines(const QString& text);

// Opens a subkey of the settings root key (the root key itself for an empty name), creating it when
// missing; raises the registry error when it cannot.
void OpenSettingsKey(TklRegistry& registry, const QString& subkey);

// One subkey of the settings. Load and Save get the registry with no key open, open their key themselves
// and close it again; Save raises the registry's error when a write fails.
class TklSettingsSection
{
public:
    virtual ~TklSettingsSection() = default;
    virtual QString KeyName() const = 0;
    // A section that uses what the others load (the editor settings take the reserved words) is read
    // after all the others.
    virtual bool LoadsLast() const { return false; }
    virtual void Load(TklRegistry& registry) = 0;
    virtual void Save(TklRegistry& registry) = 0;
    // Reads the passwords the last load left unread (see TklDeferredPasswordReads).
    virtual void ReadDeferredPasswords(TklRegistry&) { }
};

// A section that is one table of values in its own subkey.
class TklValueTableSection : public TklSettingsSection
{
public:
    void Load(TklRegistry& registry) override;
    void Save(TklRegistry& registry) override;
    void ReadDeferredPasswords(TklRegistry& registry) override;

protected:
    // Built afresh for each load and save, so that folder defaults follow the current folders.
    virtual TklSettingValues Values() = 0;
};

// A table section whose key name and table are given.
class TklTableSection : public TklValueTableSection
{
public:
    TklTableSection(QString keyName, std::function<TklSettingValues()> values);
    QString KeyName() const override { return m_keyName; }

protected:
    TklSettingValues Values() override { return m_values(); }

private:
    QString m_keyName;
    std::function<TklSettingValues()> m_values;
};
