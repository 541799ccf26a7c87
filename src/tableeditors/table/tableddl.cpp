/*
 * Turns a table definition into the SQL that creates, alters or drops it. TableNeedsRebuild
 * compares the edited definition with the loaded one and tells whether an ALTER is enough;
 * TableCreateScript and TableAlterScript then write the matching text. A column's LoadPosition
 * ties it to its loaded counterpart, so both scripts and the check depend on that number staying
 * untouched while the user edits. The builders copy defaults into the SQL as they stand, so
 * automatic quoting has to be applied to the columns beforehand. Scripts are lists of lines in
 * which a slash line ends each statement.
 */
#include "tableeditors/table/tableddl.h"
#include "shell/serverfeatures.h"
#include "tableeditors/editor/editortexts.h"

#include "shell/sqlquoting.h"
#include "shell/texts.h"

#include <QRegularExpression>

namespace {

constexpr int kNameWidth = 31;
constexpr int kVirtualColumnVersion = 110000;
constexpr int kRenameColumnVersion = 90002;
constexpr int kOnNullVersion = 120000;
// Compared with DBVerEx, which has a finer scale than DBVer; the other version limits here belong
// to DBVer and must not be mixed with this one.
constexpr int kCompressVersion = 9020003;

// A quoted column name followed by blanks up to the name column's width; a name that fills it gets one blank, so
// that the type never runs into it.
QString paddedName(const QString& name, bool displayColumns)
{
    // The width is measured after quoting, since quotes take up room in the column too. With
    // displayColumns it counts bytes, otherwise UTF-16 units, so the two modes differ only for
    // names outside ASCII.
    const QString quoted = QuoteIdentifier(name);
    const int width = displayColumns ? TextByteLength(quoted) : int(quoted.size());
    // A quoted name of width 10 gets 21 blanks; one of width 31 or more would get none or a
    // negative count, so the lower bound of 1 keeps the separator.
    return quoted + QString(std::max(1, kNameWidth - width), u' ');
}

QString qualifiedTable(const TTableDefinition& table)
{
    return QuoteIdentifier(table.Schema) + u'.' + QuoteIdentifier(table.Name);
}

bool virtualWritten(const TTableDdlOptions& options, const TTableColumn& column)
{
    // Below the version limit the type VIRTUAL gets no special form and is written like any other
    // type name.
    return options.DBVer >= kVirtualColumnVersion && IsVirtualColumnType(column.Type);
}

// The type, its length and its default as a column definition writes them.
QString typeAndDefault(const TTableColumn& column)
{
    // Type NUMBER, length 10 and default 0 give "NUMBER(10) DEFAULT 0". An empty length or default
    // leaves out its whole part, parentheses or keyword included.
    QString text = column.Type;
    if (!column.Length.isEmpty())
        text += u'(' + column.Length + u')';
    if (!column.Default.isEmpty())
        text += QStringLiteral(" DEFAULT ") + column.Default;
    return text;
}

const TTableColumn* loadedColumn(const TTableDefinition& loaded, const TTableColumn& column)
{
    // Positions count from 1, and 0 marks a column added since the load, so null means "new
    // column" to the callers. The pointer refers into the loaded list and is valid only as long as
    // that list is unchanged.
    if (column.LoadPosition < 1 || column.LoadPosition > loaded.Columns.size())
        return nullptr;
    return &loaded.Columns[column.LoadPosition - 1];
}

QString columnComment(const TTableDefinition& table, const TTableDdlOptions& options, const TTableColumn& column)
{
    return QStringLiteral("COMMENT ON COLUMN ") + options.TablePrefix + QuoteIdentifier(table.Name) + u'.'
        + QuoteIdentifier(column.Name) + QStringLiteral(" IS ") + QuoteLiteral(column.Comment);
}

QString tableComment(const TTableDefinition& table, const TTableDdlOptions& options)
{
    return QStringLiteral("COMMENT ON TABLE ") + options.TablePrefix + QuoteIdentifier(table.Name)
        + QStringLiteral(" IS ") + QuoteLiteral(table.Comment);
}

// The grid's columns without the empty rows at its end.
QList<TTableColumn> columnRows(const TTableDefinition& table)
{
    QList<TTableColumn> columns = table.Columns;
    // Only rows equal to a default-constructed column are cut, and only at the end. An empty row
    // between filled ones stays and is seen by the rebuild check as an inserted column.
    while (!columns.isEmpty() && columns.last() == TTableColumn())
        columns.removeLast();
    return columns;
}

bool isKeyKind(const QString& kind)
{
    return kind == QLatin1String("PRIMARY KEY") || kind == QLatin1String("UNIQUE");
}

// The element lines of one constraint, the last one ending with ",".
QStringList constraintLines(const TTableDefinition& table, const TTableDdlOptions& options, const TTableEntry& entry)
{
    const QString head
        = QStringLiteral("    CONSTRAINT ") + QuoteIdentifier(entry.Name) + u' ' + entry.Type + u' ' + entry.Parameter;
    const QString disable = entry.Status == QLatin1String("DISABLED") ? QStringLiteral(" DISABLE") : QString();
    if (!isKeyKind(entry.Type) || !(options.ShowStorageSource || options.ScriptMode))
        return { head + disable + u',' };
    // An index-organized table keeps its rows in the primary key's index, so there is no separate
    // index to describe, and Oracle does not let that key be disabled.
    if (entry.Type == QLatin1String("PRIMARY KEY") && table.Storage.IndexOrganized)
        return { head + u',' };
    const QStringList storage = options.KeyStorage.value(entry.Name);
    if (storage.isEmpty())
        return { head + disable + u',' };
    // The DISABLE text is not added here because the storage lines already end with the key's
    // state. The comma goes on the last of them, as TableCreateScript expects each element to end
    // with one.
    QStringList lines { head + QStringLiteral(" USING INDEX") };
    lines += storage;
    lines.last() += u',';
    return lines;
}

QStringList lobLines(const TLobStorage& lob)
{
    // Column, segment and tablespace names are written as given, without quoting, so they must
    // arrive in the form the SQL needs.
    QStringList lines { QStringLiteral("LOB (") + lob.Column + QStringLiteral(") STORE AS ") + lob.Segment,
        QStringLiteral("("), QStringLiteral("    TABLESPACE ") + lob.Tablespace,
        lob.InRow ? QStringLiteral("    ENABLE STORAGE IN ROW") : QStringLiteral("    DISABLE STORAGE IN ROW") };
    if (!lob.Chunk.isEmpty())
        lines.append(QStringLiteral("    CHUNK ") + lob.Chunk);
    if (!lob.PctVersion.isEmpty())
        lines.append(QStringLiteral("    PCTVERSION ") + lob.PctVersion);
    if (lob.Cache == QLatin1String("YES"))
        lines.append(QStringLiteral("    CACHE"));
    else if (lob.Cache == QLatin1String("CACHEREADS"))
        lines.append(QStringLiteral("    CACHE READS"));
    else
        lines.append(QStringLiteral("    NOCACHE"));
    lines.append(lob.Logging ? QStringLiteral("    LOGGING") : QStringLiteral("    NOLOGGING"));
    QString storage;
    // Adds a storage setting only when it has a value. Initial 64 and Next 1024 alone give
    // "STORAGE( INITIAL 64K NEXT 1024K )"; with no value at all the STORAGE line is left out.
    const auto add = [&storage](const QString& value, const QString& text) {
        if (!value.isEmpty())
            storage += text;
    };
    add(lob.Initial, QStringLiteral("INITIAL ") + lob.Initial + QStringLiteral("K "));
    add(lob.Next, QStringLiteral("NEXT ") + lob.Next + QStringLiteral("K "));
    add(lob.MinExtents, QStringLiteral("MINEXTENTS ") + lob.MinExtents + u' ');
    add(lob.MaxExtents, QStringLiteral("MAXEXTENTS ") + lob.MaxExtents + u' ');
    add(lob.PctIncrease, QStringLiteral("PCTINCREASE ") + lob.PctIncrease + u' ');
    add(lob.FreeLists, QStringLiteral("FREELISTS ") + lob.FreeLists + u' ');
    add(lob.FreeListGroups, QStringLiteral("FREELIST GROUPS ") + lob.FreeListGroups + u' ');
    add(lob.BufferPool, QStringLiteral("BUFFER_POOL ") + lob.BufferPool + u' ');
    if (!storage.isEmpty())
        lines.append(QStringLiteral("    STORAGE( ") + storage + u')');
    lines << QStringLiteral("    INDEX ") + lob.IndexName << QStringLiteral(")");
    return lines;
}

bool isLobType(const QString& type)
{
    static const QStringList lobs { QStringLiteral("NCLOB"), QStringLiteral("CLOB"), QStringLiteral("BLOB"),
        QStringLiteral("BFILE") };
    return lobs.contains(type.toUpper());
}

// The MODIFY clause of a loaded column whose type, length, NOT NULL or default changed; empty when none did.
QString modifyClause(const TTableDdlOptions& options, const TTableColumn& column, const TTableColumn& loaded)
{
    const bool typeChanged = column.Type != loaded.Type;
    const bool lengthChanged = column.Length != loaded.Length;
    const bool notNullChanged = column.NotNull != loaded.NotNull;
    const bool defaultChanged = column.Default != loaded.Default;
    if (!typeChanged && !lengthChanged && !notNullChanged && !defaultChanged)
        return {};
    // The loaded name is used because the ALTER script renames columns only after the MODIFY
    // clauses have run.
    QString clause = QStringLiteral("MODIFY(") + paddedName(loaded.Name, false);
    if (virtualWritten(options, column)) {
        clause += QStringLiteral("AS (") + column.Default + u')';
    } else {
        // Oracle refuses a MODIFY that states the type of a LOB column, so the type is left out
        // when NOT NULL or the default changes.
        if (!((notNullChanged || defaultChanged) && isLobType(column.Type)))
            clause += column.Type;
        if (!column.Length.isEmpty())
            clause += u'(' + column.Length + u')';
        // An ON NULL default is written again when the length changes, even though its own text
        // did not.
        const bool restateOnNull = options.DBVer >= kOnNullVersion && lengthChanged
            && HasOnNullKeyword(column.Default, QStringLiteral("ON"))
            && HasOnNullKeyword(column.Default, QStringLiteral("NULL"));
        // Oracle cannot remove a default once set, so a cleared one becomes DEFAULT NULL.
        if (defaultChanged || restateOnNull)
            clause += column.Default.isEmpty() ? QStringLiteral(" DEFAULT NULL")
                                               : QStringLiteral(" DEFAULT ") + column.Default;
    }
    // Written only on a change, since Oracle reports an error when a column is set to the
    // nullability it already has.
    if (notNullChanged)
        clause += column.NotNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
    return clause + u')';
}

QString addClause(const TTableDdlOptions& options, const TTableColumn& column)
{
    QString clause = QStringLiteral("ADD(") + paddedName(column.Name, false);
    clause += virtualWritten(options, column) ? QStringLiteral("AS (") + column.Default + u')' : typeAndDefault(column);
    if (column.NotNull)
        clause += QStringLiteral(" NOT NULL");
    return clause + u')';
}

} // namespace

