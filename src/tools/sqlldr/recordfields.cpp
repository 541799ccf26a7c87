#include "tools/sqlldr/recordfields.h"

#include "tools/sqlldr/controlfile.h"
#include "tools/sqlldr/datarecords.h"

namespace {

// Equal once the shorter is padded with the pad byte.
bool equalPadded(QByteArrayView a, QByteArrayView b, char pad)
{
    while (!a.isEmpty() && a.back() == pad)
        a.chop(1);
    while (!b.isEmpty() && b.back() == pad)
        b.chop(1);
    return a == b;
}

// The bytes a field without an end of its own takes from its start.
qsizetype typeLength(const LoaderField& field)
{
    if (field.length > 0)
        return field.length;
    if ((field.type == u"DATE" || field.type == u"TIMESTAMP") && !field.mask.isEmpty())
        return field.mask.toUtf8().size();
    return 1;
}

} // namespace

LoaderRecordFields::LoaderRecordFields(const LoaderControl& control, LoaderDataRecords& records)
    : m_control(control)
    , m_records(records)
    , m_splitter(control)
    , m_positioned(std::any_of(
          control.fields.begin(), control.fields.end(), [](const LoaderField& field) { return field.positioned; }))
    , m_fields(control.fields.size())
    , m_texts(control.fields.size())
{
    for (size_t i = 0; i < control.fields.size(); ++i)
        m_index.insert(control.fields[i].column, i);
}

const std::vector<LoaderFieldText>& LoaderRecordFields::read(QByteArrayView text, QByteArrayView content)
{
    m_content = content;
    if (m_positioned) {
        readPositions(content);
        return m_fields;
    }
    const std::vector<LoaderFieldText>& split = m_splitter.split(text);
    size_t next = 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_control.fields[i].sequence)
            m_fields[i] = { {}, true };
        else if (next < split.size())
            m_fields[i] = split[next++];
        else
            m_fields[i] = { {}, true, false, true };
    }
    return m_fields;
}

void LoaderRecordFields::readPositions(QByteArrayView content)
{
    const QByteArray terminator = m_control.terminator.toUtf8();
    qsizetype cursor = 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const LoaderField& field = m_control.fields[i];
        if (field.sequence) {
            m_fields[i] = { {}, true };
            continue;
        }
        const qsizetype begin = field.start > 0 ? field.start - 1 : cursor + field.skip;
        if (begin >= content.size()) {
            m_fields[i] = { {}, true, false, true };
            cursor = begin;
            continue;
        }
        qsizetype end = begin + typeLength(field);
        qsizetype next = end;
        const bool terminated = field.end == 0 && field.length == 0 && m_control.delimited;
        if (field.end > 0) {
            end = next = field.end;
        } else if (terminated && m_control.whitespaceTerminated) {
            end = begin;
            while (end < content.size() && content[end] != ' ' && content[end] != '\t')
                ++end;
            next = end;
            while (next < content.size() && (content[next] == ' ' || content[next] == '\t'))
                ++next;
        } else if (terminated) {
            end = content.indexOf(terminator, begin);
            if (end < 0)
                end = content.size();
            next = end + terminator.size();
        }
        end = std::min(end, content.size());
        m_texts[i] = m_records.decoded(content.sliced(begin, end - begin));
        const QByteArrayView text = LoaderTrimmedEnd(m_texts[i]);
        m_fields[i] = { text, text.isEmpty() };
        cursor = next;
    }
}

bool LoaderRecordFields::holds(const LoaderCondition& condition)
{
    if (!condition.field.isEmpty()) {
        const auto at = m_index.constFind(condition.field);
        if (at == m_index.cend() || m_fields[*at].null)
            return false;
        const QByteArrayView value = m_fields[*at].text;
        const bool equal = condition.blanks ? LoaderAllBlanks(value)
                                            : equalPadded(value, condition.value, condition.hex ? '\0' : ' ');
        return equal == condition.equal;
    }
    const qsizetype begin = condition.start - 1;
    const qsizetype length = condition.end > 0 ? condition.end - condition.start + 1
        : condition.blanks                     ? 1
                                               : condition.value.size();
    const QByteArrayView bytes = begin < m_content.size()
        ? m_content.sliced(begin, std::min(length, m_content.size() - begin))
        : QByteArrayView();
    bool equal = false;
    if (condition.hex)
        equal = equalPadded(bytes, condition.value, '\0');
    else if (condition.blanks)
        equal = LoaderAllBlanks(m_records.decoded(bytes));
    else
        equal = equalPadded(m_records.decoded(bytes), condition.value, ' ');
    return equal == condition.equal;
}

bool LoaderRecordFields::meets(const std::vector<LoaderCondition>& conditions)
{
    return std::all_of(
        conditions.begin(), conditions.end(), [this](const LoaderCondition& condition) { return holds(condition); });
}

void LoaderRecordFields::applyNullIf()
{
    std::vector<size_t> nulled;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (!m_control.fields[i].nullIf.empty() && meets(m_control.fields[i].nullIf))
            nulled.push_back(i);
    }
    for (const size_t i : nulled)
        m_fields[i] = { {}, true };
}
