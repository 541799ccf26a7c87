#include "platform/db/embedded/session/passwordhash.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace platform::db::embedded {

namespace {

// New hashes take this many iterations: as many as a logon can spend within 20 ms on an ordinary machine with
// OpenSSL's PBKDF2 (about 0.3 microseconds an iteration). A stored hash names its own count, so hashes written
// with another count keep working.
constexpr int kIterations = 40000;
// A stored count above this is taken for a damaged hash rather than run for minutes.
constexpr int kMostIterations = 10'000'000;
constexpr int kKeyLength = 32;

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QByteArray key(kKeyLength, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
        reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations, EVP_sha256(),
        kKeyLength, reinterpret_cast<unsigned char*>(key.data()));
    return ok == 1 ? key : QByteArray();
}

} // namespace

QString hashPassword(const QString& password)
{
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::system()->generate() & 0xFF);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kIterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256")
        return false;
    const int iterations = parts[1].toInt();
    if (iterations < 1 || iterations > kMostIterations)
        return false;
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray actual = pbkdf2(password.toUtf8(), QByteArray::fromHex(parts[2].toLatin1()), iterations);
    return !actual.isEmpty() && expected.size() == actual.size()
        && CRYPTO_memcmp(expected.constData(), actual.constData(), size_t(actual.size())) == 0;
}

} // namespace platform::db::embedded
