#include "tableeditors/segmentddl.h"

#include "shell/sqlquoting.h"

namespace {

const char* const kUnitLetters[] = { "T", "G", "M", "K", "" };

QString unitLetter(int unit)
{
    return unit >= 0 && unit < 5 ? QString::fromLatin1(kUnitLetters[unit]) : QString();
}

// The STORAGE clause of the parts that are given; a missing first part leaves the next part's blank.
QString storageClause(const QStringList& parts)
{
    const QString text = parts.join(QString());
    return text.isEmpty() ? QString() : QStringLiteral("STORAGE(") + text + u')';
}

QString part(const char* word, const QString& value, const QString& suffix = {})
{
    return value.isEmpty() ? QString() : QString::fromLatin1(word) + value + suffix;
}

QString changedPart(const char* word, const QString& value, const QString& loaded)
{
    return value == loaded ? QString() : part(word, value);
}

void appendNonEmpty(QStringList& lines, const QString& line)
{
    if (!line.isEmpty())
        lines.append(line);
}

} // namespace

QStringList SizeUnits()
{
    return { QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"),
        QStringLiteral("B") };
}

void SplitSizeBytes(const QString& bytes, QString& value, int& unit)
{
    const QString text = bytes.trimmed();
    unit = 4;
    value = text;
    const qlonglong count = text.toLongLong();
    if (text.isEmpty() || count <= 0)
        return;
    for (int candidate = 0; candidate < 4; ++candidate) {
        const qlonglong size = 1LL << (10 * (4 - candidate));
        if (count % size == 0) {
            value = QString::number(count / size);
            unit = candidate;
            return;
        }
    }
}

QStringList SegmentCreateClauses(const TSegmentAttributes& segment, const TSegmentClauseGroups& groups)
{
    QStringList lines;
    if (groups.Pct && !segment.PctFree.isEmpty())
        lines.append(QStringLiteral("PCTFREE ") + segment.PctFree);
    if (groups.Trn && !segment.IniTrans.isEmpty() && segment.IniTrans != QLatin1String("1"))
        lines.append(QStringLiteral("INITRANS ") + segment.IniTrans);
    if (groups.Trn && !segment.MaxTrans.isEmpty())
        lines.append(QStringLiteral("MAXTRANS ") + segment.MaxTrans);
    if (groups.Tablespace && !segment.Tablespace.isEmpty())
        lines.append(QStringLiteral("TABLESPACE ") + QuoteIdentifier(segment.Tablespace));
    if (groups.Storage) {
        const QString storage = storageClause({ part("INITIAL ", segment.Initial, unitLetter(segment.InitialUnit)),
            part(" NEXT ", segment.Next, unitLetter(segment.NextUnit)), part(" MINEXTENTS ", segment.MinExtents),
            part(" MAXEXTENTS ", segment.MaxExtents), part(" PCTINCREASE ", segment.PctIncrease),
            part(" FREELISTS ", segment.FreeLists), part(" FREELIST GROUPS ", segment.FreeListGroups),
            part(" BUFFER_POOL ", segment.BufferPool) });
        if (!storage.isEmpty())
            lines.append(storage);
    }
    if (groups.CacheLog)
        lines.append(segment.Logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
    return lines;
}

QStringList SegmentAlterClauses(const TSegmentAttributes& segment, const TSegmentAttributes& loaded)
{
    QStringList lines;
    for (const QString& line : { changedPart("PCTFREE ", segment.PctFree, loaded.PctFree),
             changedPart("INITRANS ", segment.IniTrans, loaded.IniTrans),
             changedPart("MAXTRANS ", segment.MaxTrans, loaded.MaxTrans) }) {
        if (!line.isEmpty())
            lines.append(line);
    }
    appendNonEmpty(lines, SegmentStorageAlterClause(segment, loaded));
    if (segment.Logging != loaded.Logging)
        lines.append(segment.Logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
    return lines;
}

QString SegmentStorageAlterClause(const TSegmentAttributes& segment, const TSegmentAttributes& loaded)
{
    const bool nextChanged = segment.Next != loaded.Next || segment.NextUnit != loaded.NextUnit;
    return storageClause({ nextChanged ? part(" NEXT ", segment.Next, unitLetter(segment.NextUnit)) : QString(),
        changedPart(" MAXEXTENTS ", segment.MaxExtents, loaded.MaxExtents),
        changedPart(" PCTINCREASE ", segment.PctIncrease, loaded.PctIncrease),
        changedPart(" BUFFER_POOL ", segment.BufferPool, loaded.BufferPool) });
}

bool SegmentNeedsRecreate(const TSegmentAttributes& segment, const TSegmentAttributes& loaded)
{
    return segment.Tablespace != loaded.Tablespace || segment.Initial != loaded.Initial
        || segment.InitialUnit != loaded.InitialUnit || segment.MinExtents != loaded.MinExtents
        || segment.FreeLists != loaded.FreeLists || segment.FreeListGroups != loaded.FreeListGroups;
}
