#include "shell/settingsfixture.h"
#include "support/dialogscript.h"

#include "platform/win/shellopen.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/klinfo.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::DialogScript;

namespace {

// A certificate for 127.0.0.1 made for these tests only, with its key.
const char* const kCertificate = "-----BEGIN CERTIFICATE-----\n"
                                 "MIIDHDCCAgSgAwIBAgIUY3SjIN6+cJrhXe8Q+/n5JyJQ/CkwDQYJKoZIhvcNAQEL\n"
                                 "BQAwFDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNTE5Mjc0NVoYDzIxMjYx\n"
                                 "MTIxMTkyNzQ1WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwggEiMA0GCSqGSIb3DQEB\n"
                                 "AQUAA4IBDwAwggEKAoIBAQC4dOT1TyJJ1Ji6/c0k6/gHoZV2HbVU7rVQ3mTPJi0k\n"
                                 "HQiMyxW1a1oUHhqpPjyWvuAYPaKEFZWZp5Dfm9l66i5Q0qPICEcRJi24otLbOt4Q\n"
                                 "wZFBwnok30zQJbue05TNtfbsM9m/NIjNscCt5HiK0MLRcNAfLPYDntWzPEwfqak1\n"
                                 "5c/AxivQOBXEViSMMmKBXhUWwG5qMB8Dh0wcdpvovNQPTVglM9HPSSjzYtCRPVLD\n"
                                 "gQNQO9ctAEuJLt1jpgoJmC8YYjaQ/ciDHQWKlXGsYa7LahS1Z/TGywPkzu11RcJ1\n"
                                 "Jfo/URonore+CYPyksA8XZtb/Yn6nstd5w9Kwr9G3CHlAgMBAAGjZDBiMB0GA1Ud\n"
                                 "DgQWBBRtwHlQI8E/HjAX+ugi8JUyGD0lFjAfBgNVHSMEGDAWgBRtwHlQI8E/HjAX\n"
                                 "+ugi8JUyGD0lFjAPBgNVHRMBAf8EBTADAQH/MA8GA1UdEQQIMAaHBH8AAAEwDQYJ\n"
                                 "KoZIhvcNAQELBQADggEBAEwZEp4mUqMCOPcdn+C2A7M3rtl+uXlh+nUzSv5uitYn\n"
                                 "SU/holDMz4a1rtjt6s9mIk+vVk+7jJocDVewnHg/We63NvhHx896+4R+CgV8RJlA\n"
                                 "1bdsjbn3s0TYm11k54jN0ovnSRk14WU5bJgh27FgJhbdDiYjFf3vb7LHrlHT+z5c\n"
                                 "H3JehBDTxK0t9r3UKpoWRW1ZTj27835P4dP3JS4nO/Iv6h+YqdCRb0DbFxN5vcFA\n"
                                 "PkheFpycelYu6+/9FNYRRONxCW96GFS2r4NPWzLiJ3Hh06jnIRyZLC2ElciU8lCE\n"
                                 "VCGTs4l7g7xyXVB9+6omj5ZbFtqrwBiKN1QSjLviLDY=\n"
                                 "-----END CERTIFICATE-----\n";
const char* const kKey = "-----BEGIN PRIVATE KEY-----\n"
                         "MIIEvgIBADANBgkqhkiG9w0BAQEFAASCBKgwggSkAgEAAoIBAQC4dOT1TyJJ1Ji6\n"
                         "/c0k6/gHoZV2HbVU7rVQ3mTPJi0kHQiMyxW1a1oUHhqpPjyWvuAYPaKEFZWZp5Df\n"
                         "m9l66i5Q0qPICEcRJi24otLbOt4QwZFBwnok30zQJbue05TNtfbsM9m/NIjNscCt\n"
                         "5HiK0MLRcNAfLPYDntWzPEwfqak15c/AxivQOBXEViSMMmKBXhUWwG5qMB8Dh0wc\n"
                         "dpvovNQPTVglM9HPSSjzYtCRPVLDgQNQO9ctAEuJLt1jpgoJmC8YYjaQ/ciDHQWK\n"
                         "lXGsYa7LahS1Z/TGywPkzu11RcJ1Jfo/URonore+CYPyksA8XZtb/Yn6nstd5w9K\n"
                         "wr9G3CHlAgMBAAECggEAImkcNW831FIm0+t5E8Q5lyLbwRc1tsx5Ysa6Q7K5hR0t\n"
                         "dSaFvDx0p4AeNSh5IR4mrB8DbGSibfHGoxBt9/IsBcPl7fEtYNOgf+tQLrnCp5mU\n"
                         "wZHIO4y0xbfkUnLiNaYWlGXv3y2rv8PDUC1pF2xui6fiC47VrkM5VqCPCvEZsgYG\n"
                         "GG0RXN95xJGXG0PdTDk1zDFzqOQmfhSc5si69dhUYe17snjFO0Lnmtq3koE1sRJs\n"
                         "1jU2EegrqqGaST+5emYA5dv/d39AxrHLn1eNh5rkLMUBdpmABHPG+J1TpOBkABJE\n"
                         "w4Ujmz1wA+/W/EoY59XPpN4EGoVnF/gWLbfV8JK4wQKBgQDkV3ZOkax8aNvSStiJ\n"
                         "u0G/GRIrigcxpgVnc4gMkn+Nz3zdassFpJ2okLHbR5zJBVy6gQVqQomRtEF5zEhY\n"
                         "yyieJ0YtaWdJ1WWx/uGu8uHYLlvPT7eizbnlynwYaEmmBN067dDQFI8LDDFtxNqC\n"
                         "N4KQIL9LuseuYADRqw4YL/w+qQKBgQDOzJ9E73ZPxt3JzIhx9i0Lde2Vc6h1YUuO\n"
                         "kkiaVrcCRqSu00ZsA6MGJhZLPMvLO+YY+LZwyYAzAoF9/5mawLqgUFz18XdqaSZh\n"
                         "TLwo7KpZXRVX9RnBiWysxdl256ECFnNHIg4wsEPO1p2wfwYm8hRNTPbyUDmTj7xR\n"
                         "WjrWPEH63QKBgD8oTenXcx0KJ9sXpqMZ70p7FcKDMBA0eoQtuXC4yJ0hyci4dCVA\n"
                         "bfck5nzfZudXG1neu++zLbfmYsHclhoxPy/Xbxq6b75FTxaXiDbKqVsRH4XM598Z\n"
                         "BhUgF4jst4o7CDH3e21Ccno8yiMxcrrXvb49wIuiwv5hQXi81m4sP5nZAoGBALmQ\n"
                         "8/ovxsKfeLV0S5u3g4QdNiw9tJRf0iUFLxEPbvkj2vLlsvOJ7+e8lZS94UFlZnxR\n"
                         "8aQTrG4ZeYlOqs8q0ky40DIBk15xLHdzHAS9Gb9Gv7hFv+7jGhmPECyafOgarSbP\n"
                         "cFxQTwhznNybnzGjWIRk49NcGc5H1HxLszA6shohAoGBAJhVy9A5/NwuYqeUO74W\n"
                         "M2kiYKpi4wDjxuG2p43tZxVwaCwD+rSYn4RlqNp4+tbKa5oeQiOvvzibyInwI7rd\n"
                         "pG9M36MKrS9i98PHEj7w0uS2nUzclWZ3CRHZlJMQHCgALdH0Y1AvCYQcssdjWlfE\n"
                         "N+UMqPvRYVvqcRxeFQUrv9Gb\n"
                         "-----END PRIVATE KEY-----\n";

// An HTTPS server on 127.0.0.1 that answers every request with the given header lines and no body.
class NewsServer : public QObject
{
public:
    explicit NewsServer(QByteArray headers)
        : m_headers(std::move(headers))
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(QSslCertificate(kCertificate));
        ssl.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Rsa));
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(ssl);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++requests;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\n" + m_headers + "Connection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    }

    QUrl url(const char* scheme = "https") const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/news.txt").arg(scheme).arg(m_server.serverPort()));
    }

    int requests = 0;

