#include "platform/net/headrequest.h"

#include "platform/modules/moduleloader.h"

namespace platform::net {

namespace {

// The module beside the program, loaded once; null when it cannot be loaded.
const ModuleFunctions* module()
{
    static const ModuleFunctions* const functions = modules::LoadModule<ModuleFunctions>(
        modules::ModulePath(KL_NET_MODULE_FILE), "klNetModuleFunctions", nullptr);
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
