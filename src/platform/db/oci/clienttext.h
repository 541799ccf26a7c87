#pragma once

#include "platform/db/oci/ocidefs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform::db::oci {

// Text as it crosses the client interface. The client takes and gives every text in its character set: SQL
// text, bind names, user name and password, the connect string, error messages, column names, character
// columns, LONG and CLOB values, and parameters bound as 8-bit strings. National character data (NCHAR,
// NVARCHAR2, NCLOB) comes in the national character set, which this back end keeps at AL32UTF8, and wide
// parameters go as UTF-16 whatever the character set. The default is AL32UTF8, converted by Qt; another client
// character set is converted by the client's own conversion functions.
class ClientText
{
public:
    ClientText() = default;
    // Conversion through the client, in the character set the environment was created with.
    ClientText(const OciApi& api, OCIEnv* env)
        : m_api(&api)
        , m_env(env)
    {
    }

    QByteArray encode(const QString& text) const;
    QString decode(QByteArrayView bytes) const;
    static QString decodeNational(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

private:
    const OciApi* m_api = nullptr;
    OCIEnv* m_env = nullptr; // none: UTF-8
};

} // namespace platform::db::oci
