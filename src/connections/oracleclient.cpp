#include "connections/oracleclient.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/oci/ocibackend.h"
#include "platform/db/oci/ocilibrary.h"
#include "platform/db/tnsnames.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/klregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// The messages of client discovery.
QString clientVersionUnreadableText()
{
    return QStringLiteral(
        "libclntsh.so のバージョンが無効であるか、読込みに失敗しました。\r\n"
        "Oracleクライアントがインストールされているか、OracleクライアントとKLのbit数が一致しているかご確認ください。");
}

// ORA-12154, as the Oracle client reports a net service name it cannot find.
constexpr int kUnresolvedConnectIdentifier = 12154;
QString unresolvedConnectIdentifierText()
{
    return QStringLiteral("TNS:could not resolve the connect identifier specified");
}

// Without an Oracle client only the embedded databases answer: the error names them.
QString onlyEmbeddedText(const QStringList& embedded)
{
    return QStringLiteral(
        "\r\n\r\nOracleクライアントが見つからないため、接続できるのは組込みデータベース（%1）だけです。"
        "\r\nOracleサーバーに接続するには、Oracleクライアントをインストールして下さい。")
        .arg(embedded.join(QStringLiteral("、")));
}

QString unbalancedTnsNamesText()
{
    return QStringLiteral("内部エラー($156)");
}

const QString kLibraryName = QStringLiteral("libclntsh.so");
const QString kTnsNamesFile = QStringLiteral("tnsnames.ora");
constexpr qint64 kNetworkFolderVersion = 801000000;
// Include files of ld.so.conf nested deeper than this are not read.
constexpr int kMaxLdConfDepth = 4;

QString g_searchRoot = QStringLiteral("/");
QString g_clientProblem;
bool g_clientSearched = false;
platform::db::TnsNames g_tnsNames;

// The working state of one search: the PATH and the best rank of a registered home so far.
struct PathSearch
{
    QString path;
    qsizetype bestRank = std::numeric_limits<qsizetype>::max();
} g_pathSearch;

QString systemPath(const QString& path)
{
    return QDir::cleanPath(g_searchRoot + QLatin1Char('/') + path);
}

bool isFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Orders names holding version numbers, "instantclient_21_12" after "instantclient_21_9".
bool versionLess(const QString& a, const QString& b)
{
    static const QRegularExpression runs(QStringLiteral("\\d+|\\D+"));
    auto left = runs.globalMatch(a);
    auto right = runs.globalMatch(b);
    while (left.hasNext() && right.hasNext()) {
        const QString x = left.next().captured();
        const QString y = right.next().captured();
        if (x == y)
            continue;
        if (x.front().isDigit() && y.front().isDigit())
            return x.toULongLong() < y.toULongLong();
        return x < y;
    }
    return right.hasNext();
}

QStringList numericallyDescending(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return versionLess(b, a); });
    return names;
}

// The client library of a folder: libclntsh.so, else the newest versioned libclntsh.so.N.
QString libraryIn(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QString plain = folder + QLatin1Char('/') + kLibraryName;
    if (isFile(plain))
        return plain;
    const QStringList versioned
        = QDir(folder).entryList({ kLibraryName + QStringLiteral(".*") }, QDir::Files, QDir::Name);
    return versioned.isEmpty() ? QString() : folder + QLatin1Char('/') + numericallyDescending(versioned).front();
}

// The home of a library folder: the folder above "lib" (full clients and packaged Instant Clients), or the
// folder itself (unpacked Instant Clients).
QString homeOfLibraryFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.fileName() == QLatin1String("lib") ? info.absolutePath() : info.absoluteFilePath();
}

QStringList subfolders(const QString& folder, const QString& pattern)
{
    return numericallyDescending(QDir(folder).entryList({ pattern }, QDir::Dirs | QDir::NoDotAndDotDot));
}

void addLdConfFolders(const QString& file, int depth, QStringList& folders)
{
    QFile conf(file);
    if (depth > kMaxLdConfDepth || !conf.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    for (QString line : QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n'))) {
        line = line.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.startsWith(QLatin1String("include "))) {
            const QFileInfo pattern(systemPath(line.mid(8).trimmed()));
            const QStringList included
                = QDir(pattern.absolutePath()).entryList({ pattern.fileName() }, QDir::Files, QDir::Name);
            for (const QString& name : included)
                addLdConfFolders(pattern.absolutePath() + QLatin1Char('/') + name, depth + 1, folders);
        } else if (line.startsWith(QLatin1Char('/'))) {
            folders.append(systemPath(line));
        }
    }
}

