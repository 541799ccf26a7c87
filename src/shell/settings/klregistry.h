#pragma once

#include "platform/registry/registry.h"
#include "platform/win/osversion.h"
#include "shell/klmacrolist.h"

#include <QDateTime>

// The registry accessor of the settings: typed getters that give the caller's default on any problem
// (a missing value, another value kind, unreadable data; for texts also an empty text).
class TklRegistry : public platform::registry::Registry
{
public:
    explicit TklRegistry(platform::registry::RootKey root = platform::registry::RootKey::CurrentUser);

    bool GetBool(const QString& name, bool defaultValue) const;
    qint32 GetInteger(const QString& name, qint32 defaultValue) const;
    QString GetString(const QString& name, const QString& defaultValue) const;
    double GetFloat(const QString& name, double defaultValue) const;
    // a currency amount in ten-thousandths
    qint64 GetCurrency(const QString& name, qint64 defaultValue) const;
    QDateTime GetDateTime(const QString& name, const QDateTime& defaultValue) const;
    QDateTime GetDate(const QString& name, const QDateTime& defaultValue) const;
    QDateTime GetTime(const QString& name, const QDateTime& defaultValue) const;

private:
    std::optional<QByteArray> binary(const QString& name) const;
};

// The program-wide objects of the settings unit, set up once before the main window exists and released at
// the end of the program.
void InitializeSettingsUnit();
void FinalizeSettingsUnit();

// The one accessor on HKEY_CURRENT_USER.
TklRegistry& GlobalRegistry();

// Program-wide lists the settings store and the windows fill: the SQL history index, the favourite-SQL
// index, the reserved words (sorted without case) and the alert-log folders of the lock monitor.
extern QStringList SQLLogHisList;
extern QStringList SQLLogFavList;
extern QStringList ReserveWords;
extern QStringList AlertPathList;

// The key-macro list every editor control records into and plays from.
TklMacroList& GlobalMacroList();

// The ORACLE_HOME of the machine's Oracle installation, read by the main window before LoadSettings.
extern QString MachineOracleHome;

// The program's folders, each ending in "/": the executable's folder, the user's documents folder and the
// user's data folder for this program (DataDir ends in "/KL13/"). Either of the last two falls back to
// ProgramDir when the desktop gives no folder.
const QString& ProgramDir();
const QString& DocumentDir();
const QString& DataDir();

const platform::win::OsVersion& WindowsVersion();
bool IsWindowsVersion6(bool orLater);
