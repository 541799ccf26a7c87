#include "tools/datapump/dumpconstructors.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/fieldtype.h"
#include "tools/toolnames.h"

#include <QSet>

using platform::db::embedded::TokenStream;
using platform::db::embedded::TokenType;

namespace {

// The functions a constructor may call around a literal besides the types' constructors.
bool isConversion(const ConstructorName& name)
{
    static const QSet<QString> conversions = { "TO_DATE", "TO_TIMESTAMP", "HEXTORAW" };
    return name.owner.isEmpty() && conversions.contains(name.name);
}

class ConstructorReader
{
public:
    ConstructorReader(const QString& text, const QString& prefix,
        const std::function<bool(const ConstructorName&)>& isType,
        const std::function<QString(const QString&)>& ownerOf)
        : m_in(text)
        , m_prefix(prefix)
        , m_isType(isType)
        , m_ownerOf(ownerOf)
    {
    }

    std::optional<ConstructorCall> read()
    {
        if (!m_in.peek().isName() || !value(false) || !m_in.atEnd())
            return std::nullopt;
        return m_call;
    }

private:
    QString bind(const QByteArray& text, bool isNull)
    {
        m_call.binds.append(text);
        m_call.nulls.append(isNull);
        return QStringLiteral(":%1%2").arg(m_prefix).arg(m_call.binds.size());
    }

    // One value; inside a conversion only literals.
    bool value(bool literalOnly)
    {
        const auto& token = m_in.peek();
        if (token.type == TokenType::String) {
            m_call.sql += bind(m_in.take().text.toUtf8(), false);
            return true;
        }
        if (token.isSymbol(u"-") || token.type == TokenType::Number) {
            const QString sign = m_in.acceptSymbol(u"-") ? QStringLiteral("-") : QString();
            if (m_in.peek().type != TokenType::Number)
                return false;
            m_call.sql += bind((sign + m_in.take().text).toLatin1(), false);
            return true;
        }
        if (token.isWord(u"NULL")) {
            m_in.take();
            m_call.sql += bind({}, true);
            return true;
        }
        if (literalOnly || !token.isName())
            return false;
        ConstructorName name { {}, m_in.take().text };
        if (m_in.acceptSymbol(u".")) {
            if (!m_in.peek().isName())
                return false;
            name = { name.name, m_in.take().text };
        }
        const bool conversion = isConversion(name);
        if (!conversion && !m_isType(name))
            return false;
        m_call.sql += name.owner.isEmpty() ? QuotedToolName(name.name)
                                           : QuotedToolName(m_ownerOf(name.owner)) + u'.' + QuotedToolName(name.name);
        if (!m_in.acceptSymbol(u"("))
            return false;
        m_call.sql += u'(';
        if (!m_in.acceptSymbol(u")")) {
            do {
                if (m_call.sql.back() != u'(')
                    m_call.sql += QStringLiteral(", ");
                if (!value(conversion))
                    return false;
            } while (m_in.acceptSymbol(u","));
            if (!m_in.acceptSymbol(u")"))
                return false;
        }
        m_call.sql += u')';
        return true;
    }

    TokenStream m_in;
    QString m_prefix;
    const std::function<bool(const ConstructorName&)>& m_isType;
    const std::function<QString(const QString&)>& m_ownerOf;
    ConstructorCall m_call;
};

} // namespace

std::optional<ConstructorCall> ReadConstructor(const QString& text, const QString& prefix,
    const std::function<bool(const ConstructorName&)>& isType, const std::function<QString(const QString&)>& ownerOf)
{
    try {
        return ConstructorReader(text, prefix, isType, ownerOf).read();
    } catch (const platform::db::DatabaseError&) {
        return std::nullopt;
    }
}
