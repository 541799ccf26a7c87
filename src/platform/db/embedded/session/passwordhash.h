#pragma once

#include <QString>

namespace platform::db::embedded {

// Salted PBKDF2-HMAC-SHA256 password hashes, stored as "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
QString hashPassword(const QString& password);
bool verifyPassword(const QString& password, const QString& stored);
// The hash of a password made with the salt and iteration count of a stored hash, in the stored form: equal to the
// stored hash exactly when the password is the one it was made from. Empty for a damaged stored hash.
QString rehashPassword(const QString& password, const QString& stored);
// Whether two stored hashes are equal, compared in a time that does not depend on where they differ.
bool sameHash(const QString& a, const QString& b);

} // namespace platform::db::embedded