bool IsVirtualColumnType(const QString& type)
{
    return type == QLatin1String("VIRTUAL");
}

bool HasOnNullKeyword(const QString& text, const QString& word)
{
    static const QRegularExpression on(QStringLiteral("ON[ \\x{3000}\\t]"));
    static const QRegularExpression null(QStringLiteral("[ \\x{3000}\\t]NULL"));
    const QString upper = text.trimmed().toUpper();
    if (word == QLatin1String("ON"))
        return upper.contains(on);
    if (word == QLatin1String("NULL")) {
        // The search starts at index 2, just behind a leading ON. In "on null 5", upper-cased to
        // "ON NULL 5", the blank before NULL stands exactly there and matches.
        const QRegularExpressionMatch match = null.match(upper, 2);
        return match.hasMatch();
    }
    return false;
}

bool TableNeedsRebuild(
    const TTableDefinition& table, const TTableDefinition& loaded, const TTableDdlOptions& options, bool isNew)
{
    if (isNew || options.ScriptMode || options.SourcePageActive || options.StorageForcesRebuild)
        return true;
    const QList<TTableColumn> columns = columnRows(table);
    // Counts the loaded columns met so far; each must carry the next position in turn. With A, B,
    // C loaded, deleting B leaves positions 1 and 3, and C fails as the second one met.
    int existing = 0;
    for (int row = 0; row < columns.size(); ++row) {
        const TTableColumn& column = columns[row];
        if (column.LoadPosition == 0) {
            // Only the very last row may be new. Two new columns at the end also lead to a
            // rebuild, as the first of them is not last.
            if (row < columns.size() - 1)
                return true;
            continue;
        }
        ++existing;
        if (column.LoadPosition != existing)
            return true;
        const TTableColumn* stored = loadedColumn(loaded, column);
        if (options.DBVer < kRenameColumnVersion && stored && stored->Name != column.Name)
            return true;
    }
    // Catches loaded columns deleted from the end, which leave no gap in the positions: deleting C
    // from A, B, C passes the loop with 2 met out of 3.
    return existing < loaded.Columns.size();
}

