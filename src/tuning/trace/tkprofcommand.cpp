#include "tuning/trace/tkprofcommand.h"

#include <QDir>

namespace tkprofcommanddata {

// The column the key of a sort item starts in.
constexpr int kKeyColumn = 41;

// Display columns of a character: two for a full-width one, one for ASCII and half-width katakana.
int columnsOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x1100 || (u >= 0xFF61 && u <= 0xFF9F))
        return 1;
    return 2;
}

} // namespace tkprofcommanddata

const QList<TTkprofSortItem>& TkprofSortItems()
{
    static const QList<TTkprofSortItem> items = {
        { QStringLiteral("解析処理 回数"), QStringLiteral("PRSCNT") },
        { QStringLiteral("解析処理 CPU時間"), QStringLiteral("PRSCPU") },
        { QStringLiteral("解析処理 経過時間"), QStringLiteral("PRSELA") },
        { QStringLiteral("解析処理 ﾃﾞｨｽｸｱｸｾｽ数"), QStringLiteral("PRSDSK") },
        { QStringLiteral("解析処理 consistent 読込数"), QStringLiteral("PRSQRY") },
        { QStringLiteral("解析処理 current 読込数"), QStringLiteral("PRSCU") },
        { QStringLiteral("解析処理 ﾗｲﾌﾞﾗﾘｷｬｯｼｭﾐｽ数"), QStringLiteral("PRSMIS") },
        { QStringLiteral("実行処理 回数"), QStringLiteral("EXECNT") },
        { QStringLiteral("実行処理 CPU時間"), QStringLiteral("EXECPU") },
        { QStringLiteral("実行処理 経過時間"), QStringLiteral("EXEELA") },
        { QStringLiteral("実行処理 ﾃﾞｨｽｸｱｸｾｽ数"), QStringLiteral("EXEDSK") },
        { QStringLiteral("実行処理 consistent 読込数"), QStringLiteral("EXEQRY") },
        { QStringLiteral("実行処理 current 読込数"), QStringLiteral("EXECU") },
        { QStringLiteral("実行処理 処理行数"), QStringLiteral("EXEROW") },
        { QStringLiteral("実行処理 ﾗｲﾌﾞﾗﾘｷｬｯｼｭﾐｽ数"), QStringLiteral("EXEMIS") },
        { QStringLiteral("読込処理 回数"), QStringLiteral("FCHCNT") },
        { QStringLiteral("読込処理 CPU時間"), QStringLiteral("FCHCPU") },
        { QStringLiteral("読込処理 経過時間"), QStringLiteral("FCHELA") },
        { QStringLiteral("読込処理 ﾃﾞｨｽｸｱｸｾｽ数"), QStringLiteral("FCHDSK") },
        { QStringLiteral("読込処理 consistent 読込数"), QStringLiteral("FCHQRY") },
        { QStringLiteral("読込処理 current 読込数"), QStringLiteral("FCHCU") },
        { QStringLiteral("読込処理 読込行数"), QStringLiteral("FCHROW") },
        { QStringLiteral("ﾕｰｻﾞｰID"), QStringLiteral("USERID") },
    };
    return items;
}

QString TkprofSortItemText(const TTkprofSortItem& item)
{
    int width = 0;
    for (const QChar c : item.Description)
        width += tkprofcommanddata::columnsOf(c);
    const int blanks = std::max(1, tkprofcommanddata::kKeyColumn - 1 - width);
    return item.Description + QString(blanks, u' ') + item.Key;
}

QString TkprofSortKeyOf(const QString& itemText)
{
    return itemText.trimmed().section(u' ', -1);
}

QStringList TkprofArguments(const TTkprofRun& run)
{
    QStringList arguments { run.TraceFile, run.ReportFile };
    if (run.Explain) {
        arguments.append(QStringLiteral("explain=") + run.ExplainLogon);
        if (!run.PlanTable.trimmed().isEmpty())
            arguments.append(QStringLiteral("table=") + run.PlanTable.trimmed());
    }
    if (run.Print > 0)
        arguments.append(QStringLiteral("print=%1").arg(run.Print));
    arguments.append(run.Aggregate ? QStringLiteral("Aggregate=yes") : QStringLiteral("Aggregate=no"));
    arguments.append(run.Sys ? QStringLiteral("sys=yes") : QStringLiteral("sys=no"));
    if (!run.SortKeys.isEmpty())
        arguments.append(QStringLiteral("sort=") + run.SortKeys.join(u','));
    return arguments;
}

void SetTraceFolder(QStringList& pathLines, const QString& database, const QString& folder)
{
    pathLines.removeIf(
        [&](const QString& line) { return line.section(u'=', 0, 0).compare(database, Qt::CaseInsensitive) == 0; });
    if (!folder.isEmpty())
        pathLines.append(database + u'=' + (folder.endsWith(u'/') ? folder : folder + u'/'));
}
