#include "workbench/fsqlbatch.h"

#include "platform/db/paramscanner.h"
#include "platform/db/query.h"

using platform::db::CommandKind;

namespace {

// The text a statement is sent as, or nothing for a blank statement or one that needs the window.
std::optional<QString> PlainText(const TSqlStatement& statement, bool& blank)
{
    QStringList lines = statement.Lines;
    DeleteRemarkLines(lines);
    const QString text = lines.join(u'\n');
    blank = text.trimmed().isEmpty();
    if (blank)
        return std::nullopt;
    const CommandKind kind = platform::db::commandKind(text);
    if (kind == CommandKind::Select || kind == CommandKind::Execute || kind == CommandKind::StoredProc
        || kind == CommandKind::Other || kind == CommandKind::Unknown)
        return std::nullopt;
    QString sql = ExecutableText(text, kind);
    if (TakesBindValues(text) && !platform::db::scanParamNames(sql).isEmpty())
        return std::nullopt;
    return sql;
}

} // namespace

bool IsPlainStatement(const TSqlStatement& statement)
{
    bool blank = false;
    return PlainText(statement, blank).has_value();
}

void RunPlainStatements(platform::db::Query& query, const QList<TSqlStatement>& statements, TPlainRunProgress& progress,
    const std::function<bool()>& stopped)
{
    query.setParamCreation(false);
    for (; progress.Next < statements.size() && !stopped(); ++progress.Next) {
        bool blank = false;
        const std::optional<QString> sql = PlainText(statements[progress.Next], blank);
        if (blank)
            continue;
        if (!sql)
            return;
        query.setSql(*sql);
        ++progress.Run;
        query.execSql();
    }
}
