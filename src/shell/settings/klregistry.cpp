/*
 * Reads typed values from the registry and holds the objects and folders that the settings code
 * shares. Each getter checks the stored kind before using the value; fractions, amounts and dates
 * all go through one helper for binary data. InitializeSettingsUnit fills a single hidden unit
 * with the accessor, the folders and the Windows version, and FinalizeSettingsUnit empties it
 * again. Outside that span the folder texts are empty and GlobalRegistry must not be called.
 */
#include "shell/settings/klregistry.h"

#include "platform/win/knownfolders.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klsavedpassword.h"

#include <QtEndian>

#include <memory>

using platform::registry::ValueType;

TklRegistry::TklRegistry(platform::registry::RootKey root)
    : Registry(root)
{
}

bool TklRegistry::GetBool(const QString& name, bool defaultValue) const
{
    const auto v = value(name);
    return v && v->type == int(ValueType::Dword) ? v->number != 0 : defaultValue;
}

qint32 TklRegistry::GetInteger(const QString& name, qint32 defaultValue) const
{
    const auto v = value(name);
    // The stored number is taken as signed, so 0xFFFFFFFF reads as -1.
    return v && v->type == int(ValueType::Dword) ? qint32(v->number) : defaultValue;
}

QString TklRegistry::GetString(const QString& name, const QString& defaultValue) const
{
    const auto v = value(name);
    const bool isText = v && (v->type == int(ValueType::Sz) || v->type == int(ValueType::ExpandSz));
    // An empty text counts as missing, so a caller with a non-empty default can't tell a cleared
    // value from one never stored.
    return isText && !v->text.isEmpty() ? v->text : defaultValue;
}

std::optional<QByteArray> TklRegistry::binary(const QString& name) const
{
    const auto v = value(name);
    if (!v || v->type != int(ValueType::Binary))
        return std::nullopt;
    return v->bytes;
}

double TklRegistry::GetFloat(const QString& name, double defaultValue) const
{
    const auto bytes = binary(name);
    const auto number = bytes ? platform::registry::bytesDouble(*bytes) : std::nullopt;
    return number.value_or(defaultValue);
}

qint64 TklRegistry::GetCurrency(const QString& name, qint64 defaultValue) const
{
    const auto bytes = binary(name);
    // The size check keeps the conversion from reading past shorter data. A stored 125000 stands
    // for 12.5.
    return bytes && bytes->size() == 8 ? qFromLittleEndian<qint64>(bytes->constData()) : defaultValue;
}

QDateTime TklRegistry::GetDateTime(const QString& name, const QDateTime& defaultValue) const
{
    const auto bytes = binary(name);
    const auto days = bytes ? platform::registry::bytesDouble(*bytes) : std::nullopt;
    return days ? platform::registry::fromDayNumber(*days) : defaultValue;
}

QDateTime TklRegistry::GetDate(const QString& name, const QDateTime& defaultValue) const
{
    // Nothing is cut off: the result keeps its time part, just as GetTime keeps the date.
    return GetDateTime(name, defaultValue);
}

QDateTime TklRegistry::GetTime(const QString& name, const QDateTime& defaultValue) const
{
    return GetDateTime(name, defaultValue);
}

namespace {

struct SettingsUnit
{
    std::unique_ptr<TklMacroList> macroList;
    std::unique_ptr<TklRegistry> registry;
    QString programDir;
    QString documentDir;
    QString dataDir;
    platform::win::OsVersion windowsVersion;
};

// Created on first use, so it can be reached before InitializeSettingsUnit has run.
SettingsUnit& unit()
{
    static SettingsUnit u;
    return u;
}

// An empty folder would become "/", the root of the file system, so callers test for empty first.
QString withTrailingSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QStringList SQLLogHisList;
QStringList SQLLogFavList;
QStringList ReserveWords;
QStringList AlertPathList;
QString MachineOracleHome;

void InitializeSettingsUnit()
{
    auto& u = unit();
    // An existing list is kept, because editors may already be recording into it. The accessor
    // below is replaced, which ends references taken from GlobalRegistry before.
    if (!u.macroList)
        u.macroList = std::make_unique<TklMacroList>();
    u.registry = std::make_unique<TklRegistry>();
    // Set first, since it is the fallback for both folders below.
    u.programDir = withTrailingSlash(platform::win::executableFolder());

    const QString documents = platform::win::documentsFolder();
    u.documentDir = documents.isEmpty() ? u.programDir : withTrailingSlash(documents);
    platform::win::makeFolder(u.documentDir);

    const QString data = platform::win::userDataFolder();
    // A data folder "/data" gives "/data/KL13/", while the fallback is the program folder itself
    // with no subfolder added.
    u.dataDir = data.isEmpty() ? u.programDir : withTrailingSlash(data) + "KL13/";
    platform::win::makeFolder(u.dataDir, true);

    u.windowsVersion = platform::win::osVersion();
}

void FinalizeSettingsUnit()
{
    // Destroys the accessor and the macro list, so references to them end here and the settings
    // have to be saved before.
    unit() = SettingsUnit {};
    for (QStringList* list : { &SQLLogHisList, &SQLLogFavList, &ReserveWords, &AlertPathList })
        list->clear();
    MachineOracleHome.clear();
    ReleaseOptionRecords();
    ForgetPasswordState();
}

TklRegistry& GlobalRegistry()
{
    Q_ASSERT(unit().registry);
    return *unit().registry;
}

TklMacroList& GlobalMacroList()
{
    // editors made before the settings are read (or without them) record into the same list
    auto& list = unit().macroList;
    if (!list)
        list = std::make_unique<TklMacroList>();
    return *list;
}

const QString& ProgramDir()
{
    return unit().programDir;
}

const QString& DocumentDir()
{
    return unit().documentDir;
}

const QString& DataDir()
{
    return unit().dataDir;
}

const platform::win::OsVersion& WindowsVersion()
{
    return unit().windowsVersion;
}

bool IsWindowsVersion6(bool orLater)
{
    // Major version 10 gives true with orLater and false without it; 6 gives true both ways.
    return orLater ? WindowsVersion().major >= 6 : WindowsVersion().major == 6;
}
