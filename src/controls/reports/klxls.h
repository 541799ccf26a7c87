#pragma once

#include <QList>
#include <QString>

// The report vocabulary: the report kinds and the data items a report definition maps to worksheet cells.
enum TklRepData {
    rtObject,
    rtTable,
    rtView,
    rtIndex,
    rtObjectType,
    rtSeq,
    rtObjectName,
    rtSchema,
    rtCreateDate,
    rtUpdateDate,
    rtComment,
    rtTableName,
    rtStorageType,
    rtTableSpace,
    rtLogging,
    rtPctFree,
    rtPctUsed,
    rtIniTrans,
    rtMaxTrans,
    rtInitExtent,
    rtNextExtent,
    rtPctIncrease,
    rtMinExtent,
    rtMaxExtent,
    rtFreeLists,
    rtFreeGroup,
    rtBufferPool,
    rtCache,
    rtPartitionKey,
    rtCross,
    rtCoverCross,
    rtRowMovement,
    rtViewName,
    rtDDL,
    rtIndexName,
    rtIndexType,
    rtColumnName,
    rtDataType,
    rtDataLength,
    rtDataScale,
    rtNotNull,
    rtDefaultValue,
    rtIsPrimaryKey,
    rtConstName,
    rtConstValue,
    rtIndexStatus,
    rtIndexMonStart,
    rtIndexMonEnd,
    rtIndexUsed,
    rtIMTBLUse,
    rtIMTBLComp,
    rtIMTBLPriority,
    rtIMTBLDistribute,
    rtIMTBLDuplicate,
    rtIMCOLUse,
    rtIMCOLComp,
};
inline constexpr int RepDataCount = rtIMCOLComp + 1;

// The caption the report-definition editor shows and the keyword documents store.
struct TRepDataEntry
{
    QString Caption;
    QString Keyword;
};
extern const TRepDataEntry RepDataTable[RepDataCount];

// The item whose caption (column 0) or keyword (column 1) equals the value exactly; rtObject when none does.
TklRepData FindRepData(const QString& Value, int Column);

// The report kinds the editor offers and the writers produce, in table order.
inline const QList<TklRepData> ReportKindsOffered { rtObject, rtTable, rtView };

// The parts of a report sheet a definition maps.
enum class TReportPart { Header, Body, Body2 };

// The items a definition of a kind may map in a part, in table order.
QList<TklRepData> AllowedRepData(TklRepData kind, TReportPart part);
