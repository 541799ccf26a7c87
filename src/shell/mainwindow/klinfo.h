#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

class QAction;
class QMenuBar;

// What a request for the news file found: its modification time (local time; invalid when unknown) and its
// length (0 when unknown).
struct TUrlLastModified
{
    QDateTime LastModified;
    qint32 ContentLength = 0;

    bool IsEmpty() const { return !LastModified.isValid() && ContentLength == 0; }
};

// How long a request for the news file may take before it counts as failed.
inline constexpr int kNewsTimeoutMs = 5000;

// Asks an https address for the modification time and length of what it holds with a HEAD request; the answer
// comes back through done, in the GUI thread, while the request itself runs beside it. Only https addresses are
// asked, with the certificate checked against the system's authorities (and the trusted ones, PEM, when given);
// nothing but the address goes out: no cookies, no credentials, no cache. Any failure, a refused certificate or
// no answer within timeoutMs gives the empty result.
void GetUrlLastModified(const QUrl& url, QObject* context, std::function<void(const TUrlLastModified&)> done,
    int timeoutMs = kNewsTimeoutMs, const QList<QByteArray>& trusted = {});

// The product news of the main window: the menu-bar item "KLトコ(&I)" that opens the news page, and the start-up
// check that marks it when the news file is newer than the time the user last opened the page (registry value
// "NewKlInfoTime"). The addresses are the options KlInfoFileUrl (the news file) and KlInfoPageUrl (the page);
// without a file address nothing is asked (the main window hides the item without a page address).
class TklProductNews : public QObject
{
    Q_OBJECT
public:
    TklProductNews(QMenuBar& bar, QObject* owner);

    // The start-up check (a later one only after a connection test that found the file).
    void prcCheckKLInfoUpdated();
    // The news item's click: remembers the file's time when it is newer and opens the news page.
    void mnuKlInfoClick();

    // The connection state of the system; unknown counts as connected. Tests put their own in its place.
    std::function<bool()> IsOnline;
    // Authorities trusted besides the system's, PEM (none in the program).
    QList<QByteArray> TrustedCertificates;
    int TimeoutMs = kNewsTimeoutMs;

    QAction* mnuKlInfo = nullptr;
    bool L_bKlInfoInitCheck = true;
    bool L_bCheckingKlInfo = false;
    bool L_bExistNewKlInfo = false;
    bool L_bInternetConnected = false;
    bool L_bExistKlInfoUpFlg = false;

signals:
    // A check or a click has its answer.
    void answered();

private:
    // The stored time of the last opened news, the fixed default when none can be read.
    static QDateTime StoredTime();
    static bool IsNewer(const QDateTime& stored, const QDateTime& modified);
};

// The time stored while the user has not opened any news yet: 2000/01/01 00:00:00, whatever the date format.
QDateTime DefaultNewsTime();
