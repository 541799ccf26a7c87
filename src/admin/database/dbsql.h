#pragma once

#include <QString>

// The statements of the database information window and its dialogs.
namespace dbsql {

// The three queries bound at creation.
extern const QString Parameter;
extern const QString LogFile;
extern const QString Version;

// Alert page: the folder of the database's own trace files and alert log.
extern const QString DiagTrace;

// SGA page.
extern const QString SgaAreas;
extern const QString SgaStatAll;
QString SgaStatOfPool(const QString& pool);
extern const QString LibraryCacheTotals;
extern const QString RowCacheTotals;
extern const QString BufferCacheReads;
extern const QString RedoBufferRetries;
extern const QString InMemoryArea;

// Memory page.
extern const QString MemoryParameters;
extern const QString DatabaseBuffers;
extern const QString SgaTotal;
extern const QString PoolFreeMemory;
extern const QString MemoryTargets;
extern const QString SharedPoolStat;

// Advice dialogs.
extern const QString LibraryCacheByNamespace;
extern const QString SharedPoolAdvice;
extern const QString CacheReads;
extern const QString CacheAdviceState;
extern const QString CacheAdvice;
extern const QString PgaTargetAdvice;

// ALTER SYSTEM SET name=value, " DEFERRED" when the change takes effect only for new sessions.
QString SetParameter(const QString& name, const QString& value, bool deferred);
// ALTER SYSTEM SET NAME = value for a memory size, with " SCOPE = SPFILE" when it applies at the next start.
QString SetMemoryParameter(const QString& name, const QString& value, bool spfile);

// Redo log commands; on an Amazon RDS access point the RDSADMIN procedures.
QString DropLogGroup(const QString& group, bool rds);
QString DropLogMember(const QString& file);
QString SwitchLogfile(bool rds);
struct TLogGroupSpec
{
    QString thread;
    QString group;
    QString file;
    QString size;
    QString unitLetter;
    bool reuse = false;
};
QString AddLogGroup(const TLogGroupSpec& spec);
QString AddLogGroupRds(qint64 bytes);
QString AddLogMember(const QString& file, bool reuse, const QString& group);

} // namespace dbsql
