#include "schemaeditors/snapshotstorage.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "shell/settings/klcompanionoptions.h"
#include "tableeditors/storage/segmentddl.h"
#include "tableeditors/storage/storagedictionary.h"

QString SnapshotSegmentColumns(const TfrmObject& connection)
{
    return QStringLiteral("B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, B.TABLESPACE_NAME, B.INITIAL_EXTENT, "
                          "B.NEXT_EXTENT, B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, ")
        + connection.VerStr(80000, QStringLiteral("B.LOGGING, "), QStringLiteral("' ', ")) + QStringLiteral("B.CACHE");
}

void ReadSnapshotSegment(platform::db::Query& query, int first, TStorageState& storage)
{
    const auto text = [&](int field) { return query.field(first + field).asString().trimmed(); };
    TSegmentAttributes& segment = storage.Segment;
    segment.PctFree = text(0);
    storage.PctUsed = text(1);
    segment.IniTrans = text(2);
    segment.MaxTrans = text(3);
    segment.Tablespace = text(4);
    SplitSizeBytes(text(5), segment.Initial, segment.InitialUnit);
    SplitSizeBytes(text(6), segment.Next, segment.NextUnit);
    segment.MinExtents = text(7);
    segment.MaxExtents = text(8);
    segment.PctIncrease = text(9);
    segment.Logging = text(10) == QLatin1String("YES");
    storage.Cache = text(11) == QLatin1String("Y");
}

TStorageContext ScriptOptionsStorageContext(TfrmObject& connection, int objType, const TStorageState& storage)
{
    TStorageContext context = ScriptStorageContext(connection, objType, storage, QString(), QString());
    context.ScriptMode = true;
    const TScriptOption& o = GlobalScriptOption;
    context.Groups = { o.Pct, o.Trn, o.TBS, o.Storage, o.CacheLog };
    return context;
}