private:
    QSslServer m_server;
    QByteArray m_headers;
};

QList<QByteArray> trusted()
{
    return { QByteArray(kCertificate) };
}

// The answer of one request, waited for in the event loop.
TUrlLastModified ask(const QUrl& url, const QList<QByteArray>& trust, int timeoutMs = 5000)
{
    QObject context;
    std::optional<TUrlLastModified> answer;
    GetUrlLastModified(
        url, &context, [&](const TUrlLastModified& result) { answer = result; }, timeoutMs, trust);
    for (int i = 0; i < 200 && !answer; ++i)
        QTest::qWait(25);
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(TUrlLastModified {});
}

const QByteArray kNewsHeaders = "Last-Modified: Wed, 01 Jul 2026 10:00:00 GMT\r\nContent-Length: 120\r\n";

TEST(NewsRequest, AnswersTimeAndLengthOnlyOverACheckedHttpsConnection)
{
    NewsServer server(kNewsHeaders);
    const TUrlLastModified answer = ask(server.url(), trusted());
    EXPECT_EQ(answer.LastModified.toUTC(), QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(answer.ContentLength, 120);

    EXPECT_TRUE(ask(server.url(), {}).IsEmpty()) << "a certificate no authority vouches for is refused";
    const int asked = server.requests;
    EXPECT_TRUE(ask(server.url("http"), trusted()).IsEmpty()) << "plain http is never asked";
    EXPECT_EQ(server.requests, asked);

    NewsServer bare("Content-Length: 120\r\n");
    EXPECT_TRUE(ask(bare.url(), trusted()).IsEmpty()) << "without Last-Modified nothing counts";
}

TEST(NewsRequest, AServerThatNeverAnswersTimesOut)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/news.txt").arg(silent.serverPort()));
    EXPECT_TRUE(ask(url, trusted(), 300).IsEmpty());
}

class ProductNewsTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        GlobalOption.NotCheckInternet = false;
        news = std::make_unique<TklProductNews>(bar, nullptr);
        news->TrustedCertificates = trusted();
        news->IsOnline = [this] { return online; };
    }

    void wait()
    {
        QSignalSpy answered(news.get(), &TklProductNews::answered);
        ASSERT_TRUE(answered.wait(5000));
    }

    static void storeTime(const QDateTime& when)
    {
        TklRegistry registry;
        ASSERT_TRUE(registry.openKey(QString::fromLatin1(SettingsRootKey), true));
        registry.writeDateTime("NewKlInfoTime", when);
        registry.closeKey();
    }

    QMenuBar bar;
    std::unique_ptr<TklProductNews> news;
    bool online = true;
};

TEST_F(ProductNewsTest, TheFirstCheckMarksNewsNewerThanTheStoredTime)
{
    NewsServer server(kNewsHeaders);
    GlobalOption.KlInfoFileUrl = server.url().toString();
    news->prcCheckKLInfoUpdated();
    wait();
    EXPECT_TRUE(news->L_bExistKlInfoUpFlg);
    EXPECT_TRUE(news->L_bExistNewKlInfo) << "nothing stored yet: any news is new";
    EXPECT_FALSE(news->L_bCheckingKlInfo);

    storeTime(QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC).toLocalTime());
    news->prcCheckKLInfoUpdated();
    wait();
    EXPECT_FALSE(news->L_bExistNewKlInfo) << "the news opened last time is no news";
    EXPECT_TRUE(news->mnuKlInfo->icon().isNull());
}

TEST_F(ProductNewsTest, OfflineWarnsAtStartAndTheClickOpensNothing)
{
    GlobalOption.KlInfoFileUrl = "https://127.0.0.1:9/news.txt";
    GlobalOption.KlInfoPageUrl = "https://127.0.0.1:9/news.html";
    online = false;
    QList<QUrl> opened;
    const auto before = platform::win::SetShellOpenHandler([&](const QUrl& url) {
        opened << url;
        return true;
    });
    {
        DialogScript script;
        script.message("インターネットに繋がりませんでした。", IDOK);
        news->prcCheckKLInfoUpdated();
        script.message("インターネットに接続できませんでした。", IDOK);
        news->mnuKlInfoClick();
    }
    EXPECT_TRUE(opened.isEmpty());
    platform::win::SetShellOpenHandler(before);
}

TEST_F(ProductNewsTest, TheClickRemembersNewerNewsAndOpensThePage)
{
    NewsServer server(kNewsHeaders);
    GlobalOption.KlInfoFileUrl = server.url().toString();
    GlobalOption.KlInfoPageUrl = "https://127.0.0.1/news.html";
    QList<QUrl> opened;
    const auto before = platform::win::SetShellOpenHandler([&](const QUrl& url) {
        opened << url;
        return true;
    });
    news->mnuKlInfoClick();
    wait();
    EXPECT_EQ(opened, QList<QUrl> { QUrl("https://127.0.0.1/news.html") });
    TklRegistry registry;
    ASSERT_TRUE(registry.openKey(QString::fromLatin1(SettingsRootKey), false));
    EXPECT_EQ(registry.GetDateTime("NewKlInfoTime", DefaultNewsTime()).toUTC(),
        QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC));
    platform::win::SetShellOpenHandler(before);
}

} // namespace
