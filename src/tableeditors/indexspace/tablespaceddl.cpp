/*
 * Turns a tablespace definition into CREATE, ALTER and DROP statements, and converts between
 * database figures and the text cells of the editor. Numbers stay text throughout:
 * SizeValueOfBytes and DataFileCells produce it, CheckDataFiles tests the file rows, and the
 * script functions paste it into the statements, so the check has to pass before a script is
 * built. TablespaceNeedsRebuild tells whether a change needs a drop and a new CREATE; otherwise
 * TablespaceAlterScript compares the edited definition with the loaded one. The database version
 * and the context flags decide which clauses appear.
 */
#include "tableeditors/indexspace/tablespaceddl.h"
#include "tableeditors/editor/editortexts.h"

#include "shell/sqlquoting.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// DataFileCells writes this word into the maximum cell and IsUnlimitedCell recognizes it there, so
// both have to use the same text.
const QString kUnlimited = QStringLiteral("UNLIMITED");
// The blank indent of the file lines after the first.
const QString kFileIndent = QString(9, u' ');

// The number of a whole-number cell; 0 for an empty cell or UNLIMITED.
qint64 cellNumber(const QString& cell)
{
    return cell.trimmed().toLongLong();
}

QString fileKeyword(const TTablespaceDefinition& tablespace)
{
    return tablespace.Type == ttTemporary ? QStringLiteral("TEMPFILE") : QStringLiteral("DATAFILE");
}

QString createHead(const TTablespaceDefinition& tablespace)
{
    const QString name = QuoteIdentifier(tablespace.Name);
    switch (tablespace.Type) {
    case ttTemporary:
        return QStringLiteral("CREATE TEMPORARY TABLESPACE ") + name;
    case ttUndo:
        return QStringLiteral("CREATE UNDO TABLESPACE ") + name;
    // Any type other than temporary and undo is written as a plain tablespace.
    default:
        return QStringLiteral("CREATE TABLESPACE ") + name;
    }
}

// AUTOEXTEND of a file line in a CREATE; nothing when the file does not grow.
QString createAutoExtend(const TDataFileRow& file)
{
    const qint64 increment = cellNumber(file.Increment);
    const qint64 maximum = cellNumber(file.Maximum);
    // UNLIMITED reads as 0 through cellNumber, so it needs its own test; without it a file with no
    // increment and an unlimited maximum would be written as one that does not grow.
    if (increment <= 0 && maximum <= 0 && !IsUnlimitedCell(file.Maximum))
        return {};
    QString text = QStringLiteral("AUTOEXTEND ON ");
    if (increment > 0)
        text += QStringLiteral("NEXT ") + QString::number(increment) + QStringLiteral("M ");
    // An increment of 10 with a maximum of 500 gives "AUTOEXTEND ON NEXT 10M MAXSIZE 500M "; with
    // an empty maximum the file grows by 10M up to MAXSIZE UNLIMITED.
    text += maximum > 0 ? QStringLiteral("MAXSIZE ") + QString::number(maximum) + QStringLiteral("M ")
                        : QStringLiteral("MAXSIZE UNLIMITED");
    return text;
}

QStringList createFileLines(const TTablespaceDefinition& tablespace, const TTablespaceScriptContext& context)
{
    const QString keyword = fileKeyword(tablespace);
    QStringList lines;
    for (const TDataFileRow& file : tablespace.Files) {
        const QString size = file.Size.trimmed();
        // The keyword goes on the first line that is written, not on the first row, since empty
        // rows are skipped.
        QString line = lines.isEmpty() ? keyword + u' ' : kFileIndent;
        // With AccessPoint a file is given by its size alone and its name is ignored: sizes 100
        // and 50 without growth give "DATAFILE SIZE 100M ," and an indented "SIZE 50M ".
        if (context.AccessPoint) {
            if (size.isEmpty())
                continue;
            line = lines.isEmpty() ? keyword + QStringLiteral(" SIZE ") : kFileIndent + QStringLiteral("SIZE ");
            line += size + QStringLiteral("M ");
        } else {
            const QString name = file.Name.trimmed();
            if (name.isEmpty())
                continue;
            line += QuoteLiteral(name) + QStringLiteral(" SIZE ") + size + QStringLiteral("M ");
            // The lookup uses the trimmed name, so ReuseFiles has to hold trimmed names as well.
            if (context.ReuseFiles.contains(name))
                line += QStringLiteral("REUSE ");
        }
        lines.append(line + createAutoExtend(file));
    }
    // The commas are added last because only now is it known which line ends the list; a skipped
    // row at the end would otherwise leave a comma behind.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        lines[i] += u',';
    return lines;
}