// Where an Instant Client or a client library usually lies, in the order they are tried.
QStringList libraryFolders()
{
    QStringList folders;
    const QString unpacked = systemPath(QStringLiteral("/opt/oracle"));
    for (const QString& name : subfolders(unpacked, QStringLiteral("instantclient*")))
        folders.append(unpacked + QLatin1Char('/') + name);
    const QString packaged = systemPath(QStringLiteral("/usr/lib/oracle"));
    for (const QString& version : subfolders(packaged, QStringLiteral("*"))) {
        folders.append(packaged + QLatin1Char('/') + version + QStringLiteral("/client64/lib"));
        folders.append(packaged + QLatin1Char('/') + version + QStringLiteral("/client/lib"));
    }
    // Only absolute folders of the library path: an empty or relative entry would mean the current folder.
    for (const QString& entry : qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'))) {
        if (entry.startsWith(QLatin1Char('/')))
            folders.append(QDir::cleanPath(entry));
    }
    addLdConfFolders(systemPath(QStringLiteral("/etc/ld.so.conf")), 0, folders);
    for (const char* standard : { "/lib", "/usr/lib", "/lib64", "/usr/lib64" })
        folders.append(systemPath(QString::fromLatin1(standard)));
    folders.removeDuplicates();
    return folders;
}

void searchLibraryFolders()
{
    for (const QString& folder : libraryFolders()) {
        const QString library = libraryIn(folder);
        if (!library.isEmpty()) {
            OciDllPath = library;
            OracleClientHome = homeOfLibraryFolder(folder);
            OracleHomeKey.clear();
            return;
        }
    }
}

// The home's client library when the search did not give one that exists.
void applyLibraryFallbacks()
{
    if (OracleClientHome.isEmpty() || isFile(OciDllPath))
        return;
    OciDllPath = libraryIn(OracleClientHome + QStringLiteral("/lib"));
    if (OciDllPath.isEmpty())
        OciDllPath = libraryIn(OracleClientHome);
}

void publishClientSetup()
{
    platform::db::oci::ClientSetup setup;
    setup.libraryPath = OciDllPath;
    for (const platform::db::TnsEntry& entry : g_tnsNames.entries) {
        for (const QString& name : entry.names) {
            if (!setup.descriptors.contains(name.toUpper()) && !entry.descriptor.isEmpty())
                setup.descriptors.insert(name.toUpper(), entry.descriptor);
        }
    }
    platform::db::oci::OciBackend::setClientSetup(setup);
}

} // namespace

QString ClientLibraryOfHome(const QString& home)
{
    if (home.isEmpty())
        return {};
    const QString library = libraryIn(QDir(home).filePath(QStringLiteral("lib")));
    return library.isEmpty() ? libraryIn(home) : library;
}

