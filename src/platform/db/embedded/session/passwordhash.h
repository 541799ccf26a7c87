#pragma once

#include <QString>

namespace platform::db::embedded {

// Salted PBKDF2-HMAC-SHA256 password hashes, stored as "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
QString hashPassword(const QString& password);
bool verifyPassword(const QString& password, const QString& stored);

} // namespace platform::db::embedded
