#pragma once

#include <QList>
#include <QString>

#include <optional>

// The saved connections and the values of the last successful logon, kept below the settings key "DATABASE":
// the key itself holds the last logon and the order of the saved connections ("Sort", their key names), each
// saved connection is a subkey "DB" + a number of at least three digits. Passwords of saved connections live
// in the desktop's secret store, filed under the entry's key and the value name "Password"; a scrambled
// registry copy written by older versions is still read.

// One saved connection as the logon dialog lists it.
struct TSavedLogon
{
    QString UserID;
    QString Database;
    QString Comment;
    int Mode = 0; // 0 NORMAL, 1 SYSDBA, 2 SYSOPER
    QString OS = QStringLiteral("0"); // "-1" with OS authentication; any text but "0" counts as set
    QString CharSet = QStringLiteral("UTF-8");
    int AccessPoint = 0; // 0 normal, 1 Amazon RDS
    QString KeyName; // "DB000", "DB001", ...
};

// The values of a logon as the dialog holds them.
struct TLogonValues
{
    QString UserID;
    QString Database;
    QString Password;
    QString Comment;
    int Mode = 0;
    bool OS = false;
    QString CharSet;
    int AccessPoint = 0;
};

// The last successful logon.
struct TLastLogon
{
    QString UserID;
    QString Database;
    bool OS = false;
    QString CharSet = QStringLiteral("UTF-8");
    int AccessPoint = 0;
};

// "\Software\Zentravik\KL13\DATABASE".
QString SavedLogonsKey();

// The key name of a saved connection's number: "DB" and the number with at least three digits.
QString SavedLogonKeyName(int number);

// The OS flag as stored: "-1" when set, else "0".
QString OSFlagText(bool os);
bool OSFlagIsSet(const QString& text);

// The last logon; none when the key "DATABASE" does not exist.
std::optional<TLastLogon> ReadLastLogon();

// The saved connections in their stored order. The order is "Sort" (or, without it, the registry's order of
// the subkeys), walked from its last name to its first: a name that is no subkey is dropped, a name that is one
// claims it; the subkeys nobody claimed follow in the registry's order. Keys that do not open are skipped. The
// reconciled order is not written back.
QList<TSavedLogon> ReadSavedLogons();

// The password of a saved connection, read from the secret store (or an older version's registry copy) only
// when a logon uses it; empty when there is none.
QString ReadSavedLogonPassword(const QString& keyName);

// The saved connection whose user and database equal the typed ones, ignoring the case of ASCII letters; the
// last one in the list when several do. -1 when none does.
int FindSavedLogon(const QList<TSavedLogon>& logons, const QString& userID, const QString& database);

// Stores what the dialog holds: the order of the listed connections (by their key names) always, the last
// logon with writeLast, and with saveEntry the typed values as a saved connection. That is the first listed
// connection whose user equals the typed one exactly and whose database equals the typed one ignoring case;
// its user and database stay as stored. When none is, and only with writeLast, a new key takes the lowest free
// number; it is not added to the order, so the next reading lists it last.
void SaveLogonHistory(const QList<TSavedLogon>& listed, const TLogonValues& typed, bool writeLast, bool saveEntry);

// Removes a saved connection with everything below its key, and its password from the secret store.
void DeleteSavedLogon(const QString& keyName);

// Equality ignoring the case of the ASCII letters only.
bool SameTextAscii(const QString& a, const QString& b);