QString extentManagementLine(const TTablespaceDefinition& tablespace)
{
    if (tablespace.ExtentManagement == emDictionary)
        return QStringLiteral("EXTENT MANAGEMENT DICTIONARY");
    if (tablespace.ExtentManagement != emLocal)
        return {};
    // An empty size means the database chooses the extent sizes; 1 with the unit MB gives "UNIFORM
    // SIZE 1M".
    return QStringLiteral("EXTENT MANAGEMENT LOCAL")
        + (tablespace.LocalSize.Number.trimmed().isEmpty()
                ? QStringLiteral(" AUTOALLOCATE")
                : QStringLiteral(" UNIFORM SIZE ") + SizeText(tablespace.LocalSize));
}

QString segmentManagementLine(const TTablespaceDefinition& tablespace)
{
    if (tablespace.SegmentManagement == smAuto)
        return QStringLiteral("SEGMENT SPACE MANAGEMENT AUTO");
    if (tablespace.SegmentManagement == smManual)
        return QStringLiteral("SEGMENT SPACE MANAGEMENT MANUAL");
    // Without a choice no clause is written and the database default applies.
    return {};
}

// The default storage pieces of the given edits, those that are not empty.
QStringList storagePieces(const TTablespaceDefinition& tablespace, const TTablespaceDefinition* loaded)
{
    // Without a loaded definition each filled value is written, as a CREATE needs; with one, only
    // filled values that differ from it. A value that was emptied gives no piece, so an ALTER
    // leaves that setting as it is.
    QStringList pieces;
    const auto size = [&](const char* word, const TSizeValue& value, const TSizeValue* old) {
        if (!value.Number.trimmed().isEmpty() && (!old || value != *old))
            pieces.append(QString::fromLatin1(word) + SizeText(value));
    };
    const auto number = [&](const char* word, const QString& value, const QString* old) {
        if (!value.trimmed().isEmpty() && (!old || value != *old))
            pieces.append(QString::fromLatin1(word) + value.trimmed());
    };
    size("INITIAL ", tablespace.Initial, loaded ? &loaded->Initial : nullptr);
    size("NEXT ", tablespace.Next, loaded ? &loaded->Next : nullptr);
    number("MINEXTENTS ", tablespace.MinExtents, loaded ? &loaded->MinExtents : nullptr);
    number("MAXEXTENTS ", tablespace.MaxExtents, loaded ? &loaded->MaxExtents : nullptr);
    number("PCTINCREASE ", tablespace.PctIncrease, loaded ? &loaded->PctIncrease : nullptr);
    return pieces;
}

void appendIf(QStringList& lines, const QString& line)
{
    if (!line.isEmpty())
        lines.append(line);
}

} // namespace

// Oracle takes one-letter size units, so 64 with KB becomes 64K. The one-letter unit B is dropped,
// as a bare number already means bytes.
QString SizeText(const TSizeValue& size)
{
    const QString unit = size.Unit.trimmed();
    return size.Number.trimmed() + (unit.size() == 2 ? unit.left(1) : QString());
}

TSizeValue SizeValueOfBytes(const QString& bytes, const QStringList& units)
{
    const QString text = bytes.trimmed();
    if (text.isEmpty())
        return {};
    const qint64 count = qint64(text.toDouble());
    const std::pair<const char*, qint64> sizes[] = { { "TB", qint64(1) << 40 }, { "GB", qint64(1) << 30 },
        { "MB", qint64(1) << 20 }, { "KB", qint64(1) << 10 } };
    // The units run from large to small and the first one that divides evenly wins, so no bytes
    // are lost: 1572864 is not a whole number of MB and becomes 1536 KB. Zero is divisible by
    // every unit and is kept out, so it stays a plain 0.
    for (const auto& [unit, size] : sizes) {
        if (units.contains(QLatin1String(unit)) && count % size == 0 && count != 0)
            return { QString::number(count / size), QString::fromLatin1(unit) };
    }
    return { QString::number(count), units.contains(QStringLiteral("B")) ? QStringLiteral("B") : QString() };
}

