#include "schemaeditors/view/viewddl.h"

#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

#include <QRegularExpression>

namespace {

constexpr int kColumnLineWidth = 70;
const QString kIndent = QStringLiteral("    ");

QStringList columnListLines(const QStringList& columns)
{
    QStringList lines;
    QString line = kIndent + u'(';
    for (qsizetype i = 0; i < columns.size(); ++i) {
        line += QuoteIdentifier(columns[i]) + u',';
        if (line.size() > kColumnLineWidth && i + 1 < columns.size()) {
            lines.append(line);
            line = kIndent;
        }
    }
    line.chop(1);
    lines.append(line + u')');
    return lines;
}

QStringList tableComment(const QString& qualifiedName, const QString& comment)
{
    return { QStringLiteral("COMMENT ON TABLE ") + qualifiedName + QStringLiteral(" IS ") + QuoteLiteral(comment),
        kSlash };
}

QStringList columnComment(const QString& qualifiedName, const TViewColumnComment& column)
{
    return { QStringLiteral("COMMENT ON COLUMN ") + qualifiedName + u'.' + QuoteIdentifier(column.Column)
            + QStringLiteral(" IS ") + QuoteLiteral(column.Comment),
        kSlash };
}

} // namespace

QStringList ViewCreateScript(const TViewScript& view)
{
    const QString head = QStringLiteral("CREATE OR REPLACE ") + (view.Force ? QStringLiteral("FORCE ") : QString())
        + QStringLiteral("VIEW ") + view.QualifiedName;
    QStringList lines;
    if (view.ColumnList.isEmpty()) {
        lines << head + QStringLiteral(" AS");
    } else {
        lines << head << columnListLines(view.ColumnList) << QStringLiteral("AS");
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    lines << view.Text.split(lineBreak) << kSlash;
    if (!view.Comment.isEmpty())
        lines << tableComment(view.QualifiedName, view.Comment);
    for (const TViewColumnComment& column : view.ColumnComments) {
        if (!column.Column.isEmpty() && !column.Comment.isEmpty())
            lines << columnComment(view.QualifiedName, column);
    }
    return lines;
}

QStringList ViewCommentScript(
    const QString& qualifiedName, const QString* comment, const QList<TViewColumnComment>& changedColumns)
{
    QStringList lines;
    if (comment)
        lines << tableComment(qualifiedName, *comment);
    for (const TViewColumnComment& column : changedColumns)
        lines << columnComment(qualifiedName, column);
    return lines;
}

QStringList ViewDropScript(const QString& schema, const QString& name)
{
    return { QStringLiteral("DROP VIEW ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name), kSlash };
}

QStringList ViewTemplate(const QString& qualifiedName)
{
    return { QStringLiteral("CREATE VIEW ") + qualifiedName + QStringLiteral(" AS"), QStringLiteral("SELECT") };
}
