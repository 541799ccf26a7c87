#pragma once

#include "tools/sqlldr/datafields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <vector>

struct LoaderCondition;
struct LoaderControl;
class LoaderDataRecords;

// The fields of a record, one for each field of the control file and in its order. When a field names a POSITION,
// every field is read from bytes of the record: from its start (or right after the field before it) to its end, or
// for as many bytes as its type's length says (one for CHAR), or up to the terminator, losing the blanks at its end.
// Otherwise the record is split at the terminators. A SEQUENCE field takes nothing from the record and is null here;
// a field the record ends before is missing.
class LoaderRecordFields
{
public:
    LoaderRecordFields(const LoaderControl& control, LoaderDataRecords& records);

    // The fields of a record (its UTF-8 text and its bytes in the file), valid until the next call.
    const std::vector<LoaderFieldText>& read(QByteArrayView text, QByteArrayView content);
    // Whether the record read last meets every comparison: a field by name compares as read, one that is null never
    // meets; positions compare the record's bytes as they are. The shorter value is padded with blanks (zero bytes
    // for hexadecimal ones).
    bool meets(const std::vector<LoaderCondition>& conditions);
    // Makes the fields whose NULLIF comparisons are met null.
    void applyNullIf();

private:
    bool holds(const LoaderCondition& condition);
    void readPositions(QByteArrayView content);

    const LoaderControl& m_control;
    LoaderDataRecords& m_records;
    LoaderRecordSplitter m_splitter;
    bool m_positioned = false;
    QHash<QString, size_t> m_index;
    std::vector<LoaderFieldText> m_fields;
    // The UTF-8 texts of fields read from positions, one for each field.
    std::vector<QByteArray> m_texts;
    QByteArrayView m_content;
};