QStringList TableCreateScript(const TTableDefinition& table, const TTableDdlOptions& options)
{
    QString head
        = table.Storage.Temporary ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") : QStringLiteral("CREATE TABLE ");
    head += options.TablePrefix + QuoteIdentifier(table.Name);
    const bool objectTable = !table.TypeName.isEmpty();
    if (objectTable)
        head += QStringLiteral(" OF ") + options.TypePrefix + QuoteIdentifier(table.TypeName);
    QStringList lines { head };

    QStringList elements;
    for (const TTableColumn& column : table.Columns) {
        if (column.Name.isEmpty())
            continue;
        QString line = QStringLiteral("    ") + paddedName(column.Name, true);
        if (objectTable) {
            // An object table takes its columns from its type, so a column is listed only when it
            // adds a default or NOT NULL, and then without its type.
            if (!column.NotNull && column.Default.isEmpty())
                continue;
            if (!column.Default.isEmpty())
                line += QStringLiteral("DEFAULT ") + column.Default;
        } else if (virtualWritten(options, column)) {
            line += QStringLiteral("AS (") + column.Default + QStringLiteral(") VIRTUAL");
        } else {
            line += typeAndDefault(column);
        }
        if (column.NotNull)
            line += QStringLiteral(" NOT NULL");
        elements.append(line + u',');
    }
    for (const TTableEntry& entry : table.Constraints) {
        // Copy mode stops at the first constraint that is not the primary key, so the primary key
        // has to stand first in the list to be kept.
        if (options.CopyMode && (!options.CopyIndex || entry.Type != QLatin1String("PRIMARY KEY")))
            break;
        elements += constraintLines(table, options, entry);
    }
    // An object table without elements gets no parentheses at all, because Oracle rejects an empty
    // pair. Each element was given a comma, and the last one loses it here.
    if (!elements.isEmpty() || !objectTable) {
        if (!elements.isEmpty())
            elements.last().chop(1);
        lines << QStringLiteral("(") << elements << QStringLiteral(")");
    }
    if (options.DBVer >= kRelease8 && (options.ScriptMode || options.SourcePageActive)) {
        for (const TLobStorage& lob : options.Lobs)
            lines += lobLines(lob);
        for (const TNestedTableStorage& nested : options.Nested)
            lines.append(QStringLiteral("NESTED TABLE ") + nested.ParentColumn + QStringLiteral(" STORE AS ")
                + nested.TableName);
    }
    lines += options.InMemoryClauses;
    lines += options.StorageCreateClauses;
    // Ends the CREATE statement. The comments follow as statements of their own, since CREATE
    // TABLE has no clause for them.
    lines.append(kSlash);
    if (!table.Comment.isEmpty())
        lines << tableComment(table, options) << kSlash;
    for (const TTableColumn& column : table.Columns) {
        if (!column.Name.isEmpty() && !column.Comment.isEmpty())
            lines << columnComment(table, options, column) << kSlash;
    }
    return lines;
}

