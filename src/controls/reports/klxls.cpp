/*
 * Holds the vocabulary of report definitions as one table of captions and keywords, together with
 * the rules for which items a kind of report may map. An enum value doubles as the index of its
 * table row, so the text lookup turns a row number into an enum value, and a caller with an enum
 * value gets its texts by indexing. The rules use the same values: table and index headers share a
 * storage group, while the body lists are written out in place. No call changes any state.
 */
#include "controls/reports/klxls.h"

// Row order must follow TklRepData exactly, since position is the only link between the two: rtSeq
// is 5, so row 5 has to carry SEQ. A new enumerator needs its row at the same position. Too many
// rows fail to compile, but too few do not, and the array then ends in entries with empty strings.
// Definition files store the keywords, so after a keyword is changed, files that hold the old one
// resolve to rtObject.
const TRepDataEntry RepDataTable[RepDataCount] = {
    { QStringLiteral("オブジェクト一覧"), QStringLiteral("OBJECT") },
    { QStringLiteral("テーブル定義"), QStringLiteral("TABLE") },
    { QStringLiteral("ビュー定義"), QStringLiteral("VIEW") },
    { QStringLiteral("インデックス定義"), QStringLiteral("INDEX") },
    { QStringLiteral("オブジェクトタイプ"), QStringLiteral("OBJECTTYPE") },
    { QStringLiteral("連番"), QStringLiteral("SEQ") },
    { QStringLiteral("オブジェクト名"), QStringLiteral("OBJECTNAME") },
    { QStringLiteral("スキーマ"), QStringLiteral("SCHEMA") },
    { QStringLiteral("作成日"), QStringLiteral("CDATE") },
    { QStringLiteral("更新日"), QStringLiteral("UDATE") },
    { QStringLiteral("コメント"), QStringLiteral("COMMENT") },
    { QStringLiteral("テーブル名"), QStringLiteral("TABLENAME") },
    { QStringLiteral("格納タイプ"), QStringLiteral("STORAGETYPE") },
    { QStringLiteral("表領域名"), QStringLiteral("STORAGE") },
    { QStringLiteral("LOGGING"), QStringLiteral("LOGGING") },
    { QStringLiteral("PCTFREE"), QStringLiteral("PCTFREE") },
    { QStringLiteral("PCTUSED"), QStringLiteral("PCTUSED") },
    { QStringLiteral("INITRANS"), QStringLiteral("INITRANS") },
    { QStringLiteral("MAXTRANS"), QStringLiteral("MAXTRANS") },
    { QStringLiteral("INIT EXTENT"), QStringLiteral("INITEXT") },
    { QStringLiteral("NEXT EXTENT"), QStringLiteral("NEXTEXT") },
    { QStringLiteral("PCT INCREASE"), QStringLiteral("PCTINC") },
    { QStringLiteral("MIN EXTENT"), QStringLiteral("MINEXT") },
    { QStringLiteral("MAX EXTENT"), QStringLiteral("MAXEXT") },
    { QStringLiteral("FREE LIST"), QStringLiteral("FLIST") },
    { QStringLiteral("FREE GROUP"), QStringLiteral("FGROUP") },
    { QStringLiteral("BUFFER POOL"), QStringLiteral("BPOOL") },
    { QStringLiteral("CACHE"), QStringLiteral("CACHE") },
    { QStringLiteral("PARTITION KEY"), QStringLiteral("PARTKEY") },
    { QStringLiteral("参照"), QStringLiteral("CROSS") },
    { QStringLiteral("被参照"), QStringLiteral("COVERCROSS") },
    { QStringLiteral("ROW MOVEMENT"), QStringLiteral("ROWMOVEMENT") },
    { QStringLiteral("ビュー名"), QStringLiteral("VIEWNAME") },
    { QStringLiteral("DDL文"), QStringLiteral("DDL") },
    { QStringLiteral("インデックス名"), QStringLiteral("INDEXNAME") },
    { QStringLiteral("インデックスタイプ"), QStringLiteral("INDEXTYPE") },
    { QStringLiteral("カラム名"), QStringLiteral("COLUMNNAME") },
    { QStringLiteral("データ型"), QStringLiteral("DTYPE") },
    { QStringLiteral("長さ"), QStringLiteral("LENGTH") },
    { QStringLiteral("精度"), QStringLiteral("SCALE") },
    { QStringLiteral("必須"), QStringLiteral("NOTNULL") },
    { QStringLiteral("デフォルト値"), QStringLiteral("DEFAULT") },
    { QStringLiteral("主キー"), QStringLiteral("PK") },
    { QStringLiteral("制約・索引名"), QStringLiteral("CONSTNAME") },
    { QStringLiteral("制約・索引情報"), QStringLiteral("CONSTVALUE") },
    { QStringLiteral("索引監視ステータス"), QStringLiteral("INDEXSTATUS") },
    { QStringLiteral("索引監視開始日"), QStringLiteral("INDEXSDATE") },
    { QStringLiteral("索引監視終了日"), QStringLiteral("INDEXEDATE") },
    { QStringLiteral("索引の使用有無"), QStringLiteral("INDEXUSED") },
    { QStringLiteral("IM列ストア（表）"), QStringLiteral("IMTBLUSE") },
    { QStringLiteral("圧縮方法（表）"), QStringLiteral("IMTBLCOMP") },
    { QStringLiteral("優先度"), QStringLiteral("IMTBLPRIORITY") },
    { QStringLiteral("DISTRIBUTE句"), QStringLiteral("IMTBLDISTRIBUTE") },
    { QStringLiteral("DUPLICATE句"), QStringLiteral("IMTBLDUPLICATE") },
    { QStringLiteral("IM列ストア（列）"), QStringLiteral("IMCOLUSE") },
    { QStringLiteral("圧縮方法（列）"), QStringLiteral("IMCOLCOMP") },
};

