#include "tuning/statspack/statspacksql.h"

#include <QStringList>

namespace statspacksql {

namespace {
// 9.0.0: the block calls the function from this version; LEVEL6 needs a later one.
constexpr int kVersion900 = 90000;
// 9.1.99: LEVEL7 and LEVEL10 need a later version (9.2).
constexpr int kVersion9199 = 90199;
} // namespace

const QString SnapshotList
    = QStringLiteral("SELECT SNAP_ID, SNAP_TIME, SNAP_LEVEL FROM STATS$SNAPSHOT ORDER BY SNAP_ID");

const QString StatspackOwner = QStringLiteral(
    "SELECT * FROM (SELECT OBJECT_NAME A FROM USER_OBJECTS  WHERE (OBJECT_NAME = 'STATSPACK' AND OBJECT_TYPE = "
    "'PACKAGE')),(SELECT OBJECT_NAME B FROM USER_OBJECTS  WHERE (OBJECT_NAME = 'STATS$SNAPSHOT' AND OBJECT_TYPE = "
    "'TABLE'))");

QList<TSnapLevel> SnapLevels(int DBVer)
{
    QList<TSnapLevel> levels { { QStringLiteral("LEVEL0"), 0 }, { QStringLiteral("LEVEL5 (既定値)"), 5 } };
    if (DBVer > kVersion900)
        levels.append({ QStringLiteral("LEVEL6"), 6 });
    if (DBVer > kVersion9199) {
        levels.append({ QStringLiteral("LEVEL7"), 7 });
        levels.append({ QStringLiteral("LEVEL10"), 10 });
    }
    return levels;
}

QString SnapBlock(int DBVer, int level)
{
    QStringList lines;
    if (DBVer >= kVersion900)
        lines = { QStringLiteral("DECLARE"), QStringLiteral("    RET INTEGER;"), QStringLiteral("BEGIN"),
            QStringLiteral("    RET := statspack.snap(%1);").arg(level), QStringLiteral("END;") };
    else
        lines
            = { QStringLiteral("BEGIN"), QStringLiteral("    statspack.snap(%1);").arg(level), QStringLiteral("END;") };
    return lines.join(u'\n');
}

} // namespace statspacksql
