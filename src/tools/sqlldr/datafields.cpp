#include "tools/sqlldr/datafields.h"

#include "tools/sqlldr/controlfile.h"

#include <QChar>

namespace {

// The length of the blank (as QChar::isSpace has it) that begins at byte i of UTF-8 text, 0 when there is none.
qsizetype blankAt(QByteArrayView text, qsizetype i)
{
    const auto lead = uchar(text[i]);
    if (lead < 0x80)
        return lead == ' ' || (lead >= '\t' && lead <= '\r') ? 1 : 0;
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (qsizetype k = 1; k < length; ++k)
        code = (code << 6) | (uchar(text[i + k]) & 0x3F);
    return QChar::isSpace(code) ? length : 0;
}

// The length of the blank that ends just before byte end, 0 when there is none.
qsizetype blankBefore(QByteArrayView text, qsizetype end)
{
    qsizetype lead = end - 1;
    while (lead > 0 && end - lead < 4 && (uchar(text[lead]) & 0xC0) == 0x80)
        --lead;
    const qsizetype length = blankAt(text, lead);
    return length == end - lead ? length : 0;
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    while (begin < text.size()) {
        const qsizetype blank = blankAt(text, begin);
        if (blank == 0)
            break;
        begin += blank;
    }
    return LoaderTrimmedEnd(text.sliced(begin));
}

bool startsAt(QByteArrayView text, qsizetype at, QByteArrayView what)
{
    return at + what.size() <= text.size() && text.sliced(at, what.size()) == what;
}

} // namespace

QByteArrayView LoaderTrimmedEnd(QByteArrayView text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const qsizetype blank = blankBefore(text, end);
        if (blank == 0)
            break;
        end -= blank;
    }
    return text.first(end);
}

bool LoaderAllBlanks(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == ' ')
            ++i;
        else if (startsAt(text, i, "\xE3\x80\x80"))
            i += 3;
        else
            return false;
    }
    return true;
}

LoaderRecordSplitter::LoaderRecordSplitter(const LoaderControl& control)
    : m_terminator(control.terminator.toUtf8())
    , m_enclosure(control.enclosure.toUtf8())
    , m_whitespace(control.whitespaceTerminated)
{
}

const std::vector<LoaderFieldText>& LoaderRecordSplitter::split(QByteArrayView record)
{
    m_fields.clear();
    m_unescaped.clear();
    // Unescaped text is never longer than the record, so the views into it stay valid while it grows.
    m_unescaped.reserve(size_t(record.size()));
    const QByteArrayView terminator = m_terminator;
    const QByteArrayView enclosure = m_enclosure;
    const qsizetype size = record.size();
    qsizetype i = 0;
    while (i <= size) {
        if (m_whitespace) {
            while (i < size) {
                const qsizetype blank = blankAt(record, i);
                if (blank == 0)
                    break;
                i += blank;
            }
            if (i >= size)
                break;
        }
        qsizetype at = i;
        while (at < size && record[at] == ' ')
            ++at;
        if (!enclosure.isEmpty() && startsAt(record, at, enclosure)) {
            // An enclosed field is never null, even when empty.
            at += enclosure.size();
            const qsizetype start = at;
            qsizetype pieceStart = at;
            qsizetype textEnd = size;
            qsizetype unescapedStart = -1;
            bool unclosed = false;
            for (;;) {
                const qsizetype close = record.indexOf(enclosure, at);
                if (close < 0) {
                    at = size;
                    unclosed = true;
                    break;
                }
                at = close + enclosure.size();
                if (!startsAt(record, at, enclosure)) {
                    textEnd = close;
                    break;
                }
                // A doubled enclosure stands for one.
                if (unescapedStart < 0)
                    unescapedStart = qsizetype(m_unescaped.size());
                m_unescaped.append(record.data() + pieceStart, size_t(at - pieceStart));
                at += enclosure.size();
                pieceStart = at;
            }
            QByteArrayView text = record.sliced(start, textEnd - start);
            if (unescapedStart >= 0) {
                m_unescaped.append(record.data() + pieceStart, size_t(textEnd - pieceStart));
                text = QByteArrayView(
                    m_unescaped.data() + unescapedStart, qsizetype(m_unescaped.size()) - unescapedStart);
            }
            // Anything between the closing enclosure and the terminator is dropped.
            const qsizetype end = m_whitespace ? at : record.indexOf(terminator, at);
            i = end < 0 ? size + 1 : end + (m_whitespace ? 0 : terminator.size());
            m_fields.push_back({ text, false, unclosed });
        } else {
            qsizetype end = i;
            if (m_whitespace) {
                while (end < size && blankAt(record, end) == 0)
                    ++end;
            } else {
                end = record.indexOf(terminator, i);
                if (end < 0)
                    end = size;
            }
            const QByteArrayView text = trimmed(record.sliced(i, end - i));
            m_fields.push_back({ text, text.isEmpty() });
            i = end + (m_whitespace ? 0 : terminator.size());
            if (end >= size)
                break;
        }
    }
    // A record ending with the terminator has no further field after it.
    if (!m_whitespace && !m_fields.empty() && trimmed(record).endsWith(terminator) && m_fields.back().null)
        m_fields.pop_back();
    return m_fields;
}
