#include "tuning/perform/performtexts.h"

#include <utility>

namespace performtexts {

QString StatClassText(int statClass)
{
    static const char* const names[] = { "USER ", "REDO ", "ENQ ", "CACHE ", "OS ", "ORAC ", "SQL ", "DEBUG " };
    QString text;
    for (int bit = 0; bit < 8; ++bit) {
        if (statClass & (1 << bit))
            text += QLatin1String(names[bit]);
    }
    return text;
}

void GetItemDescTable(QStringList& Value, QStringList& Desc)
{
    const QString hitRatio = QStringLiteral("この値はデータベース・バッファのヒット率の計算に使われます。\r\n"
                                            "【ヒット率】 1 -(physical reads / (consistent gets + db block gets))");
    const QString pgaTarget = QStringLiteral("初期化パラメータ[PGA_AGGREGATE_TARGET]");
    const std::pair<QString, QString> rows[] = {
        { QStringLiteral("consistent gets"),
            QStringLiteral("ブロックに対して読込み一貫性が要求された回数です。\r\n"
                           "この値はデータベース・バッファのヒット率の計算に使われます。\r\n"
                           "【ヒット率】 1 - (physical reads / (consistent gets + db block gets))") },
        { QStringLiteral("db block gets"), QStringLiteral("CURRENT ブロックが要求された回数です。\r\n") + hitRatio },
        { QStringLiteral("physical reads"),
            QStringLiteral("ディスクから読み込まれたデータブロックの合計数です。\r\n") + hitRatio },
        { QStringLiteral("physical writes"),
            QStringLiteral("ディスクから書き込まれたデータ・ブロックの合計数です。\r\n"
                           "この数は、「physical writes direct」の値に\r\n"
                           "バッファ・キャッシュからすべての書込み数を加えた数になります。") },
        { QStringLiteral("physical writes direct"),
            QStringLiteral("バッファ・キャッシュを（ダイレクト・ロード操作で）\r\n"
                           "ディスクへ直接書き込んだ書込みの数です。") },
        { QStringLiteral("redo buffer allocation retries"),
            QStringLiteral("REDOログバッファへの書き込み待ち（再実行回数）です。\r\n"
                           "値が大きい場合は、初期化パラメータ[LOG_BUFFER]のサイズを大きくします。") },
        { QStringLiteral("sorts (disk)"),
            QStringLiteral("ディスク書き込みを伴ったソート操作の回数です。\r\n"
                           "頻繁にディスク書き込みが発生する場合は、初期化パラメータ[SORT_AREA_SIZE]のサイズを大きく"
                           "します。") },
        { QStringLiteral("sorts (memory)"),
            QStringLiteral("ディスク書込みを必要とせず、メモリー内で実行されたソート操作の回数です。\r\n"
                           "メモリソート率の計算に使われます。\r\n"
                           "【メモリーソート率】sorts (memory) / (sorts (memory) + sorts (disk))") },
        { QStringLiteral("shared pool free memory"),
            QStringLiteral("共有プールの空き容量サイズです。\r\n"
                           "空き容量サイズが大きい場合、初期化パラメータ[SHARED_POOL_SIZE]を小さくします。") },
        { QStringLiteral("java pool free memory"), QStringLiteral("JAVAプールの空き容量サイズです。") },
        { QStringLiteral("java pool java used memory"), QStringLiteral("JAVAプールの使用サイズです。") },
        { QStringLiteral("large pool free memory"), QStringLiteral("ラージプールの空き容量サイズです。") },
        { QStringLiteral("streams pool free memory"), QStringLiteral("STREAMSプールの空き容量サイズです。") },
        { QStringLiteral("aggregate PGA target parameter"),
            pgaTarget
                + QStringLiteral("の現在の値となります。\r\n"
                                 "このパラメータが設定されていない場合、値は0となり、\r\n"
                                 "PGA メモリーの自動管理は使用禁止状態となります。") },
        { QStringLiteral("aggregate PGA auto target"),
            QStringLiteral("自動管理モード実行中に実際に使用できるPGA メモリーの量です。\r\n"
                           "この値は、")
                + pgaTarget
                + QStringLiteral(
                    "の値と\r\n"
                    "現行の作業領域のワークロードから動的に導出され、Oracle により継続的に調整されます。") },
        { QStringLiteral("global memory bound"),
            QStringLiteral("自動管理モードで実行されるPGAメモリーの最大サイズです。\r\n"
                           "この値が1MB を下回る場合は、\r\n")
                + pgaTarget + QStringLiteral(" の値を増やします。") },
        { QStringLiteral("over allocation count"),
            QStringLiteral("インスタンス起動後からのPGAメモリの過剰割り当ての回数です。\r\n"
                           "過剰割当てが発生している場合は、[PGA_AGGREGATE_TARGET] の値を増やします。") },
    };
    Value.clear();
    Desc.clear();
    for (const auto& [name, description] : rows) {
        Value.append(name);
        Desc.append(description);
    }
}

} // namespace performtexts
