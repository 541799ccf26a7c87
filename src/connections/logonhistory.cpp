#include "connections/logonhistory.h"

#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/settings/klsavedpassword.h"

#include <QRegularExpression>

namespace {

const auto kUserID = QStringLiteral("UserID");
const auto kDatabase = QStringLiteral("Database");
const auto kPassword = QStringLiteral("Password");
const auto kComment = QStringLiteral("Comment");
const auto kMode = QStringLiteral("Mode");
const auto kOS = QStringLiteral("OS");
const auto kCharSet = QStringLiteral("CharSet");
const auto kAccessPoint = QStringLiteral("AccessPoint");
const auto kSort = QStringLiteral("Sort");
const auto kLineEnd = QStringLiteral("\r\n");

QString entryKey(const QString& keyName)
{
    return SavedLogonsKey() + u'\\' + keyName;
}

// The names of the order, walked from the last to the first: a name that is no subkey is dropped, a name that
// is one claims it; the subkeys left over follow in their own order.
QStringList reconcileOrder(QStringList order, QStringList subkeys)
{
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        const auto match = std::find_if(subkeys.cbegin(), subkeys.cend(),
            [&](const QString& key) { return key.compare(order.at(i), Qt::CaseInsensitive) == 0; });
        if (match == subkeys.cend())
            order.removeAt(i);
        else
            subkeys.erase(match);
    }
    return order + subkeys;
}

// Reads the entry of the registry's current key.
TSavedLogon readEntry(const TklRegistry& reg, const QString& keyName)
{
    TSavedLogon logon;
    logon.UserID = reg.GetString(kUserID, {});
    logon.Database = reg.GetString(kDatabase, {});
    logon.Comment = reg.GetString(kComment, {});
    logon.Mode = reg.GetInteger(kMode, 0);
    logon.OS = reg.GetString(kOS, QStringLiteral("0"));
    logon.CharSet = reg.GetString(kCharSet, QStringLiteral("UTF-8"));
    logon.AccessPoint = reg.GetInteger(kAccessPoint, 0);
    logon.KeyName = keyName;
    return logon;
}

// Writes the typed values the dialog keeps for a saved connection into the registry's current key.
void writeEntryValues(TklRegistry& reg, const TLogonValues& typed)
{
    WriteSavedPassword(reg, kPassword, typed.Password);
    reg.writeString(kComment, typed.Comment);
    reg.writeInteger(kMode, typed.Mode);
    reg.writeString(kOS, OSFlagText(typed.OS));
    reg.writeString(kCharSet, typed.CharSet);
    reg.writeInteger(kAccessPoint, typed.AccessPoint);
}