QStringList TableAlterScript(
    const TTableDefinition& table, const TTableDefinition& loaded, const TTableDdlOptions& options)
{
    QStringList clauses;
    for (const TTableColumn& column : table.Columns) {
        if (column.Name.isEmpty())
            continue;
        const TTableColumn* stored = loadedColumn(loaded, column);
        // Without a loaded counterpart the column is added; otherwise only its differences are
        // written, and an unchanged column gives no clause.
        if (!stored) {
            clauses.append(addClause(options, column));
            continue;
        }
        const QString modify = modifyClause(options, column, *stored);
        if (!modify.isEmpty())
            clauses.append(modify);
    }
    clauses += options.StorageAlterClauses;

    QStringList lines;
    const QString alterTable = QStringLiteral("ALTER TABLE ") + qualifiedTable(table);
    if (!clauses.isEmpty()) {
        // A change of compression surrounds the other clauses: uncompressing comes before them and
        // compressing after, so they run on an uncompressed table in both cases.
        const bool compressChanged
            = options.DBVerEx >= kCompressVersion && table.Storage.Compress != loaded.Storage.Compress;
        if (compressChanged && !table.Storage.Compress)
            lines << alterTable << QStringLiteral("MOVE NOCOMPRESS") << kSlash;
        lines << alterTable << clauses << kSlash;
        if (compressChanged && table.Storage.Compress)
            lines << alterTable << QStringLiteral("MOVE COMPRESS") << kSlash;
    }
    lines += options.StoragePartitionStatements;
    // Renames follow the ALTER because its clauses use the loaded names, and precede the column
    // comments because those use the new ones.
    if (options.DBVer >= kRenameColumnVersion) {
        for (const TTableColumn& column : table.Columns) {
            const TTableColumn* stored = loadedColumn(loaded, column);
            if (!column.Name.isEmpty() && stored && stored->Name != column.Name)
                lines << alterTable + QStringLiteral(" RENAME COLUMN ") + QuoteIdentifier(stored->Name)
                        + QStringLiteral(" TO ") + QuoteIdentifier(column.Name)
                      << kSlash;
        }
    }
    if (table.Comment != loaded.Comment)
        lines << tableComment(table, options) << kSlash;
    for (const TTableColumn& column : table.Columns) {
        if (column.Name.isEmpty())
            continue;
        const TTableColumn* stored = loadedColumn(loaded, column);
        // A new column needs a statement only if it has a comment. A loaded one needs it on any
        // difference, including a comment that was emptied, or the old text would stay in the
        // database.
        if (stored ? stored->Comment != column.Comment : !column.Comment.isEmpty())
            lines << columnComment(table, options, column) << kSlash;
    }
    lines += options.InMemoryStatements;
    return lines;
}

