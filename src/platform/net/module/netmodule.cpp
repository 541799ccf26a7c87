// The network module: the program's HTTPS requests on Qt's network library, loaded at the first request.

#include "platform/net/headrequest.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

void head(
    const QUrl& url, QObject* context, platform::net::HeadDone done, int timeoutMs, const QList<QByteArray>& trustedPem)
{
    // The manager is a child of context and the receiver of the connection below. When context is
    // destroyed the manager goes with it, and done is not called.
    auto* manager = new QNetworkAccessManager(context);
    manager->setCookieJar(nullptr);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The given certificates are added to the default authorities and do not replace them.
    for (const QByteArray& pem : trustedPem)
        ssl.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
    request.setSslConfiguration(ssl);
    QNetworkReply* reply = manager->head(request);
    QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, done = std::move(done)] {
        platform::net::HeadAnswer answer;
        if (reply->error() == QNetworkReply::NoError) {
            const QDateTime modified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // A missing Content-Length also converts to 0, so the raw header is checked to tell it
            // from a true length of 0. Both fields are filled together or not at all.
            if (modified.isValid() && reply->hasRawHeader("Content-Length") && length >= 0) {
                answer.lastModified = modified.toLocalTime();
                answer.contentLength = length;
            }
        }
        // deleteLater waits for the event loop, so both objects outlive this handler.
        reply->deleteLater();
        manager->deleteLater();
        done(answer);
    });
}

bool systemIsOnline()
{
    // There is no instance until a backend is loaded. If none can be loaded the state is unknown
    // and counts as online, as does every reachability other than Disconnected.
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

// The order must match the fields of ModuleFunctions. The table has static storage, so the pointer
// handed out stays valid while the module is loaded.
constexpr platform::net::ModuleFunctions kFunctions { head, systemIsOnline };

} // namespace

extern "C" Q_DECL_EXPORT const platform::net::ModuleFunctions* klNetModuleFunctions()
{
    return &kFunctions;
}