// Signs, decimals and unit letters are refused. The limit of 12 digits keeps an accepted value
// well inside the range of the 64-bit conversion in cellNumber.
bool IsWholeNumberCell(const QString& cell)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    return digits.match(cell.trimmed()).hasMatch();
}

bool IsUnlimitedCell(const QString& cell)
{
    return cell.trimmed().compare(kUnlimited, Qt::CaseInsensitive) == 0;
}

// Reports the first fault in row order, with its column: 0 is the name, 1 the size, 2 the
// increment and 3 the maximum. A completely empty row passes on an ordinary connection, which
// allows for the blank row that takes a new file.
std::optional<TDataFileCheck> CheckDataFiles(const QList<TDataFileRow>& rows, bool accessPoint)
{
    for (int row = 0; row < rows.size(); ++row) {
        const TDataFileRow& file = rows[row];
        const bool named = !file.Name.trimmed().isEmpty();
        const bool sized = !file.Size.trimmed().isEmpty();
        if (!accessPoint && !named
            && (sized || !file.Increment.trimmed().isEmpty() || !file.Maximum.trimmed().isEmpty()))
            return TDataFileCheck { TDataFileFault::NameMissing, row, 0 };
        // With AccessPoint only the first row must have a size, because createFileLines skips
        // later rows without one; otherwise each named file needs it.
        if (!sized && (accessPoint ? row == 0 : named))
            return TDataFileCheck { TDataFileFault::SizeMissing, row, 1 };
        const QString* cells[] = { &file.Size, &file.Increment, &file.Maximum };
        for (int col = 1; col <= 3; ++col) {
            const QString& cell = *cells[col - 1];
            // UNLIMITED is accepted in the maximum column alone.
            if (!cell.trimmed().isEmpty() && !IsWholeNumberCell(cell) && !(col == 3 && IsUnlimitedCell(cell)))
                return TDataFileCheck { TDataFileFault::NotWholeNumber, row, col };
        }
    }
    // Empty rows raise no fault of their own, so a grid made up of nothing else is caught here.
    const bool anyNamed = std::any_of(
        rows.cbegin(), rows.cend(), [](const TDataFileRow& file) { return !file.Name.trimmed().isEmpty(); });
    if (rows.isEmpty() || (!accessPoint && !anyNamed))
        return TDataFileCheck { TDataFileFault::NoFile };
    return std::nullopt;
}

