#include "tuning/statspack/statspacktexts.h"

#include <algorithm>

namespace statspacktexts {

namespace {

enum class Twin { None, After, Before };

struct Section
{
    const char* title;
    const char* description;
    Twin twin;
};

// clang-format off
const Section kSections[] = {
    { "DataBase", "インスタンス名やOracleバージョンなどの基本的な情報を表示します。", Twin::None },
    { "Host Name", "データベースが稼動しているホスト名やプラットフォームを表示します。", Twin::None },
    { "Snapshot", "レポートの対象となる開始・終了スナップショットの取得日時と経過時間を表示します。", Twin::None },
    { "Cache Sizes", "バッファキャッシュや共有プールなど、主要なメモリ領域のサイズを表示します。", Twin::None },
    { "Load Profile", "LoadProfileセクションから、システムの負荷特性が分かります。この項目の情報を定期的に記録し、\r\n"
                      "システム負荷の基準を策定することで、負荷変動を認識できます。", Twin::None },
    { "Instance Efficiency Indicators", "バッファヒット率やソートのメモリ内実行率など、インスタンスの効率を百分率で表示します。\r\n"
                                        "値が低い項目はチューニングの対象となります。", Twin::None },
    { "Instance Efficiency Percentages", "バッファヒット率やソートのメモリ内実行率など、インスタンスの効率を百分率で表示します。\r\n"
                                         "値が低い項目はチューニングの対象となります。", Twin::None },
    { "Top 5 Timed Events", "開始・終了スナップショット間で、特に待機時間が長かった待機イベントのTop5が表示され、\r\n"
                            "パフォーマンスにおけるボトルネックの確認を行うことができます。", Twin::None },
    { "Host CPU", "ホスト全体のCPU使用状況を表示します。", Twin::None },
    { "Instance CPU", "インスタンスが使用したCPU時間とホストのCPUに対する割合を表示します。", Twin::None },
    { "Memory Statistics", "ホストのメモリとSGA・PGAの使用量を表示します。", Twin::None },
    { "Time Model System Stats", "データベースが処理に費やした時間を処理の種類別に表示します。", Twin::None },
    { "Wait Events", "すべての待機イベントの待機回数と待機時間を表示します。", Twin::After },
    { "Background Wait Events", "バックグラウンドプロセスの待機イベントの待機回数と待機時間を表示します。", Twin::After },
    { "Foreground Wait Events", "ユーザープロセスの待機イベントの待機回数と待機時間を表示します。", Twin::None },
    { "Wait Event Histogram", "待機イベントの待機時間の分布を表示します。", Twin::After },
    { "SQL ordered by CPU", "CPU時間の多いSQL文を表示します。", Twin::After },
    { "SQL ordered by Elapsed time for DB", "経過時間の長いSQL文を表示します。", Twin::After },
    { "SQL ordered by Gets", "バッファ取得数(論理読込み)の多いSQL文を表示します。\r\n"
                             "CPU負荷の高いSQL文を特定できます。", Twin::After },
    { "SQL ordered by Reads", "物理読込みの多いSQL文を表示します。\r\n"
                              "ディスクI/O負荷の高いSQL文を特定できます。", Twin::After },
    { "SQL ordered by Executions", "実行回数の多いSQL文を表示します。", Twin::After },
    { "SQL ordered by Parse Calls", "解析回数の多いSQL文を表示します。", Twin::After },
    { "Instance Activity Stats", "インスタンスの統計値の合計と秒あたりの値を表示します。", Twin::After },
    { "OS Statistics - detail", "オペレーティングシステムの統計値を表示します。", Twin::None },
    { "OS Statistics", "オペレーティングシステムの統計値を表示します。", Twin::None },
    { "IO Stat by Function - summary", "I/Oリクエストと割合を表示します。", Twin::Before },
    { "Tablespace IO Stats", "表領域ごとの読込み・書込みの回数と時間を表示します。", Twin::After },
    { "File IO Stats", "データファイルごとの読込み・書込みの回数と時間を表示します。", Twin::After },
    { "File Read Histogram Stats", "データファイルの読込み時間の分布を表示します。", Twin::After },
    { "Instance Recovery Stats", "インスタンスリカバリに必要となる見積り値を表示します。", Twin::None },
    { "Memory Dynamic Components", "自動で調整されるメモリ領域のサイズと変更履歴を表示します。", Twin::None },
    { "Buffer Pool Advisory", "バッファキャッシュのサイズを変更した場合の物理読込み数の見積りを表示します。", Twin::None },
    { "Buffer Pool Statistics", "バッファプールごとの取得数や物理読込み・書込み数を表示します。", Twin::After },
    { "PGA Aggr Target Stats", "PGAの使用状況とキャッシュヒット率を表示します。", Twin::After },
    { "PGA Aggr Target Histogram", "作業領域を使用した処理の実行方式の分布を表示します。", Twin::None },
    { "PGA Memory Advisory", "PGA_AGGREGATE_TARGETを変更した場合のキャッシュヒット率の見積りを表示します。", Twin::None },
    { "Process Memory Summary Stats", "プロセスのメモリ使用量を表示します。", Twin::After },
    { "Top Process Memory (by component)", "メモリ使用量の多いプロセスを構成要素別に表示します。", Twin::None },
    { "Latch Activity", "ラッチの取得要求数とミス率を表示します。", Twin::After },
    { "Segments by Logical Reads", "論理読込みの多いセグメントを表示します。", Twin::None },
    { "Segments by Physical Reads", "物理読込みの多いセグメントを表示します。", Twin::None },
    { "Dictionary Cache Stats", "ディクショナリキャッシュの取得要求数とミス率を表示します。", Twin::After },
    { "Library Cache Activity", "ライブラリキャッシュの取得要求数とミス率を表示します。", Twin::None },
    { "Rule Sets", "ルールセットの評価回数を表示します。", Twin::After },
    { "Shared Pool Advisory", "共有プールのサイズを変更した場合の解析時間の見積りを表示します。", Twin::After },
    { "SGA Target Advisory", "共有プールのサイズを変更した場合の解析時間の見積りを表示します。", Twin::After },
    { "SGA Memory Summary", "SGAの各領域のサイズを表示します。", Twin::After },
    { "SGA breakdown difference", "SGAの構成要素ごとのサイズと開始・終了スナップショット間の変化を表示します。", Twin::None },
    { "SQL Memory Statistics", "共有プール内のSQL文が使用しているメモリを表示します。", Twin::After },
    { "init.ora Parameters", "初期化パラメータの値を表示します。\r\n"
                             "開始・終了スナップショット間で変更された値は両方を表示します。", Twin::After },
};
// clang-format on

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

bool ContinuesHeading(QChar c)
{
    return c == u'(' || c == u')' || c == u'-' || (c >= u'1' && c <= u'9') || (c >= u'A' && c <= u'Z')
        || (c >= u'a' && c <= u'z');
}

} // namespace

QString ReportTextAt(const QString& row, int charIndex)
{
    qsizetype end = std::clamp<qsizetype>(charIndex, 0, row.size());
    if ((end == row.size() || !IsWordChar(row[end])) && (end == 0 || !IsWordChar(row[end - 1])))
        return {};
    while (end < row.size() && IsWordChar(row[end]))
        ++end;
    while (end < row.size()) {
        if (ContinuesHeading(row[end]))
            ++end;
        else if (row[end] == u' ' && end + 1 < row.size() && ContinuesHeading(row[end + 1]))
            end += 2;
        else
            break;
    }
    return row.left(end);
}

void GetItemDescTable(QStringList& ValueList, QStringList& DescList)
{
    ValueList.clear();
    DescList.clear();
    const auto add = [&](const QString& title, const QString& description) {
        ValueList.append(title);
        DescList.append(description);
    };
    for (const Section& section : kSections) {
        const QString title = QString::fromUtf8(section.title);
        const QString description = QString::fromUtf8(section.description);
        const QString indented = u' ' + title;
        if (section.twin == Twin::Before)
            add(indented, description);
        add(title, description);
        if (section.twin == Twin::After)
            add(indented, description);
    }
}

} // namespace statspacktexts
