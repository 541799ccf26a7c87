// The data layer's readers of statement text: the parameter scanner and the statement classifier.
#include "fuzzsupport.h"

#include "platform/db/paramscanner.h"
#include "platform/db/statementkind.h"

using namespace platform::db;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = fuzz::text(data, size);
    classifyStatement(sql);

    const QList<ParamMarker> markers = scanParamMarkers(sql);
    QStringList distinct;
    qsizetype end = 0;
    for (const ParamMarker& m : markers) {
        fuzz::check(
            m.position >= end && m.length >= 2 && m.position + m.length <= sql.size(), "markers lie in order", sql);
        fuzz::check(sql[m.position] == QLatin1Char(':'), "a marker starts at its colon", sql);
        fuzz::check(sql.mid(m.position + 1, m.length - 1).toUpper() == m.name, "a marker's name is its text", sql);
        end = m.position + m.length;
        if (!distinct.contains(m.name))
            distinct.append(m.name);
    }
    fuzz::check(scanParamNames(sql) == distinct, "the names are the markers' distinct names", sql);
    return 0;
}
