/*
 * Finds the stored program units a script creates and prepares their compilation errors for a
 * list. CreatedUnits cuts the lines into pieces at the "/" lines and passes each to createdUnit,
 * whose pattern reads type, schema and name from the head of the statement. Rows count from 0,
 * first within the piece, then within the whole text.
 */
#include "sqleditor/compiledunits.h"

#include <QRegularExpression>

#include <optional>

namespace {

// A name of a CREATE statement as the dictionary keeps it: quoted as written, unquoted in upper case.
QString storedName(const QString& written)
{
    if (written.startsWith(u'"'))
        return written.mid(1, written.size() - 2);
    return written.toUpper();
}

std::optional<TCreatedUnit> createdUnit(const QString& statement, const QString& defaultSchema)
{
    static const QString name = QStringLiteral(R"(("[^"]+"|[A-Za-z][\w$#]*))");
    // Blanks and comments before CREATE are skipped. The two-word types stand before PACKAGE and
    // TYPE because alternatives are tried in order; otherwise BODY would be read as the unit's
    // name.
    static const QRegularExpression head(
        QStringLiteral(
            R"(^(?:\s+|--[^\n]*(?:\n|$)|/\*.*?\*/)*(CREATE)\s+(?:OR\s+REPLACE\s+)?)"
            R"((?:(?:NON)?EDITIONABLE\s+)?(PROCEDURE|FUNCTION|PACKAGE\s+BODY|PACKAGE|TYPE\s+BODY|TYPE|TRIGGER))"
            R"(\s+)")
            + name + QStringLiteral(R"((?:\s*\.\s*)") + name + QStringLiteral(")?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = head.match(statement);
    if (!match.hasMatch())
        return std::nullopt;
    TCreatedUnit unit;
    // Group 4 is filled only after a point: in hr.emp_api group 3 is the schema, in a bare emp_api
    // it is the name.
    const bool qualified = match.capturedLength(4) > 0;
    unit.Schema = qualified ? storedName(match.captured(3)) : defaultSchema;
    unit.Name = storedName(match.captured(qualified ? 4 : 3));
    unit.Type = match.captured(2).toUpper().simplified();
    unit.FirstRow = int(statement.left(match.capturedStart(1)).count(u'\n'));
    return unit;
}

} // namespace

QList<TCreatedUnit> CreatedUnits(const QStringList& lines, const QString& defaultSchema)
{
    QList<TCreatedUnit> units;
    int first = 0;
    // Runs one row past the end, so that a last statement without a closing "/" is taken too.
    for (int row = 0; row <= lines.size(); ++row) {
        if (row < lines.size() && lines[row].trimmed() != u"/")
            continue;
        if (std::optional<TCreatedUnit> unit = createdUnit(lines.mid(first, row - first).join(u'\n'), defaultSchema)) {
            // For a piece that starts at row 3 with CREATE on its second line, FirstRow becomes 1
            // + 3 = 4.
            unit->FirstRow += first;
            units.append(*unit);
        }
        first = row + 1;
    }
    return units;
}

QString ErrorItemText(int line, int position, const QString& text)
{
    return QString::number(line) + u',' + QString::number(position) + u':' + text;
}

bool IsListedError(const QString& text)
{
    return text != QStringLiteral("PL/SQL: Statement ignored");
}
