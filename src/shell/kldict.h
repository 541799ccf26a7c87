#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace platform::db {
class Query;
}

// The dictionary values of one column that its size text is made of; DATA_PRECISION and DATA_SCALE may be
// null.
struct TColumnSizeValues
{
    QVariant DATA_LENGTH;
    QVariant DATA_PRECISION;
    QVariant DATA_SCALE;
    QVariant CHAR_LENGTH;
    QString CHAR_USED;
};

// The text between the parentheses after the type name in a column definition ("10 CHAR", "10,2", "*,0"),
// or the empty text when the type takes no size. sessionSemantics is what GetNlsLengthSemantics returned.
QString ColumnSizeText(const QString& dataType, const TColumnSizeValues& values, const QString& sessionSemantics);

// "BYTE" or "CHAR": the database's setting, or the session's for a user who may not read the parameters; the
// empty text when neither can be read.
QString GetNlsLengthSemantics(platform::db::Query& query);

// Whether the database manages undo itself (also when the parameter is missing); with showMessage the user
// is told that rollback segments cannot be used then.
bool IsAutoUndoManagement(platform::db::Query& query, bool showMessage);

// The name cut to its first 19 bytes in the database character set.
QString TruncateNameBytes(const QString& name, platform::db::Query& query);

struct TGetStrByte
{
    QString sValue;
    qint32 iByte = 0;
};

// Fills the size in bytes of every word in the database character set; false for an empty list.
bool GetByteSizes(platform::db::Query& query, QList<TGetStrByte>& words);