// The first free key name "DB" + n, n counted from 0, among the subkeys of "DATABASE".
QString freeKeyName(const QStringList& subkeys)
{
    for (int number = 0;; ++number) {
        const QString name = SavedLogonKeyName(number);
        if (!subkeys.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

void writeLastLogon(TklRegistry& reg, const TLogonValues& typed)
{
    reg.writeString(kUserID, typed.UserID);
    reg.writeString(kDatabase, typed.Database);
    reg.writeString(kOS, OSFlagText(typed.OS));
    reg.writeString(kCharSet, typed.CharSet);
    reg.writeInteger(kAccessPoint, typed.AccessPoint);
}

void saveEntry(const QList<TSavedLogon>& listed, const TLogonValues& typed, bool writeLast)
{
    TklRegistry& reg = GlobalRegistry();
    const auto existing = std::find_if(listed.cbegin(), listed.cend(), [&](const TSavedLogon& logon) {
        return logon.UserID == typed.UserID && logon.Database.compare(typed.Database, Qt::CaseInsensitive) == 0;
    });
    if (existing != listed.cend()) {
        if (reg.openKey(entryKey(existing->KeyName), false)) {
            writeEntryValues(reg, typed);
            reg.closeKey();
        }
        return;
    }
    if (!writeLast || !reg.openKey(SavedLogonsKey(), true))
        return;
    const QString keyName = freeKeyName(reg.getKeyNames());
    reg.closeKey();
    if (!reg.openKey(entryKey(keyName), true))
        return;
    reg.writeString(kUserID, typed.UserID);
    reg.writeString(kDatabase, typed.Database);
    writeEntryValues(reg, typed);
    reg.closeKey();
}

} // namespace

QString SavedLogonsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\DATABASE");
}

QString SavedLogonKeyName(int number)
{
    return QStringLiteral("DB%1").arg(number, 3, 10, QLatin1Char('0'));
}

QString OSFlagText(bool os)
{
    return os ? QStringLiteral("-1") : QStringLiteral("0");
}

bool OSFlagIsSet(const QString& text)
{
    return text != QStringLiteral("0");
}

std::optional<TLastLogon> ReadLastLogon()
{
    TklRegistry& reg = GlobalRegistry();
    if (!reg.openKey(SavedLogonsKey(), false))
        return std::nullopt;
    TLastLogon last;
    last.UserID = reg.GetString(kUserID, {});
    last.Database = reg.GetString(kDatabase, {});
    last.OS = OSFlagIsSet(reg.GetString(kOS, QStringLiteral("0")));
    last.CharSet = reg.GetString(kCharSet, QStringLiteral("UTF-8"));
    last.AccessPoint = reg.GetInteger(kAccessPoint, 0);
    reg.closeKey();
    return last;
}

QList<TSavedLogon> ReadSavedLogons()
{
    TklRegistry& reg = GlobalRegistry();
    if (!reg.openKey(SavedLogonsKey(), false))
        return {};
    const QStringList subkeys = reg.getKeyNames();
    QStringList order = reg.GetString(kSort, {}).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!order.isEmpty() && order.constLast().isEmpty())
        order.removeLast();
    reg.closeKey();
    if (order.isEmpty())
        order = subkeys;

    QList<TSavedLogon> logons;
    for (const QString& keyName : reconcileOrder(order, subkeys)) {
        if (!reg.openKey(entryKey(keyName), false))
            continue;
        logons.append(readEntry(reg, keyName));
        reg.closeKey();
    }
    return logons;
}

QString ReadSavedLogonPassword(const QString& keyName)
{
    TklRegistry& reg = GlobalRegistry();
    if (!reg.openKey(entryKey(keyName), false))
        return {};
    const QString password = ReadSavedPassword(reg, kPassword, TklOldPasswordForm::Scrambled);
    reg.closeKey();
    return password;
}

int FindSavedLogon(const QList<TSavedLogon>& logons, const QString& userID, const QString& database)
{
    for (qsizetype i = logons.size() - 1; i >= 0; --i) {
        if (SameTextAscii(logons.at(i).UserID, userID) && SameTextAscii(logons.at(i).Database, database))
            return int(i);
    }
    return -1;
}

void SaveLogonHistory(const QList<TSavedLogon>& listed, const TLogonValues& typed, bool writeLast, bool saveEntry)
{
    QString sort;
    for (const TSavedLogon& logon : listed)
        sort += logon.KeyName + kLineEnd;

    TklRegistry& reg = GlobalRegistry();
    if (reg.openKey(SavedLogonsKey(), true)) {
        if (writeLast)
            writeLastLogon(reg, typed);
        reg.writeString(kSort, sort);
        reg.closeKey();
    }
    if (saveEntry)
        ::saveEntry(listed, typed, writeLast);
}

void DeleteSavedLogon(const QString& keyName)
{
    TklRegistry& reg = GlobalRegistry();
    if (reg.openKey(entryKey(keyName), false)) {
        WriteSavedPassword(reg, kPassword, {});
        reg.closeKey();
    }
    reg.deleteKey(entryKey(keyName));
}

bool SameTextAscii(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    const auto fold = [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (fold(a.at(i)) != fold(b.at(i)))
            return false;
    }
    return true;
}