QString FindSQLPlus(const QString& clientHome)
{
    if (clientHome.isEmpty())
        return {};
    for (const char* name : { "sqlplus", "sqlplus.exe", "sqlplusw.exe" }) {
        const QString path = QDir(clientHome).filePath(QStringLiteral("bin/") + QString::fromLatin1(name));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString StripTrailingBackslash(const QString& path)
{
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path.chopped(1);
    return path;
}

QString ReadRegistryFolder(const TklRegistry& registry, const QString& name)
{
    return StripTrailingBackslash(registry.GetString(name, QString()));
}

qint64 VersionToNumber(const QString& version)
{
    qint64 number = 0;
    QString rest = version;
    for (int round = 0; round < 5; ++round) {
        number *= 100;
        if (rest.isEmpty())
            continue;
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QString part = (dot < 0 ? rest : rest.left(dot)).trimmed();
        bool ok = false;
        const int value = part.toInt(&ok);
        number += ok ? value : 0;
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
    }
    return number;
}

bool CheckOracleHomeKey(TklRegistry& registry, const QString& keyPath)
{
    if (!registry.openKey(keyPath, false))
        return false;
    const QString home = ReadRegistryFolder(registry, QStringLiteral("ORACLE_HOME"));
    if (home.isEmpty())
        return true;
    const QString binFolder = home + QStringLiteral("/bin");
    qsizetype start = 0;
    for (const QString& rawEntry : g_pathSearch.path.split(QLatin1Char(':'))) {
        const qsizetype rank = start + rawEntry.size();
        start = rank + 1;
        if (StripTrailingBackslash(rawEntry.trimmed()) != binFolder)
            continue;
        if (rank < g_pathSearch.bestRank) {
            g_pathSearch.bestRank = rank;
            OracleHomeKey = keyPath;
            OracleClientHome = home;
            OciDllPath = registry.GetString(QStringLiteral("ORAOCI"), QString());
            HasLocalDatabase = registry.GetString(QStringLiteral("PO8"), QString())
                                   .compare(QLatin1String("YES"), Qt::CaseInsensitive)
                == 0;
        }
        break;
    }
    return true;
}

void LocateOracleClient()
{
    g_pathSearch = { qEnvironmentVariable("PATH"), std::numeric_limits<qsizetype>::max() };
    if (OracleClientHome.isEmpty()) {
        OracleClientHome = StripTrailingBackslash(qEnvironmentVariable("ORACLE_HOME").trimmed());
        if (!OracleClientHome.isEmpty())
            OracleHomeKey.clear();
    }
    TklRegistry registry(platform::registry::RootKey::LocalMachine);
    const QString oracleKey = QStringLiteral("\\Software\\Oracle");
    if (OracleClientHome.isEmpty() && CheckOracleHomeKey(registry, oracleKey)
        && registry.openKey(oracleKey + QStringLiteral("\\All_Homes"), false)) {
        bool ok = false;
        int homes = registry.GetString(QStringLiteral("HOME_COUNTER"), QString()).toInt(&ok);
        if (!ok)
            homes = 1;
        for (int i = 0; i < homes; ++i)
            CheckOracleHomeKey(registry, oracleKey + QStringLiteral("\\Home") + QString::number(i));
    }
    if (OracleClientHome.isEmpty() && registry.openKey(oracleKey, false)) {
        const QStringList names = registry.getKeyNames();
        for (const QString& name : names)
            CheckOracleHomeKey(registry, oracleKey + QLatin1Char('\\') + name);
    }
    registry.closeKey();
    if (OracleClientHome.isEmpty())
        searchLibraryFolders();
    applyLibraryFallbacks();
}

void ReadOciVersion()
{
    OciVersion = EmbeddedClientVersion;
    g_clientProblem.clear();
    try {
        OciVersion = VersionToNumber(platform::db::oci::OciLibrary::load(OciDllPath).version().text());
    } catch (const platform::db::DatabaseError& error) {
        g_clientProblem = error.message();
    }
}

void GetTnsNamesPath()
{
    const bool networkFolder = OciVersion >= kNetworkFolderVersion;
    QString tnsNames;
    QString tnsAdmin;
    QString network;
    TklRegistry registry(platform::registry::RootKey::LocalMachine);
    if (!OracleHomeKey.isEmpty() && registry.openKey(OracleHomeKey, false)) {
        tnsNames = registry.GetString(QStringLiteral("TNS_NAMES"), QString());
        tnsAdmin = ReadRegistryFolder(registry, QStringLiteral("TNS_ADMIN"));
        network = ReadRegistryFolder(registry, networkFolder ? QStringLiteral("NETWORK") : QStringLiteral("NET80"));
        registry.closeKey();
    }
    if (tnsAdmin.isEmpty())
        tnsAdmin = StripTrailingBackslash(qEnvironmentVariable("TNS_ADMIN").trimmed());
    if (network.isEmpty() && !OracleClientHome.isEmpty())
        network = OracleClientHome + (networkFolder ? QStringLiteral("/network") : QStringLiteral("/net80"));
    if (!tnsNames.isEmpty())
        TnsNamesPath = tnsNames;
    else if (!tnsAdmin.isEmpty())
        TnsNamesPath = tnsAdmin + QLatin1Char('/') + kTnsNamesFile;
    else if (!network.isEmpty())
        TnsNamesPath = network + QStringLiteral("/admin/") + kTnsNamesFile;
    else
        TnsNamesPath.clear();
}

void InitOracleClient()
{
    LocateOracleClient();
    ReadOciVersion();
    GetTnsNamesPath();
    g_tnsNames
        = TnsNamesPath.isEmpty() ? platform::db::TnsNames() : platform::db::TnsNamesParser::parseFile(TnsNamesPath);
    g_clientSearched = true;
    publishClientSetup();
}

bool GetNetServiceNames(QStringList& names)
{
    InitOracleClient();
    if (g_tnsNames.unbalanced) {
        ShowMessageBox(unbalancedTnsNamesText(), MB_ICONERROR);
        return false;
    }
    using platform::db::embedded::ServiceDirectory;
    const QStringList embedded = ServiceDirectory::serviceNames();
    names.clear();
    if (HasLocalDatabase)
        names.append(QStringLiteral("<LOCAL>"));
    for (const QString& name : g_tnsNames.names()) {
        if (!embedded.contains(name.trimmed(), Qt::CaseInsensitive))
            names.append(name);
    }
    names.append(embedded);
    return true;
}

bool CheckOracleClientFor(const QString& serviceName)
{
    if (platform::db::embedded::ServiceDirectory::isEmbedded(serviceName))
        return true;
    if (!g_clientSearched)
        InitOracleClient();
    if (g_clientProblem.isEmpty())
        return true;
    if (!NamesAConnectTarget(serviceName))
        throw platform::db::DatabaseError(kUnresolvedConnectIdentifier,
            unresolvedConnectIdentifierText()
                + onlyEmbeddedText(platform::db::embedded::ServiceDirectory::serviceNames()));
    ShowMessageBox(clientVersionUnreadableText(), MB_ICONERROR);
    return false;
}

bool NamesAConnectTarget(const QString& serviceName)
{
    const QString name = serviceName.trimmed();
    // a connect descriptor or an address such as "host:1521/service" names its target itself
    if (name.contains(u'(') || name.contains(u'/') || name.contains(u':'))
        return true;
    if (name == QStringLiteral("<LOCAL>") && HasLocalDatabase)
        return true;
    return g_tnsNames.names().contains(name, Qt::CaseInsensitive);
}

QString OracleClientProblem()
{
    return g_clientProblem;
}

void SetClientSearchRoot(const QString& root)
{
    g_searchRoot = root.isEmpty() ? QStringLiteral("/") : root;
}
