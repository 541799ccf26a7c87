#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct LoaderControl;

// Splits one record of a delimited data file into its fields as the control file describes them: fields
// end at the terminator (or at blanks with WHITESPACE); a field that begins with the enclosure runs to the closing
// one, a doubled enclosure standing for one; text outside enclosures loses its surrounding blanks. A field that
// is empty after that is null (an empty QString).
QStringList SplitLoaderRecord(QStringView record, const LoaderControl& control);
