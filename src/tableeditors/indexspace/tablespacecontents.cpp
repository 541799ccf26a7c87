/*
 * Maps stored segments to kind codes, writes the DROP statement that fits each kind, and runs the
 * drops of a selection. The kind code is the link between the steps: SegmentPicture yields it,
 * SegmentDropOffer derives the possible options from it, and SegmentDropStatement picks the
 * statement by it. DropSegments works through the caller's list and records progress in its
 * Selected and Removed flags, leaving execution, cancelling and progress display to the callbacks.
 */
#include "tableeditors/indexspace/tablespacecontents.h"

#include "shell/klobjtype.h"
#include "shell/sqlquoting.h"

#include <algorithm>
#include <stdexcept>

namespace {

// These codes have to equal what ObjectTypeCode returns for the same types, because the
// comparisons below match pictures against them.
constexpr int kTable = 45;
constexpr int kIndex = 46;
constexpr int kCluster = 59;
constexpr int kMaterializedView = 61;
constexpr int kRollbackSegment = 70;
constexpr int kPurgeVersion = 100000;

// A removed item keeps its Selected flag, so both flags are tested to count what is still to be
// dropped.
int selectedCount(const QList<TSegmentItem>& items)
{
    return int(std::count_if(
        items.cbegin(), items.cend(), [](const TSegmentItem& item) { return item.Selected && !item.Removed; }));
}

} // namespace

int SegmentPicture(const QString& segmentType)
{
    return segmentType == u"ROLLBACK" ? kRollbackSegment : ObjectTypeCode(segmentType);
}

TSegmentDropOptions SegmentDropOffer(const QList<int>& pictures, int dbVer)
{
    TSegmentDropOptions offer;
    for (int picture : pictures) {
        if (picture == kTable) {
            offer.CascadeConstraints = true;
            offer.Purge = offer.Purge || dbVer >= kPurgeVersion;
        } else if (picture == kCluster) {
            offer.IncludingTables = true;
            offer.CascadeConstraints = true;
        }
    }
    return offer;
}

QString SegmentDropStatement(int picture, const QString& owner, const QString& name, const TSegmentDropOptions& options)
{
    const QString qualified = QuoteIdentifier(owner) + u'.' + QuoteIdentifier(name);
    switch (picture) {
    case kTable:
        return QStringLiteral("DROP TABLE ") + qualified
            + (options.CascadeConstraints ? QStringLiteral(" CASCADE CONSTRAINTS") : QString())
            + (options.Purge ? QStringLiteral(" PURGE") : QString());
    case kIndex:
        return QStringLiteral("DROP INDEX ") + qualified;
    case kCluster:
        // CASCADE CONSTRAINTS belongs to INCLUDING TABLES here: without that option it is left out
        // even when it was chosen.
        return QStringLiteral("DROP CLUSTER ") + qualified
            + (options.IncludingTables ? QStringLiteral(" INCLUDING TABLES")
                        + (options.CascadeConstraints ? QStringLiteral(" CASCADE CONSTRAINTS") : QString())
                                       : QString());
    case kMaterializedView:
        return QStringLiteral("DROP MATERIALIZED VIEW ") + qualified;
    // A rollback segment belongs to no schema, so its name stands without the owner.
    case kRollbackSegment:
        return QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteIdentifier(name);
    default:
        return {};
    }
}

bool ErrorMeansObjectGone(const QString& errorText)
{
    // The codes are searched for anywhere in the text, so a message of several lines matches too.
    static const char* const gone[] = { "ORA-00942", "ORA-01418", "ORA-04043", "ORA-04080", "ORA-02289", "ORA-00943",
        "ORA-01432", "ORA-01434", "ORA-12003", "ORA-12002", "ORA-02024" };
    return std::any_of(
        std::begin(gone), std::end(gone), [&](const char* code) { return errorText.contains(QLatin1String(code)); });
}

TSegmentDropResult DropSegments(QList<TSegmentItem>& items, const TSegmentDropOptions& options, bool ignoreErrors,
    const std::function<void(const QString&)>& execute, const std::function<bool()>& stop,
    const std::function<void(int, int)>& progress)
{
    TSegmentDropResult result;
    for (;;) {
        const int total = selectedCount(items);
        if (total == 0)
            return result;
        int count = 0;
        for (TSegmentItem& item : items) {
            if (!item.Selected || item.Removed)
                continue;
            if (stop()) {
                result.Stopped = true;
                return result;
            }
            progress(++count, total);
            const QString statement = SegmentDropStatement(item.Picture, item.Owner, item.Name, options);
            if (statement.isEmpty()) {
                item.Selected = false;
                continue;
            }
            try {
                execute(statement);
                item.Removed = true;
                ++result.Dropped;
            } catch (const std::exception& error) {
                const QString text = QString::fromUtf8(error.what());
                // Marked before the count below, so an object that is already gone no longer
                // counts as left. It does not raise Dropped.
                if (ErrorMeansObjectGone(text))
                    item.Removed = true;
                if (selectedCount(items) == 1 || !ignoreErrors) {
                    result.Error = text;
                    return result;
                }
            }
        }
        // Another pass can succeed where one failed: a parent table refused because of a foreign
        // key goes once its child table is dropped, taking the count from 2 to 1 to 0. An
        // unchanged count means no progress and ends the loop, which would otherwise repeat the
        // same failures forever.
        const int left = selectedCount(items);
        if (left == 0 || left == total)
            return result;
    }
}
