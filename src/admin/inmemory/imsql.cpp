#include "admin/inmemory/imsql.h"

#include "shell/sqlquoting.h"

namespace imsql {

namespace {

const QString kFindSegment = QStringLiteral(" WHERE UPPER( SEGMENT_NAME ) LIKE UPPER( :S_OBJ_NAME )");
const QString kFindObject = QStringLiteral(" WHERE UPPER( OBJECT_NAME ) LIKE UPPER( :S_OBJ_NAME )");
const QString kRootOnly = QStringLiteral(" WHERE CON_ID IN (0,1)");

} // namespace

const QString CheckArea = QStringLiteral("SELECT POOL FROM V$INMEMORY_AREA");

QString AreaUsage(bool containerRoot)
{
    const QString root = containerRoot ? kRootOnly : QString();
    return QStringLiteral(" SELECT 'TOTAL SIZE' AS \"F_CAPTION\" , SUM(ALLOC_BYTES) AS \"F_ALLOC_SIZE\" , "
                          "SUM(USED_BYTES)  AS \"F_USED_SIZE\" , SUM((ALLOC_BYTES - USED_BYTES)) AS \"F_FREE_SIZE\" , "
                          "'' AS \"F_POPULATE_STATUS\" FROM V$INMEMORY_AREA")
        + root
        + QStringLiteral(" UNION ALL SELECT DISTINCT POOL , ALLOC_BYTES AS \"F_ALLOC_SIZE\" , USED_BYTES  AS "
                         "\"F_USED_SIZE\" ,(ALLOC_BYTES - USED_BYTES) AS \"F_FREE_SIZE\" , POPULATE_STATUS FROM "
                         "V$INMEMORY_AREA")
        + root + QStringLiteral(" ORDER BY 1");
}

const QString Parameters = QStringLiteral(
    " SELECT P.NUM, P.NAME, P.VALUE, P.ISSYS_MODIFIABLE, P.DESCRIPTION , P.TYPE, SP.VALUE AS \"SP_VALUE\" FROM "
    "V$PARAMETER P LEFT JOIN V$SPPARAMETER SP ON P.NAME = SP.NAME WHERE P.NAME LIKE '%inmemory%'");

// A segment of no bytes has no compression rate: 0, not a division by zero.
QString Segments(bool find)
{
    return QStringLiteral(
               " SELECT SEGMENT_NAME AS \"OBJECT_NAME\" , PARTITION_NAME AS \"SUBOBJECT_NAME\" , OWNER , "
               "SEGMENT_TYPE AS \"OBJECT_TYPE\" , INMEMORY_PRIORITY , INMEMORY_COMPRESSION , NVL(TO_CHAR(100 - "
               "INMEMORY_SIZE / NULLIF(BYTES, 0) * 100 , '9990.00'),'    0.00')  AS \"COMPRESS_RATE\" , "
               "NVL(INMEMORY_SIZE , 0) AS "
               "\"INMEMORY_SIZE\" , NVL(BYTES, 0) AS \"BYTES\" , NVL(BYTES_NOT_POPULATED, 0) AS "
               "\"BYTES_NOT_POPULATED\" , NVL(POPULATE_STATUS, 'NONE') AS \"POPULATE_STATUS\" , PDB.NAME AS "
               "\"PDB_NAME\" FROM V$IM_SEGMENTS IMS LEFT JOIN V$PDBS PDB ON IMS.CON_ID = PDB.CON_ID")
        + (find ? kFindSegment : QString()) + QStringLiteral(" ORDER BY INMEMORY_SIZE DESC, OBJECT_TYPE ASC");
}

QString Imcu(bool find)
{
    return QStringLiteral(
               " SELECT OBJ.OBJECT_NAME , OBJ.SUBOBJECT_NAME , OBJ.OWNER , OBJ.OBJECT_TYPE , TSP.NAME AS \"TSNAME\" , "
               "ALLOCATED_LEN , NUM_ROWS , NUM_COLS , PDB.NAME AS \"PDB_NAME\" FROM V$IM_HEADER I LEFT JOIN V$PDBS "
               "PDB ON I.CON_ID = PDB.CON_ID INNER JOIN CDB_OBJECTS OBJ ON I.OBJD   = OBJ.OBJECT_ID LEFT JOIN "
               "V$TABLESPACE TSP ON I.CON_ID = TSP.CON_ID AND I.TSN = TSP.TS#")
        + (find ? kFindObject : QString()) + QStringLiteral(" ORDER BY")
        + QStringLiteral(" OBJECT_TYPE, OBJECT_NAME, SUBOBJECT_NAME");
}

QString ImObjects(bool find)
{
    return QStringLiteral(" SELECT X.OBJECT_NAME , X.SUBOBJECT_NAME , X.OWNER , X.OBJECT_TYPE , X.INMEMORY_PRIORITY , "
                          "X.INMEMORY_COMPRESSION , X.INMEMORY_DISTRIBUTE , X.INMEMORY_DUPLICATE , PDB.NAME AS "
                          "\"PDB_NAME\" FROM (")
        + QStringLiteral(
            " SELECT ALO.OBJECT_NAME , ALO.SUBOBJECT_NAME , ALO.OWNER , ALO.OBJECT_TYPE , TBL.INMEMORY_PRIORITY , "
            "TBL.INMEMORY_COMPRESSION , TBL.INMEMORY_DISTRIBUTE , TBL.INMEMORY_DUPLICATE , TBL.CON_ID FROM CDB_TABLES "
            "TBL LEFT JOIN CDB_OBJECTS ALO ON  TBL.CON_ID = ALO.CON_ID AND TBL.OWNER = ALO.OWNER AND TBL.TABLE_NAME = "
            "ALO.OBJECT_NAME WHERE 0 = 0 AND TBL.INMEMORY = 'ENABLED' AND ALO.OBJECT_NAME NOT LIKE 'BIN$%' MINUS "
            "SELECT T.TABLE_NAME AS \"OBJECT_NAME\" , '' AS \"SUBOBJECT_NAME\" , T.OWNER AS \"OWNER\" , 'TABLE' AS "
            "\"OBJECT_TYPE\" , T.INMEMORY_PRIORITY , T.INMEMORY_COMPRESSION , T.INMEMORY_DISTRIBUTE , "
            "T.INMEMORY_DUPLICATE , T.CON_ID FROM CDB_TABLES T INNER JOIN CDB_MVIEWS MTV ON T.CON_ID = MTV.CON_ID AND "
            "T.OWNER = MTV.OWNER AND T.TABLE_NAME = MTV.MVIEW_NAME WHERE 0 = 0 AND T.INMEMORY = 'ENABLED' AND "
            "T.TABLE_NAME NOT LIKE 'BIN$%'")
        + QStringLiteral(" UNION ALL")
        + QStringLiteral(
            " SELECT ALO.OBJECT_NAME , ALO.SUBOBJECT_NAME , ALO.OWNER , ALO.OBJECT_TYPE , PT.INMEMORY_PRIORITY , "
            "PT.INMEMORY_COMPRESSION , PT.INMEMORY_DISTRIBUTE , PT.INMEMORY_DUPLICATE , PT.CON_ID FROM "
            "CDB_TAB_PARTITIONS PT LEFT JOIN CDB_OBJECTS ALO ON  PT.CON_ID = ALO.CON_ID AND PT.TABLE_OWNER = "
            "ALO.OWNER AND PT.TABLE_NAME = ALO.OBJECT_NAME AND PT.PARTITION_NAME = ALO.SUBOBJECT_NAME WHERE 0 = 0 AND "
            "PT.SUBPARTITION_COUNT = 0 AND PT.INMEMORY = 'ENABLED' AND ALO.OBJECT_NAME NOT LIKE 'BIN$%' UNION ALL "
            "SELECT ALO.OBJECT_NAME , ALO.SUBOBJECT_NAME , ALO.OWNER , ALO.OBJECT_TYPE , SPT.INMEMORY_PRIORITY , "
            "SPT.INMEMORY_COMPRESSION , SPT.INMEMORY_DISTRIBUTE , SPT.INMEMORY_DUPLICATE , SPT.CON_ID FROM "
            "CDB_TAB_SUBPARTITIONS SPT LEFT JOIN CDB_OBJECTS ALO ON  SPT.CON_ID = ALO.CON_ID AND SPT.TABLE_OWNER = "
            "ALO.OWNER AND SPT.TABLE_NAME = ALO.OBJECT_NAME AND SPT.SUBPARTITION_NAME = ALO.SUBOBJECT_NAME WHERE 0 = 0 "
            "AND SPT.INMEMORY = 'ENABLED' AND ALO.OBJECT_NAME NOT LIKE 'BIN$%'")
        + QStringLiteral(" UNION ALL")
        + QStringLiteral(
            " SELECT TBS.TABLESPACE_NAME , '' AS \"SUBOBJECT_NAME\" , '' AS \"OWNER\" , 'TABLESPACE' AS "
            "\"OBJECT_TYPE\" , TBS.DEF_INMEMORY_PRIORITY , TBS.DEF_INMEMORY_COMPRESSION , TBS.DEF_INMEMORY_DISTRIBUTE "
            ", "
            "TBS.DEF_INMEMORY_DUPLICATE , TBS.CON_ID FROM CDB_TABLESPACES TBS WHERE 0 = 0 AND TBS.DEF_INMEMORY = "
            "'ENABLED'")
        + QStringLiteral(" ) X") + QStringLiteral(" LEFT JOIN V$PDBS PDB ON X.CON_ID = PDB.CON_ID")
        + (find ? kFindObject : QString()) + QStringLiteral(" ORDER BY OBJECT_TYPE ASC, OBJECT_NAME ASC");
}

const QString IsMaterializedView = QStringLiteral(
    " SELECT OBJECT_TYPE FROM DBA_OBJECTS OBJ WHERE OBJECT_TYPE = 'MATERIALIZED VIEW' AND OWNER = :OWNER AND "
    "OBJECT_NAME = :OBJ_NAME");

QString ChangeParameter(const QString& name, const QString& value, bool deferred)
{
    return QStringLiteral("ALTER SYSTEM SET ") + name + u'=' + value
        + (deferred ? QStringLiteral(" DEFERRED") : QString())
        + (name == u"inmemory_size" ? QStringLiteral(" SCOPE=SPFILE") : QString());
}

QString NoInMemory(int picture, const QString& owner, const QString& name, const QString& part, bool materializedView)
{
    const QString object = QuoteIdentifier(owner) + u'.' + QuoteIdentifier(name);
    const QString alter = materializedView || picture == 61 ? QStringLiteral("ALTER MATERIALIZED VIEW ")
                                                            : QStringLiteral("ALTER TABLE ");
    switch (picture) {
    case 45:
    case 61:
        return alter + object + QStringLiteral(" NO INMEMORY");
    case 69:
        return QStringLiteral("ALTER TABLESPACE ") + QuoteIdentifier(name) + QStringLiteral(" DEFAULT NO INMEMORY");
    case 73:
        return alter + object + QStringLiteral(" MODIFY PARTITION ") + QuoteIdentifier(part)
            + QStringLiteral(" NO INMEMORY");
    case 129:
        return alter + object + QStringLiteral(" MODIFY SUBPARTITION ") + QuoteIdentifier(part)
            + QStringLiteral(" NO INMEMORY");
    default:
        return {};
    }
}

} // namespace imsql
