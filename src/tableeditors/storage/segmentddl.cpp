/*
 * Compares an edited set of segment attributes with the loaded set and parts the differences in
 * two: SegmentStorageAlterClause writes those that an ALTER can carry, and SegmentNeedsRecreate
 * reports those that it cannot. A size travels as a number text with a unit index, which
 * SplitSizeBytes derives from a byte count and SizeUnitLetter turns into the suffix of the clause.
 */
#include "tableeditors/storage/segmentddl.h"

#include "shell/sqlquoting.h"

namespace {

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

// A value cleared since loading gives nothing either, because part() drops empty values.
QString changedPart(const char* word, const QString& value, const QString& loaded)
{
    return value == loaded ? QString() : part(word, value);
}

} // namespace

QString SizeUnitLetter(int unit)
{
    static const char* const letters[] = { "T", "G", "M", "K", "" };
    return unit >= 0 && unit < 5 ? QString::fromLatin1(letters[unit]) : QString();
}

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
    // Tries TB down to KB, that is shifts of 40, 30, 20 and 10 bits, and takes the first exact
    // divisor. "1048576" becomes "1" with unit 2; "1536" is no whole number of KB, so it keeps the
    // text and unit 4 set above.
    for (int candidate = 0; candidate < 4; ++candidate) {
        const qlonglong size = 1LL << (10 * (4 - candidate));
        if (count % size == 0) {
            value = QString::number(count / size);
            unit = candidate;
            return;
        }
    }
}

QString SegmentStorageAlterClause(const TSegmentAttributes& segment, const TSegmentAttributes& loaded)
{
    const bool nextChanged = segment.Next != loaded.Next || segment.NextUnit != loaded.NextUnit;
    return storageClause({ nextChanged ? part(" NEXT ", segment.Next, SizeUnitLetter(segment.NextUnit)) : QString(),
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
