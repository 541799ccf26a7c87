/*
 * Turns a TRollbackSegment into SQL lines and the dictionary's byte counts into number and unit,
 * without database access. CREATE writes what is filled in, while ALTER compares the current state
 * with the loaded one and writes the differences. The caller is expected to ask first whether a
 * rebuild is needed, since ALTER leaves out changes such as another tablespace. In the scripts,
 * kSlash follows each statement.
 */
#include "securityeditors/rollback/rollbackddl.h"

#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"
#include "tableeditors/storage/segmentddl.h"

namespace {

// The word brings its own blanks: " NEXT " with 65536 and unit -1 gives " NEXT 65536", as a
// missing unit adds no suffix.
QString sizePart(const char* word, const QString& value, int unit)
{
    return QString::fromLatin1(word) + value + SizeUnitLetter(unit);
}

QString segmentName(const QString& name)
{
    return QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteIdentifier(name);
}

} // namespace

void SplitRollbackSize(const QString& bytes, QString& value, int& unit)
{
    const QString text = bytes.trimmed();
    // Text that is not a number also converts to 0, so it is treated like an empty or zero count.
    if (text.isEmpty() || text.toLongLong() == 0) {
        value.clear();
        unit = -1;
        return;
    }
    SplitSizeBytes(text, value, unit);
}

QString RollbackStateStatement(const QString& name, const QString& state)
{
    return segmentName(name) + u' ' + state;
}

QStringList RollbackCreateScript(const QString& name, const TRollbackSegment& segment, const TRollbackClauses& clauses)
{
    QStringList lines { (segment.Public ? QStringLiteral("CREATE PUBLIC ROLLBACK SEGMENT ")
                                        : QStringLiteral("CREATE ROLLBACK SEGMENT "))
        + QuoteIdentifier(name) };
    // Without a name the clause is left out and the database picks the tablespace.
    if (clauses.Tablespace && !segment.Tablespace.isEmpty())
        lines << QStringLiteral("TABLESPACE ") + QuoteIdentifier(segment.Tablespace);
    if (clauses.Storage) {
        QString storage;
        if (!segment.Initial.isEmpty())
            storage += sizePart("INITIAL ", segment.Initial, segment.InitialUnit);
        if (!segment.Next.isEmpty())
            storage += sizePart(" NEXT ", segment.Next, segment.NextUnit);
        if (!segment.MinExtents.isEmpty())
            storage += QStringLiteral(" MINEXTENTS ") + segment.MinExtents;
        if (!segment.MaxExtents.isEmpty())
            storage += QStringLiteral(" MAXEXTENTS ") + segment.MaxExtents;
        // An empty or zero optimal size writes no clause, which leaves the segment without one.
        if (segment.Optimal.toDouble() > 0)
            storage += sizePart(" OPTIMAL ", segment.Optimal, segment.OptimalUnit);
        // With no storage value given, the clause is dropped altogether instead of being written
        // with empty brackets.
        if (!storage.isEmpty())
            lines << QStringLiteral("STORAGE(") + storage + u')';
    }
    lines << kSlash;
    // Oracle creates a rollback segment offline, so being online takes a second statement.
    if (segment.Online)
        lines << RollbackStateStatement(name, QStringLiteral("ONLINE")) << kSlash;
    return lines;
}

// When MAXEXTENTS goes from 10 to 20 and the segment from online to offline, the result is the
// ALTER line, STORAGE( MAXEXTENTS 20), a slash, the OFFLINE statement and another slash.
QStringList RollbackAlterScript(const QString& name, const TRollbackSegment& segment, const TRollbackSegment& loaded)
{
    QString storage;
    if ((segment.Initial != loaded.Initial || segment.InitialUnit != loaded.InitialUnit) && !segment.Initial.isEmpty())
        storage += sizePart("INITIAL ", segment.Initial, segment.InitialUnit);
    if ((segment.Next != loaded.Next || segment.NextUnit != loaded.NextUnit) && !segment.Next.isEmpty())
        storage += sizePart(" NEXT ", segment.Next, segment.NextUnit);
    if (segment.MinExtents != loaded.MinExtents && !segment.MinExtents.isEmpty())
        storage += QStringLiteral(" MINEXTENTS ") + segment.MinExtents;
    if (segment.MaxExtents != loaded.MaxExtents && !segment.MaxExtents.isEmpty())
        storage += QStringLiteral(" MAXEXTENTS ") + segment.MaxExtents;
    if (segment.Optimal != loaded.Optimal) {
        // An emptied optimal size must be written as NULL to take the stored one away; the other
        // emptied values write nothing.
        storage += segment.Optimal.isEmpty() ? QStringLiteral(" OPTIMAL NULL")
                                             : sizePart(" OPTIMAL ", segment.Optimal, segment.OptimalUnit);
    }
    QStringList lines;
    if (!storage.isEmpty())
        lines << segmentName(name) << QStringLiteral("STORAGE(") + storage + u')' << kSlash;
    if (segment.Online != loaded.Online)
        lines << RollbackStateStatement(name, segment.Online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"))
              << kSlash;
    return lines;
}

// The order matters: Oracle refuses to drop a rollback segment that is online.
QStringList RollbackDropScript(const QString& name)
{
    return { RollbackStateStatement(name, QStringLiteral("OFFLINE")), kSlash,
        QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteIdentifier(name), kSlash };
}

// NEXT, MAXEXTENTS, the optimal size and the state are not compared, because ALTER can change them
// in place.
bool RollbackNeedsRebuild(const TRollbackSegment& segment, const TRollbackSegment& loaded)
{
    return segment.Public != loaded.Public || segment.Tablespace != loaded.Tablespace
        || segment.Initial != loaded.Initial || segment.MinExtents != loaded.MinExtents;
}
