#pragma once

#include <QString>

#include <optional>

namespace platform::db::embedded {

// ROWIDs in the 18-character shape of Oracle's: the number of the table's object in six base-64 digits, then the
// row's number in twelve.
QString encodeRowid(qint64 objectId, qint64 row);
// The object or row number a ROWID carries; none when the text has not that shape.
std::optional<qint64> rowidObject(QStringView rowid);
std::optional<qint64> rowidRow(QStringView rowid);

} // namespace platform::db::embedded
