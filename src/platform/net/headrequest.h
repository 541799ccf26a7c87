#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QUrl>

#include <functional>

class QObject;

namespace platform::net {

// What a HEAD request found: the time of the Last-Modified header in local time and the Content-Length; both
// empty (invalid, -1) when the request failed or the answer lacked one of them.
struct HeadAnswer
{
    QDateTime lastModified;
    qint64 contentLength = -1;
};

using HeadDone = std::function<void(const HeadAnswer&)>;

// Sends a HEAD request to an https address, beside the GUI thread, and hands its answer to done in the GUI thread
// (never after context is gone). The certificate is checked against the system's authorities and the trusted ones
// (PEM); nothing but the address goes out: no cookies, no credentials, no cache. A failure, a refused certificate
// or no answer within timeoutMs gives the empty answer.
void Head(const QUrl& url, QObject* context, HeadDone done, int timeoutMs, const QList<QByteArray>& trustedPem);

// The system's connection state; unknown counts as connected.
bool SystemIsOnline();

// The functions of the network module, which the program loads at the first request so that start-up does not load
// the network libraries.
struct ModuleFunctions
{
    void (*head)(const QUrl& url, QObject* context, HeadDone done, int timeoutMs, const QList<QByteArray>& trustedPem);
    bool (*systemIsOnline)();
};

} // namespace platform::net

// The module's one entry point.
extern "C" const platform::net::ModuleFunctions* klNetModuleFunctions();