QStringList TablespaceCreateScript(const TTablespaceDefinition& tablespace, const TTablespaceScriptContext& context)
{
    QStringList lines { createHead(tablespace) };
    lines += createFileLines(tablespace, context);
    const int version = context.DBVer;
    if (tablespace.Type == ttTemporary) {
        // Temporary tablespaces get their extent size without the EXTENT MANAGEMENT words that the
        // other types use.
        if (version > 80099 && !tablespace.LocalSize.Number.trimmed().isEmpty())
            lines.append(QStringLiteral("UNIFORM SIZE ") + SizeText(tablespace.LocalSize));
    } else if (tablespace.Type == ttUndo) {
        if (version > 80099)
            appendIf(lines, extentManagementLine(tablespace));
        if (version > 89999 && !context.AccessPoint)
            appendIf(lines, segmentManagementLine(tablespace));
    } else {
        // DEFAULT STORAGE and MINIMUM EXTENT apply to dictionary-managed extents; Oracle rejects
        // them for a locally managed tablespace. A script that is not interactive also needs the
        // storage option.
        if ((context.Interactive || context.StorageOption) && tablespace.ExtentManagement == emDictionary) {
            const QStringList pieces = storagePieces(tablespace, nullptr);
            if (!pieces.isEmpty())
                lines.append(QStringLiteral("DEFAULT STORAGE(") + pieces.join(u' ') + u')');
            if (version > 79999 && !tablespace.Minimum.Number.trimmed().isEmpty())
                lines.append(QStringLiteral("MINIMUM EXTENT ") + SizeText(tablespace.Minimum));
        }
        if (version > 79999 && (context.Interactive || context.CacheLogOption))
            lines.append(tablespace.Logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
        lines.append(tablespace.Online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
        if (version > 89999 && !tablespace.BlockSize.Number.trimmed().isEmpty())
            lines.append(QStringLiteral("BLOCKSIZE ") + SizeText(tablespace.BlockSize));
        if (version > 80099) {
            appendIf(lines, extentManagementLine(tablespace));
            appendIf(lines, segmentManagementLine(tablespace));
        }
        lines += context.InMemoryClauses;
    }
    lines.append(kSlash);
    return lines;
}

// Compares the properties that no statement of TablespaceAlterScript can change. A property added
// to the definition has to be handled in one of the two functions, or its change produces no
// statement.
bool TablespaceNeedsRebuild(const TTablespaceDefinition& tablespace, const TTablespaceDefinition& loaded)
{
    return tablespace.Type != loaded.Type || tablespace.BlockSize != loaded.BlockSize
        || tablespace.ExtentManagement != loaded.ExtentManagement || tablespace.LocalSize != loaded.LocalSize
        || tablespace.SegmentManagement != loaded.SegmentManagement;
}

// The order of the statements matters: a tablespace going online does so before its read-only
// state and existing files are changed, and one going offline does so at the very end, so that the
// other changes meet it while it is still online.
QStringList TablespaceAlterScript(const TTablespaceDefinition& tablespace, const TTablespaceDefinition& loaded,
    const TTablespaceScriptContext& context)
{
    const QString name = QuoteIdentifier(tablespace.Name);
    const QString prefix = QStringLiteral("ALTER TABLESPACE ") + name;
    const QString keyword = fileKeyword(tablespace);
    QStringList lines;
    const auto add = [&](const QString& statement) { lines << statement << kSlash; };
    // Unlike createAutoExtend this writes only the parts that changed: raising the increment from
    // 10 to 20 gives "AUTOEXTEND ON NEXT 20M" and does not mention the maximum. A maximum that
    // reads as 0 is written as UNLIMITED.
    const auto autoExtendOn
        = [](const QString& increment, const QString& maximum, bool withIncrement, bool withMaximum) {
              QString text = QStringLiteral("AUTOEXTEND ON ");
              if (withIncrement && cellNumber(increment) != 0)
                  text += QStringLiteral("NEXT ") + increment.trimmed() + u'M';
              if (withMaximum) {
                  text += cellNumber(maximum) != 0 ? QStringLiteral(" MAXSIZE ") + maximum.trimmed() + u'M'
                                                   : QStringLiteral(" MAXSIZE UNLIMITED");
              }
              return text;
          };

    // Rows up to the loaded grid's last one are the tablespace's files; on an ordinary connection that last row is
    // the empty row for a new file.
    const qsizetype existing
        = context.AccessPoint ? loaded.Files.size() : std::max<qsizetype>(0, loaded.Files.size() - 1);
    if (!context.AccessPoint) {
        // With two files loaded the grid had three rows, so existing is 2 and new files are read
        // from index 2 on. The blank row that follows them has no name and is skipped.
        for (qsizetype row = existing; row < tablespace.Files.size(); ++row) {
            const TDataFileRow& file = tablespace.Files[row];
            if (file.Name.trimmed().isEmpty())
                continue;
            QString statement = prefix + QStringLiteral(" ADD ") + keyword + u' ' + QuoteLiteral(file.Name.trimmed())
                + QStringLiteral(" SIZE ") + file.Size.trimmed() + QStringLiteral("M ");
            if (cellNumber(file.Increment) != 0 || cellNumber(file.Maximum) != 0 || IsUnlimitedCell(file.Maximum))
                statement += autoExtendOn(file.Increment, file.Maximum, true, true);
            add(statement);
        }
    }
    if (context.DBVer > 79999 && tablespace.Logging != loaded.Logging)
        add(prefix + (tablespace.Logging ? QStringLiteral(" LOGGING") : QStringLiteral(" NOLOGGING")));
    // Passing the loaded definition limits the clause to changed values, so the statement is left
    // out when none changed.
    if (const QStringList pieces = storagePieces(tablespace, &loaded); !pieces.isEmpty())
        add(prefix + QStringLiteral(" DEFAULT STORAGE(") + pieces.join(u' ') + u')');
    if (context.DBVer > 79999 && tablespace.Minimum != loaded.Minimum && !tablespace.Minimum.Number.trimmed().isEmpty())
        add(prefix + QStringLiteral(" MINIMUM EXTENT ") + SizeText(tablespace.Minimum));
    // Both flags are false when the state did not change; they are kept apart because the two
    // statements stand at different places in the script.
    const bool goesOnline = tablespace.Online != loaded.Online && tablespace.Online;
    const bool goesOffline = tablespace.Online != loaded.Online && !tablespace.Online;
    if (goesOnline)
        add(prefix + QStringLiteral(" ONLINE"));
    if (tablespace.ReadOnly != loaded.ReadOnly)
        add(prefix + (tablespace.ReadOnly ? QStringLiteral(" READ ONLY") : QStringLiteral(" READ WRITE")));
    // Edited and loaded rows are paired by index, not by name, so the loaded rows have to keep
    // their places in the grid. The second bound covers an edited list that is shorter than the
    // loaded one.
    for (qsizetype row = 0; row < existing && row < tablespace.Files.size(); ++row) {
        const TDataFileRow& file = tablespace.Files[row];
        const TDataFileRow& old = loaded.Files[row];
        if (file.Name.trimmed().isEmpty())
            continue;
        // With AccessPoint the file clauses are applied to the tablespace itself; otherwise each
        // file is addressed by its name.
        const QString filePrefix = context.AccessPoint
            ? prefix + u' '
            : QStringLiteral("ALTER DATABASE ") + keyword + u' ' + QuoteLiteral(file.Name.trimmed()) + u' ';
        if (file.Size != old.Size)
            add(filePrefix + QStringLiteral("RESIZE ") + file.Size.trimmed() + u'M');
        const bool incrementChanged = file.Increment != old.Increment;
        const bool maximumChanged = file.Maximum != old.Maximum;
        if (!incrementChanged && !maximumChanged)
            continue;
        // Growth is switched off only when neither cell asks for it: an increment changed from 10
        // to 0 beside an empty maximum gives AUTOEXTEND OFF, while a remaining maximum of 500
        // keeps it on.
        if (cellNumber(file.Increment) == 0 && cellNumber(file.Maximum) == 0 && !IsUnlimitedCell(file.Maximum))
            add(filePrefix + QStringLiteral("AUTOEXTEND OFF"));
        else
            add(filePrefix + autoExtendOn(file.Increment, file.Maximum, incrementChanged, maximumChanged));
    }
    if (tablespace.Type == ttPermanent)
        lines += context.InMemoryStatements;
    if (goesOffline)
        add(prefix + QStringLiteral(" OFFLINE"));
    return lines;
}

// Leaves out INCLUDING CONTENTS on purpose of the rebuild: Oracle then refuses to drop a
// tablespace that still holds objects, instead of deleting them.
QStringList TablespaceRebuildDropScript(const QString& name)
{
    return { TablespaceDropStatement(name, false), kSlash };
}

// Returns the bare statement without kSlash, which a caller building a script has to add.
QString TablespaceDropStatement(const QString& name, bool cascadeConstraints)
{
    return QStringLiteral("DROP TABLESPACE ") + QuoteIdentifier(name)
        + (cascadeConstraints ? QStringLiteral(" INCLUDING CONTENTS CASCADE CONSTRAINTS") : QString());
}

// The first four cells follow the column order CheckDataFiles relies on: name, size, increment,
// maximum. Sizes come in as KB and are shown as whole MB.
QStringList DataFileCells(const QString& name, double freeKB, double sizeKB, const QString& status, double incrementKB,
    double maximumKB, bool autoExtensible, double blockSizeKB)
{
    const auto mb = [](double kb) { return QString::number(qint64(std::nearbyint(kb / 1024))); };
    // Cut off rather than rounded, so the cell does not show more than the real limit: 33554416 KB
    // gives 32767.
    QString maximum = QString::number(qint64(std::trunc(maximumKB / 1024)));
    // A maximum within four blocks of 4194304 blocks counts as unlimited. With 8 KB blocks the
    // threshold is 33554432 - 32 = 33554400 KB, so 33554416 KB shows as UNLIMITED. An unknown
    // block size of 0 keeps the number.
    if (blockSizeKB > 0 && maximumKB >= 4 * blockSizeKB * 1048576 - 4 * blockSizeKB)
        maximum = kUnlimited;
    // The used share is in thousandths: 1000 KB with 250 KB free gives 750. A size of 0 would
    // divide by zero and shows 0 instead.
    const QString used
        = sizeKB > 0 ? QString::number(qint64(std::nearbyint((sizeKB - freeKB) / sizeKB * 1000))) : QStringLiteral("0");
    return { name, mb(sizeKB), autoExtensible ? mb(incrementKB) : QStringLiteral("0"), maximum, mb(sizeKB - freeKB),
        used, mb(freeKB), status };
}
