#include "platform/db/embedded/session/passwordhash.h"

#include <QHash>
#include <QLibrary>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

namespace platform::db::embedded {

namespace {

// New hashes take this many iterations: as many as a logon can spend within 20 ms on an ordinary machine with
// OpenSSL's PBKDF2 (about 0.3 microseconds an iteration). A stored hash names its own count, so hashes written
// with another count keep working.
constexpr int kIterations = 40000;
// A stored count above this is taken for a damaged hash rather than run for minutes.
constexpr int kMostIterations = 10'000'000;
constexpr int kKeyLength = 32;

// The system's crypto library, loaded at the first password checked or set rather than with the program: loading it
// costs start-up several milliseconds, and most sessions of the program never log on to the embedded database.
class CryptoLibrary
{
public:
    static const CryptoLibrary& instance()
    {
        static const CryptoLibrary library;
        return library;
    }

    bool isLoaded() const { return m_pbkdf2 && m_sha256 && m_memcmp; }

    QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) const
    {
        if (!isLoaded())
            return {};
        QByteArray key(kKeyLength, '\0');
        const int ok = m_pbkdf2(password.constData(), int(password.size()),
            reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations, m_sha256(),
            kKeyLength, reinterpret_cast<unsigned char*>(key.data()));
        return ok == 1 ? key : QByteArray();
    }

    // Compares in a time that does not depend on where the two differ.
    bool equal(const QByteArray& a, const QByteArray& b) const
    {
        return isLoaded() && a.size() == b.size() && m_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
    }

private:
    CryptoLibrary()
        : m_library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR)
        , m_pbkdf2(reinterpret_cast<decltype(&PKCS5_PBKDF2_HMAC)>(m_library.resolve("PKCS5_PBKDF2_HMAC")))
        , m_sha256(reinterpret_cast<decltype(&EVP_sha256)>(m_library.resolve("EVP_sha256")))
        , m_memcmp(reinterpret_cast<decltype(&CRYPTO_memcmp)>(m_library.resolve("CRYPTO_memcmp")))
    {
        if (!isLoaded())
            qWarning("password hashes unavailable: %s", qPrintable(m_library.errorString()));
    }

    QLibrary m_library;
    decltype(&PKCS5_PBKDF2_HMAC) m_pbkdf2;
    decltype(&EVP_sha256) m_sha256;
    decltype(&CRYPTO_memcmp) m_memcmp;
};

// The passwords that matched a stored hash in this process, so that the sessions of a user logging on again and
// again (a load test's workers) do not each spend the key derivation. A password is kept only as a keyed hash under
// a key drawn at random for the process, never written anywhere; an entry counts only for the very hash it was
// checked against, so a changed password needs the full check again. A password that does not match always takes
// the full derivation: guessing is no faster.
class VerifiedPasswords
{
public:
    bool contains(const QString& stored, const QString& password) const
    {
        const QByteArray tag = tagOf(stored, password);
        QMutexLocker lock(&m_mutex);
        const auto it = m_tags.constFind(stored);
        return it != m_tags.cend() && CryptoLibrary::instance().equal(*it, tag);
    }

    void insert(const QString& stored, const QString& password)
    {
        constexpr qsizetype kMostEntries = 256;
        const QByteArray tag = tagOf(stored, password);
        QMutexLocker lock(&m_mutex);
        if (m_tags.size() >= kMostEntries)
            m_tags.clear();
        m_tags.insert(stored, tag);
    }

private:
    QByteArray tagOf(const QString& stored, const QString& password) const
    {
        return QMessageAuthenticationCode::hash(
            stored.toUtf8() + '\0' + password.toUtf8(), m_key, QCryptographicHash::Sha256);
    }

    static QByteArray randomKey()
    {
        QByteArray key(32, '\0');
        for (char& c : key)
            c = char(QRandomGenerator::system()->generate() & 0xFF);
        return key;
    }

    const QByteArray m_key = randomKey();
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_tags;
};

VerifiedPasswords& verifiedPasswords()
{
    static VerifiedPasswords passwords;
    return passwords;
}

} // namespace

QString hashPassword(const QString& password)
{
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::system()->generate() & 0xFF);
    const QByteArray hash = CryptoLibrary::instance().pbkdf2(password.toUtf8(), salt, kIterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    if (verifiedPasswords().contains(stored, password))
        return true;
    const bool matches = sameHash(rehashPassword(password, stored), stored);
    if (matches)
        verifiedPasswords().insert(stored, password);
    return matches;
}

QString rehashPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256")
        return {};
    const int iterations = parts[1].toInt();
    if (iterations < 1 || iterations > kMostIterations)
        return {};
    const QByteArray hash
        = CryptoLibrary::instance().pbkdf2(password.toUtf8(), QByteArray::fromHex(parts[2].toLatin1()), iterations);
    if (hash.isEmpty())
        return {};
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3").arg(parts[1], parts[2], QString::fromLatin1(hash.toHex()));
}

bool sameHash(const QString& a, const QString& b)
{
    return !a.isEmpty() && CryptoLibrary::instance().equal(a.toUtf8(), b.toUtf8());
}

} // namespace platform::db::embedded
