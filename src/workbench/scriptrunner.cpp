#include "workbench/scriptrunner.h"

#include "platform/db/dberror.h"
#include "platform/db/dbmessages.h"
#include "platform/db/query.h"
#include "shell/files.h"
#include "workbench/fsqlstatement.h"

#include <QRegularExpression>

namespace {

namespace scriptrunnermsg {
const QString Header = QStringLiteral("スクリプト実行 [ %1 ]");
const QString ReadError = QStringLiteral("《ファイル読込エラー》");
const QString ReadErrorHint1 = QStringLiteral("テキストファイル形式の文字コードが一致していない可能性があります。");
const QString ReadErrorHint2
    = QStringLiteral("外部出力オプションのテキストファイル形式と読込ファイルの文字コード形式を一致させてください。");
const QString Error = QStringLiteral("《エラー》");
const QString Success = QStringLiteral("《正常終了》");
const QString Omitted = QStringLiteral("  -- (中略) --");
const QString SelectRefused = QStringLiteral("SELECT 文は処理対象外です。");
} // namespace scriptrunnermsg

const QString kRefusedMark = QStringLiteral("SELECT-like commands");

} // namespace

TScriptRunner::TScriptRunner(platform::db::Query& query, Log log, std::function<bool()> keepGoing)
    : m_query(query)
    , m_log(std::move(log))
    , m_keepGoing(std::move(keepGoing))
{
    m_query.setParamCreation(false);
}

QStringList TScriptRunner::FailureLines(const QStringList& block, const QString& error)
{
    QStringList lines = block.size() > 4
        ? QStringList { block[0], block[1], block[2], scriptrunnermsg::Omitted, block.last() }
        : block;
    if (error.contains(kRefusedMark))
        lines.append(scriptrunnermsg::SelectRefused);
    else
        lines.append(error.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
    // a file cut only at "/" lines: statements ended by ";" alone reach the database as one
    if (const QString hint = SeparationHint(block.join(u'\n'), error); !hint.isEmpty())
        lines.append(hint);
    return lines;
}

bool TScriptRunner::RunFile(const QString& fileName, bool& clean)
{
    clean = true;
    m_log(QString(), TScriptLogStyle::Plain);
    m_log(scriptrunnermsg::Header.arg(fileName), TScriptLogStyle::Header);
    const std::optional<QString> text = ReadScriptFile(fileName);
    if (!text) {
        m_log(scriptrunnermsg::ReadError, TScriptLogStyle::Error);
        m_log(scriptrunnermsg::ReadErrorHint1, TScriptLogStyle::Plain);
        m_log(scriptrunnermsg::ReadErrorHint2, TScriptLogStyle::Plain);
        clean = false;
        ++m_errors;
        return !StopOnError;
    }
    if (text->trimmed().isEmpty()) {
        m_log(scriptrunnermsg::Error, TScriptLogStyle::Error);
        clean = false;
        ++m_errors;
        return true;
    }
    QStringList block;
    for (const QString& line : SplitRunLines(*text)) {
        if (m_keepGoing && !m_keepGoing()) {
            m_interrupted = true;
            return false;
        }
        if (line.trimmed() != u"/") {
            block.append(line);
            continue;
        }
        const bool ok = ExecBlock(std::exchange(block, {}));
        clean = clean && ok;
        if (!ok && StopOnError)
            return false;
    }
    const bool ok = ExecBlock(block);
    clean = clean && ok;
    return ok || !StopOnError;
}

bool TScriptRunner::ExecBlock(QStringList block)
{
    while (!block.isEmpty() && IsRemarkLine(block.first()))
        block.removeFirst();
    while (!block.isEmpty() && IsRemarkLine(block.last()))
        block.removeLast();
    const QString text = block.join(u'\n');
    if (text.trimmed().isEmpty())
        return true;
    try {
        m_query.setSql(text);
        m_query.execSql();
        if (m_query.returnedRows())
            throw platform::db::DatabaseError(platform::db::messages::resultSetRefused());
    } catch (const platform::db::DatabaseError& e) {
        m_log(scriptrunnermsg::Error, TScriptLogStyle::Error);
        ++m_errors;
        for (const QString& line : FailureLines(block, e.message()))
            m_log(line, TScriptLogStyle::Plain);
        return false;
    }
    m_log(scriptrunnermsg::Success, TScriptLogStyle::Plain);
    return true;
}
