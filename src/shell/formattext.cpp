#include "shell/formattext.h"

#include <cmath>

namespace {

struct FormatSpec
{
    bool leftAlign = false;
    int width = -1;
    int precision = -1;
    QChar type;
};

QString withThousands(const QString& fixed)
{
    const qsizetype point = fixed.indexOf(u'.');
    QString whole = point < 0 ? fixed : fixed.left(point);
    const QString fraction = point < 0 ? QString() : fixed.mid(point);
    const qsizetype firstDigit = whole.startsWith(u'-') ? 1 : 0;
    for (qsizetype i = whole.size() - 3; i > firstDigit; i -= 3)
        whole.insert(i, u',');
    return whole + fraction;
}

// The exponent written with a sign and at least three digits.
QString scientific(double value, int precision)
{
    QString text = QString::number(value, 'E', std::max(0, precision - 1));
    const qsizetype e = text.indexOf(u'E');
    if (e < 0)
        return text;
    const QChar sign = text[e + 1];
    return text.left(e + 1) + sign + text.mid(e + 2).rightJustified(3, u'0');
}

std::optional<QString> formatValue(const FormatSpec& spec, const QVariant& arg)
{
    const int precision = spec.precision;
    switch (spec.type.toLower().unicode()) {
    case 'd': {
        const qlonglong value = arg.toLongLong();
        QString digits = QString::number(value < 0 ? -value : value).rightJustified(precision, u'0');
        return value < 0 ? u'-' + digits : digits;
    }
    case 'u':
        return QString::number(arg.toULongLong()).rightJustified(precision, u'0');
    case 'x':
        return QString::number(arg.toULongLong(), 16).toUpper().rightJustified(precision, u'0');
    case 's': {
        const QString text = arg.toString();
        return precision >= 0 ? text.left(precision) : text;
    }
    case 'f':
        return QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
    case 'n':
        return withThousands(QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision));
    case 'e':
        return scientific(arg.toDouble(), precision < 0 ? 15 : precision);
    case 'g': {
        const double value = arg.toDouble();
        return std::isfinite(value) ? QString::number(value, 'g', precision < 0 ? 15 : precision).toUpper()
                                    : QString::number(value);
    }
    default:
        return std::nullopt;
    }
}

class Formatter
{
public:
    Formatter(const QString& format, const QVariantList& args)
        : m_format(format)
        , m_args(args)
    {
    }

    QString run()
    {
        QString out;
        while (m_pos < m_format.size()) {
            const QChar c = m_format[m_pos];
            if (c != u'%') {
                out += c;
                ++m_pos;
                continue;
            }
            const qsizetype start = m_pos++;
            if (m_pos < m_format.size() && m_format[m_pos] == u'%') {
                out += u'%';
                ++m_pos;
                continue;
            }
            const std::optional<QString> piece = specifier();
            out += piece ? *piece : m_format.mid(start, m_pos - start);
        }
        return out;
    }

private:
    // Reads a number or "*" at the current position; -1 when there is none.
    int number()
    {
        if (m_pos < m_format.size() && m_format[m_pos] == u'*') {
            ++m_pos;
            return m_next < m_args.size() ? m_args[m_next++].toInt() : -1;
        }
        return digits();
    }

    int digits()
    {
        int value = -1;
        while (m_pos < m_format.size() && m_format[m_pos].isDigit() && m_format[m_pos].unicode() < 128)
            value = std::max(value, 0) * 10 + m_format[m_pos++].digitValue();
        return value;
    }

    std::optional<QString> specifier()
    {
        FormatSpec spec;
        const qsizetype afterPercent = m_pos;
        const int index = digits();
        if (index >= 0 && m_pos < m_format.size() && m_format[m_pos] == u':') {
            ++m_pos;
            m_next = index;
        } else {
            m_pos = afterPercent;
        }
        if (m_pos < m_format.size() && m_format[m_pos] == u'-') {
            spec.leftAlign = true;
            ++m_pos;
        }
        spec.width = number();
        if (m_pos < m_format.size() && m_format[m_pos] == u'.') {
            ++m_pos;
            spec.precision = std::max(number(), 0);
        }
        if (m_pos >= m_format.size() || m_next >= m_args.size())
            return std::nullopt;
        spec.type = m_format[m_pos++];
        const std::optional<QString> value = formatValue(spec, m_args[m_next]);
        if (!value)
            return std::nullopt;
        ++m_next;
        if (spec.width < 0)
            return value;
        return spec.leftAlign ? value->leftJustified(spec.width) : value->rightJustified(spec.width);
    }

    const QString& m_format;
    const QVariantList& m_args;
    qsizetype m_pos = 0;
    qsizetype m_next = 0;
};

} // namespace

QString FormatText(const QString& format, const QVariantList& args)
{
    return Formatter(format, args).run();
}
