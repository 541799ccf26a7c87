#pragma once

#include <QString>
#include <QStringList>

class TklRegistry;

// Oracle client discovery: which installed Oracle client the program works with. The results are the
// program-wide values of shell/klappvalues.h (OracleClientHome, OracleHomeKey, OciDllPath, HasLocalDatabase,
// TnsNamesPath, OciVersion).
//
// The home is, in this order: OracleClientHome when already set (the "OracleHome" option, or an earlier
// search), the ORACLE_HOME environment variable, the Oracle homes registered below HKEY_LOCAL_MACHINE (the one
// whose bin folder stands earliest in PATH), then the usual Instant Client folders and the folders of the
// library search path. The client library is libclntsh.so; it is never looked for by a bare name.
//
// Without a usable client library, OciVersion takes the level of the embedded database's client, so that every
// window treats the embedded databases as a current client would. Logons to the embedded databases never need
// the Oracle client; a logon to any other net service name does (CheckOracleClientFor).

// The version level of the embedded client: 19.0.0.0.0.
inline constexpr qint64 EmbeddedClientVersion = 1900000000;

// Locates the client, reads its version and finds tnsnames.ora, every time it is called; hands the library and
// the listed connect descriptors to the Oracle client back end.
void InitOracleClient();

// Runs InitOracleClient and fills names: "<LOCAL>" when the chosen home holds a local database, the net service
// names of TnsNamesPath in file order (those of embedded databases left out), then the embedded databases' names.
// False, after the error message, when tnsnames.ora closes more parentheses than it opens: the dialog asking is
// abandoned.
bool GetNetServiceNames(QStringList& names);

// True when a logon to the net service name may go ahead: it names an embedded database, or the Oracle client
// library is usable. Without a usable library a name that names nothing known (a typing error) raises the
// client's ORA-12154 as a database error; for any other name the message on the client library is shown and
// the result is false: the logon is abandoned without a further message.
bool CheckOracleClientFor(const QString& serviceName);

// Whether a name given as database names a target without the Oracle client's help: a net service name of
// tnsnames.ora, a connect descriptor or address, or the local database.
bool NamesAConnectTarget(const QString& serviceName);

// Why the client library found last is unusable, or an empty text when it is usable.
QString OracleClientProblem();

void LocateOracleClient();
// Examines one registered Oracle home key below HKEY_LOCAL_MACHINE; true when the key opened.
bool CheckOracleHomeKey(TklRegistry& registry, const QString& keyPath);
void GetTnsNamesPath();
void ReadOciVersion();

// The client library of an Oracle home: in its "lib" folder (full clients), else in the home itself (unpacked
// Instant Clients); an empty text when there is none.
QString ClientLibraryOfHome(const QString& home);
// The SQL*Plus program below the Oracle client folder, or an empty text when there is none.
QString FindSQLPlus(const QString& clientHome);

// The number of a dotted version text: five parts of two decimal digits ("10.2" gives 1002000000).
qint64 VersionToNumber(const QString& version);
// The text without one trailing path separator.
QString StripTrailingBackslash(const QString& path);
// A string value of the registry's current key, without one trailing separator.
QString ReadRegistryFolder(const TklRegistry& registry, const QString& name);

// The prefix of the fixed system folders searched (/opt/oracle, /usr/lib/oracle, /etc/ld.so.conf, /usr/lib, ...):
// "/" unless a test points it at a fake folder tree.
void SetClientSearchRoot(const QString& root);
