#pragma once

#include <QString>
#include <QStringList>

// The statements the object list's batch commands send, built from what the list shows. Every name goes
// through QuoteIdentifier, every value through QuoteLiteral or a bind; the texts are what the server gets.
namespace objectcommandsql {

// The optional clauses of a drop.
struct TDropClauses
{
    bool CascadeConstraints = false;
    bool Purge = false;
    bool Force = false;
    bool IncludingTables = false;
};

// The statement that drops an object of a kind; Table is the table of a constraint. A partition kind's name
// is "table.partition". Empty for a kind that has no drop statement. A refresh group is not dropped by a
// statement of its own: see DestroyRefreshGroup.
QString DropStatement(
    int kind, const QString& owner, const QString& name, const TDropClauses& clauses, const QString& table = QString());
// The block that destroys a refresh group, with its qualified name bound as :NAME.
inline const QString DestroyRefreshGroup = QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(:NAME);COMMIT;END;");

// Whether a drop's error means that the object is gone already.
bool ObjectAlreadyGone(const QString& errorMessage);

// The recompile statement of a kind; empty for a kind that is not recompiled (a trigger before 7.3).
QString CompileStatement(int kind, const QString& owner, const QString& name, int DBVer);

// The rename of an object of the login user's schema.
QString RenameStatement(const QString& oldName, const QString& newName);

// Index usage monitoring on or off, for an index of the given owner.
QString MonitoringStatement(const QString& owner, const QString& index, bool on);

// Enabling (with NOVALIDATE) or disabling (with CASCADE) a constraint of a table.
QString ConstraintStatement(
    const QString& owner, const QString& table, const QString& constraint, bool enable, bool option);

// The rebuild statements of an index, each followed by a line "/": the whole index for partition kind 0,
// each partition for kinds 1 to 3, each subpartition for kinds 4 to 9.
QStringList RebuildStatements(const QString& owner, const QString& index, int partitionKind,
    const QStringList& partitions, const QStringList& subpartitions, bool online);

// The partition kind of a table from ALL_PART_TABLES' PARTITIONING_TYPE and SUBPARTITIONING_TYPE.
int TablePartitionKind(const QString& partitioning, const QString& subpartitioning);

// Reads of the batch commands.
inline const QString SelectObjectStatus = QStringLiteral(
    "SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE");
inline const QString SelectMonitoring
    = QStringLiteral("SELECT MONITORING FROM V$OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME");
inline const QString SelectUserMonitoring
    = QStringLiteral("SELECT MONITORING FROM USER_OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME");
inline const QString SelectConstraintStatus
    = QStringLiteral("SELECT STATUS FROM ALL_CONSTRAINTS WHERE OWNER = "
                     ":OWNER AND TABLE_NAME = :TNAME AND CONSTRAINT_NAME = :CNAME");
inline const QString SelectConstraintType
    = QStringLiteral("SELECT CONSTRAINT_TYPE FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :NAME");
inline const QString SelectConstraintTable
    = QStringLiteral("SELECT TABLE_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :NAME");
inline const QString SelectTableExists
    = QStringLiteral("SELECT 1 FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
inline const QString SelectKeyConstraint
    = QStringLiteral("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = "
                     ":OWNER AND CONSTRAINT_NAME = :NAME AND CONSTRAINT_TYPE in ('P', 'U')");
// What the objects of a schema need to exist first: the objects a view or code unit uses, the table of an index, a
// trigger or a constraint, a foreign key's table for the table and for the constraint.
inline const QString SelectScriptDependencies = QStringLiteral(
    "SELECT OWNER, NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM ALL_DEPENDENCIES "
    "WHERE OWNER = :OWNER UNION ALL SELECT C.OWNER, C.TABLE_NAME, 'TABLE', P.OWNER, P.TABLE_NAME, 'TABLE' "
    "FROM ALL_CONSTRAINTS C, ALL_CONSTRAINTS P WHERE C.OWNER = :OWNER AND C.CONSTRAINT_TYPE = 'R' "
    "AND P.OWNER = C.R_OWNER AND P.CONSTRAINT_NAME = C.R_CONSTRAINT_NAME UNION ALL SELECT C.OWNER, "
    "C.CONSTRAINT_NAME, 'CONSTRAINT', P.OWNER, P.TABLE_NAME, 'TABLE' FROM ALL_CONSTRAINTS C, ALL_CONSTRAINTS P "
    "WHERE C.OWNER = :OWNER AND C.CONSTRAINT_TYPE = 'R' AND P.OWNER = C.R_OWNER AND P.CONSTRAINT_NAME = "
    "C.R_CONSTRAINT_NAME UNION ALL SELECT OWNER, CONSTRAINT_NAME, 'CONSTRAINT', OWNER, TABLE_NAME, 'TABLE' FROM "
    "ALL_CONSTRAINTS WHERE OWNER = :OWNER UNION ALL SELECT OWNER, INDEX_NAME, 'INDEX', TABLE_OWNER, TABLE_NAME, "
    "TABLE_TYPE FROM ALL_INDEXES WHERE OWNER = :OWNER UNION ALL SELECT OWNER, TRIGGER_NAME, 'TRIGGER', TABLE_OWNER, "
    "TABLE_NAME, BASE_OBJECT_TYPE FROM ALL_TRIGGERS WHERE OWNER = :OWNER AND TABLE_NAME IS NOT NULL");
// The foreign keys of a schema's tables with the tables they name.
inline const QString SelectForeignKeys
    = QStringLiteral("SELECT C.CONSTRAINT_NAME, C.TABLE_NAME, P.OWNER, P.TABLE_NAME FROM ALL_CONSTRAINTS C, "
                     "ALL_CONSTRAINTS P WHERE C.OWNER = :OWNER AND C.CONSTRAINT_TYPE = 'R' AND P.OWNER = C.R_OWNER "
                     "AND P.CONSTRAINT_NAME = C.R_CONSTRAINT_NAME");
inline const QString SelectIndexTable
    = QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
inline const QString SelectPartitionKind
    = QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM "
                     "ALL_PART_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
inline const QString SelectIndexPartitions
    = QStringLiteral("SELECT PARTITION_NAME FROM ALL_IND_PARTITIONS WHERE "
                     "INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME ORDER BY PARTITION_POSITION");
inline const QString SelectIndexSubpartitions
    = QStringLiteral("SELECT B.SUBPARTITION_NAME FROM ALL_IND_PARTITIONS A, ALL_IND_SUBPARTITIONS B WHERE "
                     "A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = "
                     ":NAME AND A.PARTITION_NAME = B.PARTITION_NAME ORDER BY A.PARTITION_POSITION, "
                     "B.SUBPARTITION_POSITION");
inline const QString SelectIndexNames = QStringLiteral(
    "SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY INDEX_NAME");
// A table's check constraints and foreign keys, which its copy gets besides the key its script writes.
inline const QString SelectCopiedConstraints
    = QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, GENERATED FROM ALL_CONSTRAINTS "
                     "WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME AND CONSTRAINT_TYPE IN ('C', 'R') "
                     "ORDER BY CONSTRAINT_NAME");
inline const QString SelectScriptName = QStringLiteral(
    "SELECT SCRIPT_NAME FROM %1 WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND OBJECT_TYPE = :OBJECT_TYPE");
inline const QString AnalyzeIndex = QStringLiteral("ANALYZE INDEX %1.%2 VALIDATE STRUCTURE");
inline const QString SelectIndexStats
    = QStringLiteral("SELECT  A.DEL_LF_ROWS, A.LF_ROWS FROM INDEX_STATS a, ALL_INDEXES b WHERE B.INDEX_NAME = A.NAME "
                     "AND B.OWNER = :OWNER AND B.INDEX_NAME = :NAME");

} // namespace objectcommandsql
