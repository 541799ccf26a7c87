#include "shell/kldict.h"

#include "shell/forms/klmessage.h"

#include "platform/db/dberror.h"
#include "platform/db/query.h"

namespace {

struct CloseAtEnd
{
    platform::db::Query& query;
    ~CloseAtEnd() { query.close(); }
};

QString fieldText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QString ColumnSizeText(const QString& dataType, const TColumnSizeValues& values, const QString& sessionSemantics)
{
    static const QStringList characterTypes { "CHAR", "VARCHAR2", "NCHAR", "NVARCHAR2" };
    if (characterTypes.contains(dataType)) {
        bool ok = false;
        const int chars = values.CHAR_LENGTH.toInt(&ok);
        QString size = ok && chars >= 1 ? QString::number(chars) : fieldText(values.DATA_LENGTH);
        if (dataType == u"CHAR" || dataType == u"VARCHAR2") {
            if (values.CHAR_USED == u"C" && sessionSemantics == u"BYTE")
                size += QStringLiteral(" CHAR");
            else if (values.CHAR_USED == u"B" && sessionSemantics == u"CHAR")
                size += QStringLiteral(" BYTE");
        }
        return size;
    }
    if (dataType != u"FLOAT" && dataType != u"NUMBER" && dataType != u"RAW")
        return {};
    const bool precision = !values.DATA_PRECISION.isNull();
    const bool scale = !values.DATA_SCALE.isNull();
    if (precision && scale)
        return fieldText(values.DATA_PRECISION) + u',' + fieldText(values.DATA_SCALE);
    if (precision)
        return fieldText(values.DATA_PRECISION);
    // NUMBER(*,s): the scale without a precision.
    if (scale && dataType == u"NUMBER")
        return QStringLiteral("*,") + fieldText(values.DATA_SCALE);
    if (dataType == u"RAW")
        return fieldText(values.DATA_LENGTH);
    return {};
}

QString GetNlsLengthSemantics(platform::db::Query& query)
{
    CloseAtEnd close { query };
    try {
        query.setSql(QStringLiteral("SELECT NUM, NAME, VALUE FROM V$PARAMETER WHERE  NAME = 'nls_length_semantics'"));
        query.open();
        if (!query.eof())
            return query.fieldByName(QStringLiteral("VALUE")).asString();
    } catch (const platform::db::DatabaseError&) {
    }
    // a user who may not read the parameters reads the session's own setting, which every session may
    try {
        query.setSql(
            QStringLiteral("SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_LENGTH_SEMANTICS'"));
        query.open();
        if (!query.eof())
            return query.fieldByName(QStringLiteral("VALUE")).asString();
    } catch (const platform::db::DatabaseError&) {
    }
    return {};
}

bool IsAutoUndoManagement(platform::db::Query& query, bool showMessage)
{
    CloseAtEnd close { query };
    query.setSql(QStringLiteral(" SELECT VALUE FROM   V$PARAMETER WHERE  UPPER(NAME) = 'UNDO_MANAGEMENT'"));
    query.open();
    if (query.eof())
        return true;
    const bool automatic = query.field(0).asString() == u"AUTO";
    if (automatic && showMessage)
        ShowMessageBox(
            QStringLiteral("初期化パラメータ「UNDO_MANAGEMENT」の設定値が「AUTO」となっている為、ロールバック・"
                           "セグメントは使用できません。"),
            MB_OK | MB_ICONWARNING);
    return automatic;
}

QString TruncateNameBytes(const QString& name, platform::db::Query& query)
{
    CloseAtEnd close { query };
    query.setSql(QStringLiteral(" SELECT SUBSTRB(:NAME, 1, 19) AS TmpTblNm FROM DUAL"));
    query.paramByName(QStringLiteral("NAME")).setAsWideString(name);
    query.open();
    return query.field(0).asString().trimmed();
}

bool GetByteSizes(platform::db::Query& query, QList<TGetStrByte>& words)
{
    if (words.isEmpty())
        return false;
    CloseAtEnd close { query };
    QStringList parts;
    for (int i = 0; i < words.size(); ++i)
        parts << QStringLiteral("SELECT :W%1 AS WORD, %1 AS N FROM DUAL").arg(i);
    query.setSql(QStringLiteral("SELECT WORD, VSIZE(WORD) AS BYTE FROM ( ") + parts.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(" ) ORDER BY N"));
    for (int i = 0; i < words.size(); ++i)
        query.paramByName(QStringLiteral("W%1").arg(i)).setAsWideString(words[i].sValue);
    query.open();
    for (int j = 0; j < words.size() && !query.eof(); ++j, query.next())
        words[j].iByte = qint32(query.fieldByName(QStringLiteral("BYTE")).asInteger());
    return true;
}
