#include "shell/sqlquoting.h"

#include "shell/settings/kloption.h"

#include <QRegularExpression>

namespace {

namespace texts {
const QString identifierWithQuote = QStringLiteral("名前に二重引用符 (\") は使用できません: %1");
} // namespace texts

} // namespace

QString QuoteText(const QString& text, QChar quote)
{
    QString doubled = text;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString QuoteLiteral(const QString& text)
{
    return QuoteText(text, u'\'');
}

QString QuoteIdentifier(const QString& name)
{
    return QuoteIdentifier(name, GlobalOption.UseLowerName);
}

QString QuoteIdentifier(const QString& name, bool useLowerName)
{
    static const QRegularExpression plainName(QRegularExpression::anchoredPattern(u"[A-Z][A-Z0-9_$#]*"));
    if (name.contains(u'"'))
        throw EInvalidIdentifier(texts::identifierWithQuote.arg(name).toStdString());
    if (!useLowerName && plainName.match(name).hasMatch())
        return name;
    return QuoteText(name, u'"');
}
