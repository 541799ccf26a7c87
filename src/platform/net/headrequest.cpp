#include "platform/net/headrequest.h"

#include <QCoreApplication>
#include <QLibrary>

namespace platform::net {

namespace {

// The module beside the program, loaded once; null when it cannot be loaded.
const ModuleFunctions* module()
{
    static const ModuleFunctions* const functions = []() -> const ModuleFunctions* {
        QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/" KL_NET_MODULE_FILE));
        using Entry = const ModuleFunctions* (*)();
        const auto entry = reinterpret_cast<Entry>(library.resolve("klNetModuleFunctions"));
        return entry ? entry() : nullptr;
    }();
    return functions;
}

} // namespace

void Head(const QUrl& url, QObject* context, HeadDone done, int timeoutMs, const QList<QByteArray>& trustedPem)
{
    if (const ModuleFunctions* functions = module())
        functions->head(url, context, std::move(done), timeoutMs, trustedPem);
    else
        done({});
}

bool SystemIsOnline()
{
    const ModuleFunctions* functions = module();
    return !functions || functions->systemIsOnline();
}

} // namespace platform::net
