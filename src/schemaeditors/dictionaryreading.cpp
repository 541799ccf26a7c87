#include "schemaeditors/dictionaryreading.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "shell/settings/klappvalues.h"

#include <QStringDecoder>

namespace {
namespace dictionaryreadingversions {
constexpr int kLiteralServer = 120100;
constexpr qint64 kLiteralClient = 900000000;
constexpr qint64 kLongTextClient = 1000000000;
} // namespace dictionaryreadingversions
} // namespace

bool UsesLiteralNames(const TfrmObject& connection)
{
    return connection.DBVer >= dictionaryreadingversions::kLiteralServer
        && OciVersion >= dictionaryreadingversions::kLiteralClient;
}

QString LongDictionaryText(const platform::db::Field& field)
{
    if (field.isNull())
        return {};
    if (OciVersion >= dictionaryreadingversions::kLongTextClient)
        return field.asString();
    auto decode = QStringDecoder(QStringDecoder::Utf16BE);
    return decode(field.asBytes());
}