QStringList TableDropScript(const QString& schema, const QString& name, bool cascadeConstraints, bool purge)
{
    return { QStringLiteral("DROP TABLE ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name)
            + (cascadeConstraints ? QStringLiteral(" CASCADE CONSTRAINTS") : QString())
            + (purge ? QStringLiteral(" PURGE") : QString()),
        kSlash };
}

QString AutoQuotedDefault(const QString& text, int dbVer)
{
    if (text.isEmpty() || text.startsWith(u'\''))
        return text;
    bool number = false;
    // The conversion uses the C locale whatever the user's settings: "1.5" and "1e3" count as
    // numbers, while "1,5" does not and goes on to the later tests.
    text.trimmed().toDouble(&number);
    if (number)
        return text;
    if (dbVer >= kOnNullVersion && HasOnNullKeyword(text, QStringLiteral("ON"))
        && HasOnNullKeyword(text, QStringLiteral("NULL")))
        return text;
    // SQL the database evaluates: functions and pseudo-columns, sequence calls and NULL.
    static const QRegularExpression expression(
        QStringLiteral(
            "^\\s*(SYSDATE|SYSTIMESTAMP|CURRENT_DATE|CURRENT_TIMESTAMP|LOCALTIMESTAMP|USER|UID|NULL|SESSIONTIMEZONE|"
            "DBTIMEZONE)\\s*$|\\(|\\.\\s*(NEXTVAL|CURRVAL)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // An opening parenthesis anywhere marks the text as an expression. So "sysdate", "NVL(A, 0)"
    // and "SEQ.NEXTVAL" are kept, while ACTIVE matches nothing and becomes 'ACTIVE'.
    if (text.contains(expression))
        return text;
    return QuoteLiteral(text);
}

void AutoQuoteChangedDefaults(QList<TTableColumn>& columns, const QList<TTableColumn>& loaded, int dbVer)
{
    for (TTableColumn& column : columns) {
        const bool known = column.LoadPosition >= 1 && column.LoadPosition <= loaded.size();
        // An unchanged default came from the database and is already valid SQL; quoting it could
        // turn an expression into plain text. A new column has nothing to compare with, so its
        // default goes through the quoting.
        if (known && loaded[column.LoadPosition - 1].Default == column.Default)
            continue;
        column.Default = AutoQuotedDefault(column.Default, dbVer);
    }
}
