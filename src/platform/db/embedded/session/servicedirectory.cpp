#include "platform/db/embedded/session/servicedirectory.h"

#include "platform/db/embedded/containers/pluggabledatabases.h"

#include "platform/win/knownfolders.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>

namespace platform::db::embedded {

namespace {

QMutex g_mutex;
QString g_folder;

// Entries of the embedded client's tnsnames.ora: NAME = (DESCRIPTION = ... (FILE = path) ...).
QMap<QString, QString> listedServices()
{
    QMap<QString, QString> services;
    QFile file(ServiceDirectory::folder() + QStringLiteral("/tnsnames.ora"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return services;
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(QStringLiteral("#[^\n]*")));
    int depth = 0;
    QString name;
    QString entry;
    QString word;
    for (QChar c : text) {
        if (depth == 0 && c == u'=') {
            name = word.trimmed().toUpper();
            entry.clear();
            word.clear();
            continue;
        }
        if (c == u'(')
            ++depth;
        if (depth == 0)
            word += c;
        else
            entry += c;
        if (c == u')' && --depth == 0 && !name.isEmpty()) {
            static const QRegularExpression fileClause(
                QStringLiteral(R"(\(\s*FILE\s*=\s*([^)]+)\))"), QRegularExpression::CaseInsensitiveOption);
            const auto m = fileClause.match(entry);
            services.insert(name, m.hasMatch() ? m.captured(1).trimmed() : QString());
            name.clear();
            word.clear();
        }
    }
    return services;
}

} // namespace

QString ServiceDirectory::folder()
{
    QMutexLocker lock(&g_mutex);
    if (!g_folder.isEmpty())
        return g_folder;
    return platform::win::userDataFolder() + QStringLiteral("/KL13/embedded");
}

void ServiceDirectory::setFolder(const QString& folder)
{
    QMutexLocker lock(&g_mutex);
    g_folder = folder;
}

bool ServiceDirectory::isEmbedded(const QString& serviceName)
{
    return !fileFor(serviceName).isEmpty();
}

QString ServiceDirectory::fileFor(const QString& serviceName)
{
    const QString name = serviceName.trimmed().toUpper();
    const QMap<QString, QString> services = listedServices();
    if (name == demoServiceName() || services.contains(name)) {
        const QString listed = services.value(name);
        if (!listed.isEmpty())
            return QDir(folder()).absoluteFilePath(listed);
        return folder() + u'/' + name + QStringLiteral(".db");
    }
    // A pluggable database answers to its name as the service of its root.
    QStringList roots;
    for (const QString& service : serviceNames()) {
        if (service == demoServiceName() || services.contains(service))
            roots.append(fileFor(service));
    }
    const auto pdb = pluggable::pdbOfService(roots, name);
    return pdb ? pdb->file : QString();
}

QStringList ServiceDirectory::serviceNames()
{
    QStringList names = listedServices().keys();
    if (!names.contains(demoServiceName()))
        names.prepend(demoServiceName());
    return names;
}

} // namespace platform::db::embedded
