#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <vector>

struct LoaderControl;

// A field of a record: its UTF-8 text, null when a field outside enclosures is empty.
struct LoaderFieldText
{
    QByteArrayView text;
    bool null = false;
    // An enclosed field the record ends before its closing enclosure.
    bool unclosed = false;
    // A field the record ends before it begins.
    bool missing = false;
};

// UTF-8 text without the blanks at its end.
QByteArrayView LoaderTrimmedEnd(QByteArrayView text);
// Whether UTF-8 text is blanks only (spaces and ideographic spaces, not tabs); true for empty text.
bool LoaderAllBlanks(QByteArrayView text);

// Splits the records of a delimited data file (UTF-8) into their fields as the control file describes them: fields
// end at the terminator (or at blanks with WHITESPACE); a field that begins with the enclosure runs to the closing
// one, a doubled enclosure standing for one; text outside enclosures loses its surrounding blanks. A field that is
// empty after that is null. The fields point into the record, or into the splitter for text it had to unescape.
class LoaderRecordSplitter
{
public:
    explicit LoaderRecordSplitter(const LoaderControl& control);

    // The fields of the record, valid until the next call.
    const std::vector<LoaderFieldText>& split(QByteArrayView record);

private:
    QByteArray m_terminator;
    QByteArray m_enclosure;
    bool m_whitespace;
    std::vector<LoaderFieldText> m_fields;
    std::string m_unescaped;
};