// A linear search that respects case; any Column other than 0 selects the keywords. "TABLE" with
// column 1 matches row 1 and gives rtTable, while with column 0 it matches no caption and falls
// through to rtObject.
TklRepData FindRepData(const QString& Value, int Column)
{
    for (int item = 0; item < RepDataCount; ++item) {
        const TRepDataEntry& entry = RepDataTable[item];
        if ((Column == 0 ? entry.Caption : entry.Keyword) == Value)
            return TklRepData(item);
    }
    // The fallback is also the value of row 0, so the result alone does not tell an unknown text
    // from a real object-list entry.
    return rtObject;
}

namespace klxlsrules {

// Table and index headers both splice this in, so an item added here appears in both. The list is
// the unbroken enum run from rtStorageType to rtPartitionKey, which keeps the joined lists in
// table order.
QList<TklRepData> storageItems()
{
    return { rtStorageType, rtTableSpace, rtLogging, rtPctFree, rtPctUsed, rtIniTrans, rtMaxTrans, rtInitExtent,
        rtNextExtent, rtPctIncrease, rtMinExtent, rtMaxExtent, rtFreeLists, rtFreeGroup, rtBufferPool, rtCache,
        rtPartitionKey };
}

QList<TklRepData> headerItems(TklRepData kind)
{
    switch (kind) {
    case rtObject:
        return { rtObjectType, rtSchema };
    case rtTable:
        // Joined in enum order: 3 items, the 17 storage items and 8 more make 28.
        return QList<TklRepData> { rtSchema, rtComment, rtTableName } + storageItems()
            + QList<TklRepData> { rtCross, rtCoverCross, rtRowMovement, rtIMTBLUse, rtIMTBLComp, rtIMTBLPriority,
                  rtIMTBLDistribute, rtIMTBLDuplicate };
    case rtView:
        return { rtSchema, rtComment, rtCross, rtCoverCross, rtViewName, rtDDL };
    case rtIndex:
        return QList<TklRepData> { rtSchema, rtTableName } + storageItems()
            + QList<TklRepData> { rtIndexName, rtIndexType };
    // A value that names an item instead of a report kind has no header.
    default:
        return {};
    }
}

} // namespace klxlsrules

QList<TklRepData> AllowedRepData(TklRepData kind, TReportPart part)
{
    switch (part) {
    case TReportPart::Header:
        return klxlsrules::headerItems(kind);
    case TReportPart::Body:
        if (kind == rtObject)
            return { rtSeq, rtObjectName, rtSchema, rtCreateDate, rtUpdateDate, rtComment };
        // These three kinds share one list of column items.
        if (kind == rtTable || kind == rtView || kind == rtIndex)
            return { rtSeq, rtComment, rtColumnName, rtDataType, rtDataLength, rtDataScale, rtNotNull, rtDefaultValue,
                rtIsPrimaryKey, rtIMCOLUse, rtIMCOLComp };
        return {};
    case TReportPart::Body2:
        // Only tables have a second body part, for constraints and indexes.
        if (kind == rtTable)
            return { rtSeq, rtConstName, rtConstValue, rtIndexStatus, rtIndexMonStart, rtIndexMonEnd, rtIndexUsed };
        return {};
    }
    // Reached only by a value outside the enumerators, as each case above returns.
    return {};
}
