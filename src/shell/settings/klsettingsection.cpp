/*
 * Binds registry values to program fields through pairs of load and save functions, and runs whole
 * tables of such pairs against one subkey of the settings. A section opens its key, passes the
 * table from Values() to LoadValues or SaveValues, and closes the key again. The functions hold
 * references to the fields, so a field must outlive each table built on it.
 */
#include "shell/settings/klsettingsection.h"

#include "shell/settings/kloption.h"
#include "shell/settings/klsavedpassword.h"

#include <QRegularExpression>

namespace {

// For a read-only value the nullptr becomes an empty std::function, which SaveValues tests for and
// skips.
std::function<void(TklRegistry&)> writerFor(TklPersist persist, std::function<void(TklRegistry&)> writer)
{
    return persist == TklPersist::ReadWrite ? std::move(writer) : nullptr;
}

} // namespace

TklSettingValue BoolValue(const QString& name, bool& field, bool defaultValue, TklPersist persist)
{
    // The name and the default are copied into the functions, while the field is captured by
    // reference: a save writes what the field holds at that moment, not what it held when the
    // table was built.
    return { name, [name, &field, defaultValue](const TklRegistry& r) { field = r.GetBool(name, defaultValue); },
        writerFor(persist, [name, &field](TklRegistry& r) { r.writeBool(name, field); }) };
}

TklSettingValue IntValue(const QString& name, qint32& field, qint32 defaultValue, TklPersist persist)
{
    return { name, [name, &field, defaultValue](const TklRegistry& r) { field = r.GetInteger(name, defaultValue); },
        writerFor(persist, [name, &field](TklRegistry& r) { r.writeInteger(name, field); }) };
}

TklSettingValue TextValue(const QString& name, QString& field, const QString& defaultValue, TklPersist persist)
{
    return { name, [name, &field, defaultValue](const TklRegistry& r) { field = r.GetString(name, defaultValue); },
        writerFor(persist, [name, &field](TklRegistry& r) { r.writeString(name, field); }) };
}

TklSettingValue ListValue(const QString& name, QStringList& field)
{
    return { name, [name, &field](const TklRegistry& r) { field = TextLines(r.GetString(name, {})); },
        [name, &field](TklRegistry& r) { r.writeString(name, ListText(field)); } };
}

TklSettingValue DateTimeValue(const QString& name, QDateTime& field, const QDateTime& defaultValue)
{
    return { name, [name, &field, defaultValue](const TklRegistry& r) { field = r.GetDateTime(name, defaultValue); },
        [name, &field](TklRegistry& r) { r.writeDateTime(name, field); } };
}

void LoadValues(const TklRegistry& registry, const TklSettingValues& values)
{
    for (const auto& value : values)
        value.Load(registry);
}

void SaveValues(TklRegistry& registry, const TklSettingValues& values)
{
    for (const auto& value : values)
        if (value.Save)
            value.Save(registry);
}

QString ListText(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

QStringList TextLines(const QString& text)
{
    // CR LF stands first among the alternatives so that it counts as one break; otherwise each
    // pair would yield an extra empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // Splitting an empty text gives one empty piece, and a text ending in a break gives an empty
    // last piece. Dropping it turns "" into an empty list and "a\r\nb\r\n" into a, b.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void OpenSettingsKey(TklRegistry& registry, const QString& subkey)
{
    const QString path = subkey.isEmpty() ? QString::fromLatin1(SettingsRootKey)
                                          : QString::fromLatin1(SettingsRootKey) + u'\\' + subkey;
    if (!registry.openKey(path, true))
        throw platform::registry::RegistryError("cannot open " + path.toStdString());
}

TklTableSection::TklTableSection(QString keyName, std::function<TklSettingValues()> values)
    : m_keyName(std::move(keyName))
    , m_values(std::move(values))
{
}

void TklValueTableSection::Load(TklRegistry& registry)
{
    OpenSettingsKey(registry, KeyName());
    LoadValues(registry, Values());
    registry.closeKey();
}

void TklValueTableSection::Save(TklRegistry& registry)
{
    OpenSettingsKey(registry, KeyName());
    SaveValues(registry, Values());
    registry.closeKey();
}

void TklValueTableSection::ReadDeferredPasswords(TklRegistry& registry)
{
    // The key is opened without the create flag, and a failed open ends the call quietly instead
    // of raising an error as OpenSettingsKey does.
    if (!registry.openKey(QString::fromLatin1(SettingsRootKey) + u'\\' + KeyName(), false))
        return;
    for (const auto& value : Values()) {
        // Just the values marked as deferred are loaded again, so the other fields of the section
        // keep what they hold now.
        if (IsPasswordReadDeferred(registry, value.Name))
            value.Load(registry);
    }
    registry.closeKey();
}
