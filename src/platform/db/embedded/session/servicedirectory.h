#pragma once

#include <QString>
#include <QStringList>

namespace platform::db::embedded {

// Which net service names the embedded database answers for, and where their files are: the demo database
// "KLDEMO", every name listed in the tnsnames.ora of the embedded client's folder, and the pluggable databases
// those databases hold, each by its own name.
class ServiceDirectory
{
public:
    static QString demoServiceName() { return QStringLiteral("KLDEMO"); }

    // The embedded client's folder (the user's data folder + "/KL13/embedded" unless set otherwise).
    static QString folder();
    static void setFolder(const QString& folder);

    static bool isEmbedded(const QString& serviceName);
    // The database file of a service, or empty for a name that is not embedded.
    static QString fileFor(const QString& serviceName);
    static QStringList serviceNames();
};

} // namespace platform::db::embedded
