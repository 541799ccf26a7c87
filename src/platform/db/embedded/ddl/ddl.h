#pragma once

#include "platform/db/dberror.h"
#include "platform/db/embedded/catalog/partitioning.h"
#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/ddl/physicalclauses.h"
#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/ast.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/translator.h"
#include "platform/db/embedded/storage/datafiles.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <utility>

namespace platform::db::embedded {

class Database;
class TokenStream;
struct DataFileSpec;
class QueryParser;

// What a materialized view log records.
struct MaterializedViewLogContents
{
    bool rowid = false;
    bool primaryKey = false;
    bool sequence = false;
    bool objectId = false;
    bool commitScn = false;
    bool newValues = false; // INCLUDING NEW VALUES
    QStringList filterColumns;
};

// Runs CREATE/ALTER/DROP, GRANT/REVOKE, COMMENT, TRUNCATE and RENAME: checks the privileges, keeps the
// catalog and rebuilds the SQLite tables that store the data. Runs inside the session's write transaction.
class DdlExecutor
{
public:
    DdlExecutor(sqlite3* db, SessionState& state, Database& database)
        : m_db(db)
        , m_state(state)
        , m_database(database)
    {
    }

    void run(TokenStream& in);
    // The PL/SQL unit the statement created or asked to compile, 0 for none: the session compiles it.
    qint64 storedUnit() const { return m_storedUnit; }
    // The statement left an object standing with compilation errors (a view made or compiled with errors).
    bool compileFailed() const { return m_compileFailed; }
    // The statement is committed: the files it made stay and those it dropped go (storage/datafiles.h).
    void keepFiles() { m_files.keep(); }
    // Compiles an INVALID view again as a statement uses it; true when it stands VALID then.
    bool compileInvalidView(qint64 viewId);

    // The constraint (or unique index) a SQLite uniqueness message refers to, as OWNER.NAME.
    static QString uniqueConstraintName(sqlite3* db, const QString& sqliteMessage);
    // CREATE [OR REPLACE] [AND {RESOLVE | COMPILE}] [NOFORCE] JAVA at the reading position.
    static bool createsJava(const TokenStream& in);
    // The foreign key of a table (parentSide: one that refers to the table) for integrity messages.
    static QString foreignKeyName(sqlite3* db, qint64 tableId, bool parentSide);
    // A query that returns a row when the table's rows break the constraint.
    static QString violationQuery(sqlite3* db, const SessionIdentity& who, qint64 conId);
    // Checks the constraints whose checking waits for COMMIT: ORA-02091 with the broken constraint's error.
    static void checkDeferredConstraints(sqlite3* db, const SessionIdentity& who, StatementCache& statements);
    // Checks constraints now: ORA-02290, ORA-02291 or ORA-00001 for the first one the table's rows break.
    static void checkConstraints(sqlite3* db, const SessionIdentity& who, const QList<qint64>& conIds);

    // Counts an index's rows and keys into its optimizer statistics.
    void gatherIndexStatistics(qint64 indexId);

    // INTERVAL partitioning: makes the partitions the table's rows beyond the range section need, named SYS_P<n>.
    void addIntervalPartitions(qint64 tableId);

private:
    struct PartitionDescription
    {
        QString name; // empty for a name the system gives
        QStringList bounds; // the Oracle texts of VALUES LESS THAN (...) or VALUES (...)
        PhysicalAttributes attributes;
        // Composite partitioning: the subpartitions listed for the partition, or their number (SUBPARTITIONS n).
        std::vector<PartitionDescription> subpartitions;
        int subpartitionCount = 0;
        QStringList storeIn; // the tablespaces of those subpartitions, in turn
    };
    struct PartitioningClause
    {
        QString method; // RANGE, LIST, HASH, REFERENCE
        QString constraint; // REFERENCE: the foreign key that places the rows
        QStringList keys;
        std::vector<PartitionDescription> partitions;
        // SUBPARTITION BY: its method (empty without one), keys, number (SUBPARTITIONS n) and template.
        QString subMethod;
        QStringList subKeys;
        int subpartitionCount = 0;
        QStringList subStoreIn;
        std::vector<PartitionDescription> subTemplate;
        // INTERVAL (...): the text as written, its unit (NUMBER, MONTH, SECOND) and step; empty without one.
        QString interval;
        QString intervalUnit;
        double intervalStep = 0;
        QStringList intervalStoreIn; // STORE IN: the tablespaces of the interval partitions, in turn
    };
    // How an index is partitioned: LOCAL with its table, with the partitions it names, or GLOBAL by its own
    // clause; neither for an index that is not partitioned.
    struct IndexPartitioning
    {
        std::optional<std::vector<PartitionDescription>> local;
        std::optional<PartitioningClause> global;
    };
    struct Constraint
    {
        QString name;
        QString type; // P, U, R, C
        QStringList columns;
        QStringList refTable;
        QStringList refColumns;
        QString deleteRule = QStringLiteral("NO ACTION");
        QString condition; // Oracle text of a check
        bool enabled = true;
        bool validate = true; // existing rows were checked (VALIDATED)
        bool rely = false;
        bool deferrable = false;
        bool initiallyDeferred = false; // checked at COMMIT
        bool notNull = false;
        QStringList usingIndex; // the index USING INDEX names
        QStringList indexColumns; // the columns of USING INDEX (CREATE INDEX ...)
        bool indexUnique = false;
        // The clauses of USING INDEX for the index the key creates.
        PhysicalAttributes indexAttributes;
        IndexPartitioning indexPartitioning;
    };
    // The options of CREATE SEQUENCE and of an identity column; those not given stay empty.
    struct SequenceOptions
    {
        std::optional<qint64> increment;
        std::optional<qint64> start;
        std::optional<qint64> minValue;
        std::optional<qint64> maxValue;
        std::optional<qint64> cache;
        std::optional<bool> cycle;
        std::optional<bool> order;
        bool startWithLimit = false; // START WITH LIMIT VALUE: after the highest value the column holds
        bool restart = false; // RESTART: from START WITH, or else from the first value again
    };
    struct ColumnSpec
    {
        QString name;
        QString type;
        QString defaultText;
        bool hasType = true;
        bool defaultOnNull = false;
        QString identity; // ALWAYS or BY DEFAULT for an identity column
        SequenceOptions identityOptions;
        bool dropIdentity = false; // MODIFY ... DROP IDENTITY
        QString virtualText; // the expression of a virtual column
        std::optional<bool> invisible; // INVISIBLE or VISIBLE when given
        bool systemGenerated = false; // a hidden column the database adds itself (an object table's SYS_NC_OID$)
        qint64 scopeTableId = 0; // a REF column's SCOPE IS table
        // Identity columns and DEFAULT ON NULL come with a NOT NULL constraint.
        bool needsNotNull() const { return defaultOnNull || !identity.isEmpty(); }
    };
    static Constraint notNullConstraint(const QString& column);

    void createTable(TokenStream& in, bool temporary);
    void alterTable(TokenStream& in);
    // The partition clauses of ALTER TABLE (and of a materialized view's container table); false for another clause.
    bool alterTablePartitions(TokenStream& in, qint64 tableId);
    void dropTable(TokenStream& in);
    // Drops a table with its dependent objects; foreign keys of other tables referencing it need cascade, except
    // those of the tables dropped with it.
    void dropTableById(qint64 id, bool cascade, const QSet<qint64>& droppedWith = {});
    // Drops the foreign keys of other tables that refer to a table (ORA-02449 without CASCADE unless their tables go
    // too) and gives those tables, to be made again.
    std::vector<qint64> dropReferencingKeys(qint64 id, bool cascade, const QSet<qint64>& droppedWith);

    // The recycle bin (recyclebin.cpp).
    // The recyclebin parameter of the session, else of the instance.
    bool recycleBinOn() const;
    bool canMoveToRecycleBin(qint64 tableId, const QString& owner) const;
    // ORA-38301 for an object in the recycle bin.
    void refuseRecycleBinObject(qint64 objectId) const;
    // DROP TABLE without PURGE: the table with its dependants goes into the recycle bin.
    void moveToRecycleBin(qint64 tableId, bool cascade);
    // Records an object in the recycle bin under a new system name.
    void binObject(qint64 objectId, const QString& type, qint64 baseId, const QString& dropTime);
    // The object of the recycle bin a name gives: its name there or its original name (of several, the newest or the
    // oldest); `missing` when there is none.
    qint64 recycleBinObject(const QString& owner, const QString& name, const QString& type, bool newest,
        const ddlsupport::StatementError& missing) const;
    // FLASHBACK TABLE ... TO BEFORE DROP [RENAME TO name].
    void flashbackTable(TokenStream& in);
    // PURGE TABLE | INDEX | RECYCLEBIN | DBA_RECYCLEBIN | TABLESPACE ... [USER ...].
    void purge(TokenStream& in);
    void truncateTable(TokenStream& in);
    // ANALYZE TABLE ... COMPUTE, ESTIMATE or DELETE STATISTICS; the other forms check nothing and keep nothing.
    void analyze(TokenStream& in);
    // ANALYZE INDEX ... VALIDATE STRUCTURE: the index's leaf figures become the session's INDEX_STATS row
    // (ddlindexstats.cpp); the other forms of ANALYZE INDEX keep nothing.
    void analyzeIndex(TokenStream& in);
    // The figures of a B-tree index over its table's rows: its leaf rows (rows whose key is not wholly null),
    // distinct keys and the rows of the most repeated key.
    struct IndexFigures
    {
        qint64 leafRows = 0;
        qint64 distinctKeys = 0;
        qint64 mostRepeatedKey = 0;
    };
    IndexFigures indexFigures(qint64 indexId);
    void analyzeCluster(TokenStream& in);
    void createIndex(TokenStream& in, bool unique, bool bitmap = false);
    // REBUILD, UNUSABLE, RENAME TO, VISIBLE / INVISIBLE, usage monitoring and physical attributes (ddlindexes.cpp).
    void alterIndex(TokenStream& in);
    void stampUsageMonitoring(qint64 indexId, bool start);
    void dropIndex(TokenStream& in);
    void createView(TokenStream& in, bool orReplace, bool force);
    // A view's query as its owner reads it: names in the owner's schema, privileges granted to the owner directly or
    // to PUBLIC. An object the creating session reaches only through its roles is ORA-01031. The stored functions it
    // calls run with the owner's rights.
    Translation translateForOwner(const QString& owner, const Select& select, const QString& sql);
    void refuseUnknownViewColumn(const TokenStream& in, const QString& storage, qsizetype textStart);
    void dropView(TokenStream& in);
    // Views and synonyms compiled and renamed (ddlviews.cpp).
    // A view's query translated for its owner and made the SQLite view `storage`: its columns, named by the aliases,
    // and what it reads. `strictAliases`: ORA-01730 when their number differs, otherwise such aliases are passed over.
    struct StoredViewQuery
    {
        std::vector<OutputColumn> columns;
        QSet<qint64> referenced;
    };
    StoredViewQuery storeViewQuery(const QString& owner, const QString& storage, const TokenStream& in,
        const Select& select, qsizetype textStart, const QStringList& aliases, bool strictAliases);
    // The columns and dependencies of a view whose query compiled; it stands VALID without errors.
    void recordViewQuery(qint64 viewId, const StoredViewQuery& query);
    // A view whose query failed: INVALID with the error in USER_ERRORS, its aliases columns of no known type.
    void markViewInvalid(qint64 viewId, const platform::db::DatabaseError& error, const QStringList& aliases);
    // ALTER VIEW ... COMPILE: the view's query translated anew.
    void alterView(TokenStream& in);
    void compileView(qint64 viewId);
    void translateView(qint64 viewId);
    void renameStoredView(qint64 viewId, const QString& storage, const QString& newStorage);
    void invalidateDependentViews(qint64 objectId);
    // ALTER [PUBLIC] SYNONYM ... COMPILE: VALID when what it names is there.
    void alterSynonym(TokenStream& in, bool isPublic);
    // The time of an object's last DDL, without changing what depends on it.
    void stampDdlTime(qint64 objectId);
    void createSequence(TokenStream& in);
    // Reads sequence options up to the end of the statement or a closing parenthesis.
    static SequenceOptions parseSequenceOptions(TokenStream& in);
    qint64 insertSequence(const QString& owner, const QString& name, const SequenceOptions& options);
    void alterSequence(TokenStream& in);
    void dropSequence(TokenStream& in);
    bool numbersIdentity(qint64 sequenceId);
    void createSynonym(TokenStream& in, bool orReplace, bool isPublic);
    void dropSynonym(TokenStream& in, bool isPublic);
    void comment(TokenStream& in);
    void createUser(TokenStream& in);
    void alterUser(TokenStream& in);
    void dropUser(TokenStream& in);
    void createRole(TokenStream& in);
    void alterRole(TokenStream& in);
    void dropRole(TokenStream& in);
    // Users and roles (ddlusers.cpp): one clause of CREATE or ALTER USER, false when there is none at the position.
    bool applyUserClause(const QString& name, TokenStream& in);
    void setDefaultRoles(const QString& user, TokenStream& in);
    void grantRole(const QString& grantee, const QString& role, bool withAdminOption);
    void setAuthentication(const QString& name, TokenStream& in);
    // PERMANENT, TEMPORARY or UNDO.
    QString tablespaceContents(const QString& tablespace) const;
    void setUserColumn(const QString& name, const QString& column, const QVariant& value);
    void grant(TokenStream& in);
    void revoke(TokenStream& in);
    void grantObjectPrivilege(const ObjectRef& object, const QString& privilege, const QStringList& columns,
        const QStringList& grantees, bool withOption);
    void revokeGrantsPassedOn(qint64 objectId, const QString& grantor);
    // Others get a privilege on a view only when its owner may pass it on for every object of another schema the
    // view reads (the privilege WITH GRANT OPTION); ORA-01720 otherwise.
    void requireGrantOptionOfViewBases(const ObjectRef& view, const QString& privilege) const;
    void createStoredUnit(TokenStream& in, bool orReplace, const QString& kind);
    // Object and collection types (ddltypes.cpp): the catalog rows of a type's head, read after its name.
    void recordTypeHead(qint64 id, TokenStream& in, QueryParser& parser);
    // One method of an object type's head: its kind, parameters (SELF first for member methods and constructors)
    // and result.
    void recordMethod(qint64 typeId, int methodNo, TokenStream& in, QueryParser& parser);
    void storeSystemTrigger(
        TokenStream& in, qint64 id, const QString& timing, const QStringList& events, qsizetype nameStart);
    // NESTED TABLE column STORE AS name [RETURN [AS] LOCATOR|VALUE] [(...)]: the storage by column.
    struct NestedTableStorage
    {
        QString name;
        QString returnType = QStringLiteral("VALUE");
        bool userSpecified = false; // its own storage clause
    };
    static bool readNestedTableClause(TokenStream& in, QHash<QString, NestedTableStorage>& storage);
    // Each nested-table column names its storage and each storage names a nested-table column (ORA-22913,
    // ORA-22912).
    void checkNestedTables(const std::vector<ColumnSpec>& columns, const QHash<QString, NestedTableStorage>& storage);
    // The storage kept for the nested-table views.
    void storeNestedTables(qint64 tableId, const QHash<QString, NestedTableStorage>& storage);
    // The object type of an object table's or object view's rows, and how the rows are identified.
    struct ObjectTable
    {
        QString owner;
        QString type;
        QString identifier = QStringLiteral("SYSTEM GENERATED");
        QString identifierColumns; // an object view's WITH OBJECT IDENTIFIER (...)
        qint64 superviewId = 0; // an object view's UNDER superview
    };
    // CREATE TABLE ... OF type [(attribute defaults and constraints)] [OBJECT IDENTIFIER IS ...], read after OF:
    // the type's attributes become the columns.
    ObjectTable readObjectTable(
        TokenStream& in, QueryParser& parser, std::vector<ColumnSpec>& columns, std::vector<Constraint>& constraints);
    void storeObjectTable(qint64 tableId, const ObjectTable& table);
    // CREATE VIEW ... OF type WITH OBJECT IDENTIFIER (DEFAULT | (attributes)) or UNDER superview, read after OF: the
    // type's attributes name the view's columns.
    ObjectTable readObjectView(TokenStream& in, QueryParser& parser, QStringList& columns);
    // An object view with subviews gives their rows too, and each view of a hierarchy gives each row's object (of
    // the row's own type) in its hidden column SYS_NC_ROWINFO$: the view is made again from its query and its
    // current subviews, then so are the views above it.
    void rebuildViewHierarchy(qint64 viewId);
    // SCOPE IS table of a REF column, read after SCOPE: the object table of the REF's type (ORA-22886, ORA-22887).
    qint64 readScopeTable(TokenStream& in, QueryParser& parser, const QString& refType);
    // SCOPE FOR (column) IS table among a table's columns and constraints, read after SCOPE.
    void readScopeFor(TokenStream& in, QueryParser& parser, std::vector<ColumnSpec>& columns);
    void storeReferenceScopes(qint64 tableId, const std::vector<ColumnSpec>& columns);
    // Whether a table column, an attribute, a collection's element or a subtype is of the type.
    bool typeHasDependants(const QString& owner, const QString& name) const;
    bool isIncompleteType(qint64 id) const;
    // Gives a subtype its supertype's attributes and methods, marked inherited, ahead of its own ones:
    // {inherited attributes, inherited methods}.
    std::pair<int, int> inheritMembers(qint64 subtypeId, qint64 supertypeId);
    // ALTER TYPE ... ADD | DROP | MODIFY ATTRIBUTE, ADD | DROP a method, MODIFY LIMIT | ELEMENT TYPE, [NOT] FINAL,
    // [NOT] INSTANTIABLE with INVALIDATE or CASCADE (ddltypechanges.cpp), read after the type's name.
    void alterType(TokenStream& in, QueryParser& parser, qint64 id, const QString& owner, const QString& name);
    // DROP TYPE ... FORCE of a type in use: its columns go, the types that use it are left INVALID.
    void dropTypeInUse(const QString& owner, const QString& name);
    // The object tables of a changed type take its attributes as columns: added, dropped or widened.
    void followingTables(
        const QString& type, const QStringList& before, const QStringList& after, const QSet<QString>& widened);
    // The objects a column stores, each attribute moved to where `layouts` (by type) puts it.
    void relayValues(const QString& storage, const QString& column, const QHash<QString, std::vector<int>>& layouts);
    // The ALTER TYPE statement added to the type's source.
    void keepAlteration(qint64 typeId, const QString& statement);
    void dropStoredUnit(TokenStream& in, const QString& kind);
    // ALTER ... COMPILE, and ALTER TRIGGER ... ENABLE | DISABLE.
    void alterStoredUnit(TokenStream& in, const QString& kind);
    void rename(TokenStream& in);

    // Materialized views (ddlmaterializedviews.cpp).
    void createMaterializedView(TokenStream& in);
    void alterMaterializedView(TokenStream& in);
    void dropMaterializedView(TokenStream& in);
    // Drops the materialized view's definition and object, leaving its refresh group.
    void dropMaterializedViewObject(qint64 id);

    // Materialized view logs (ddlmviewlogs.cpp).
    void createMaterializedViewLog(TokenStream& in);
    void alterMaterializedViewLog(TokenStream& in);
    void dropMaterializedViewLog(TokenStream& in);
    // The log table of a master table's log, 0 for none.
    qint64 materializedViewLogTable(qint64 masterId) const;
    // Drops the log of a master table, when it has one.
    void dropMaterializedViewLogOf(qint64 masterId);
    // ORA-32417 for the table of a log dropped as a table.
    void refuseDroppingLogTable(qint64 tableId, const QString& owner, const QString& name) const;
    // ORA-23413 for a master table of a fast-refreshed materialized view that has no log.
    void requireMaterializedViewLogs(const QSet<qint64>& masters) const;
    // The columns a log table gets for what `after` records beyond `before` (all of them, with those that describe
    // a change, for a new log); ORA-12014 for a primary key the master lacks, ORA-12041 for the ROWIDs of an
    // index-organized table, ORA-12026 for a filter column of the primary key.
    QStringList logColumns(qint64 masterId, const QString& owner, const QString& name,
        const MaterializedViewLogContents& before, const MaterializedViewLogContents& after);

    // Clusters (ddlclusters.cpp).
    // CLUSTER cluster (columns) of CREATE TABLE: the cluster and the table's columns making its key.
    struct ClusterPlacement
    {
        QStringList cluster;
        QStringList columns;
    };
    void createCluster(TokenStream& in);
    void alterCluster(TokenStream& in);
    void dropCluster(TokenStream& in);
    void truncateCluster(TokenStream& in);
    // CREATE INDEX ... ON CLUSTER, after the ON.
    void createClusterIndex(TokenStream& in, const QString& owner, const QString& name, bool unique, bool bitmap);
    bool readClusterPlacement(TokenStream& in, std::optional<ClusterPlacement>& into);
    void placeInCluster(qint64 tableId, const ClusterPlacement& placement);
    // The cluster the name gives; ORA-00943 when there is none.
    std::pair<qint64, QString> clusterOf(const QStringList& parts) const;

    // Partitioned tables and indexes (ddlpartitions.cpp).
    // PARTITION BY ... at the reading position, when there is one.
    bool readPartitioning(TokenStream& in, std::optional<PartitioningClause>& into);
    // One partition after its PARTITION keyword; with a subpartition method, also its subpartitions.
    PartitionDescription readPartition(TokenStream& in, const QString& method, const QString& subMethod = {});
    // "INTO (PARTITION a ..., PARTITION b ...)" of a split; word is PARTITION or SUBPARTITION.
    std::pair<PartitionDescription, PartitionDescription> readSplitInto(
        TokenStream& in, QStringView word, const QString& subMethod = {});
    // SUBPARTITION BY ... [SUBPARTITIONS n] [SUBPARTITION TEMPLATE ...] at the reading position, when there is one.
    void readSubpartitioning(TokenStream& in, PartitioningClause& clause);
    // (SUBPARTITION ..., ...) at the reading position.
    std::vector<PartitionDescription> readSubpartitionList(TokenStream& in, const QString& subMethod);
    // Keeps the subpartitioning of a table and its template.
    void storeSubpartitioning(qint64 tableId, const PartitioningClause& clause);
    // The subpartitions of a new partition: those it lists, its number of them, the template's, or the default
    // ones (the table's number of hash subpartitions, one DEFAULT or MAXVALUE subpartition).
    void storeSubpartitions(
        qint64 tableId, const QString& partition, const PartitionDescription& given, const QStringList& storeIn = {});
    QString systemSubpartitionName(qint64 objectId) const;
    // INTERVAL (...) after the keys of PARTITION BY RANGE, when there is one.
    void readInterval(TokenStream& in, PartitioningClause& clause);
    // ORA-14750/14751/14752/14761 for what an INTERVAL table cannot have; keeps the interval.
    void storeInterval(qint64 tableId, const PartitioningClause& clause);

    // RENAME, MODIFY, MOVE, TRUNCATE, EXCHANGE, DROP, SPLIT and MERGE SUBPARTITION of a composite partitioned table.
    void alterSubpartitions(TokenStream& in, qint64 tableId, const PartitionScheme& scheme);
    // ORA-14629 for the only subpartition of a partition; the rows of those dropped go with them.
    void dropSubpartitions(TokenStream& in, qint64 tableId, const PartitionScheme& scheme);
    void splitSubpartition(TokenStream& in, qint64 tableId, const PartitionScheme& scheme);
    // ORA-14637, 14638, 14647, 14209 and 14210 for subpartitions that cannot be merged.
    void mergeSubpartitions(TokenStream& in, qint64 tableId, const PartitionScheme& scheme);
    // MODIFY PARTITION ... COALESCE SUBPARTITION: its last hash subpartition goes, its rows hashed again.
    void coalesceSubpartition(qint64 tableId, const PartitionScheme& scheme, size_t partition);
    // A new subpartition's name: the one given, unless a partition or another subpartition (but those in `reusable`)
    // has it, or a system name.
    QString newSubpartitionName(
        qint64 tableId, const PartitionScheme& scheme, const QString& given, const QStringList& reusable) const;
    bool subpartitionHasRows(qint64 tableId, const PartitionScheme& scheme, size_t partition, size_t sub) const;
    void insertSubpartition(qint64 tableId, const QString& partition, const QString& name, double position,
        const QString& highValue, const QStringList& bounds, const QString& tablespace);
    void dropSubpartitionRow(qint64 tableId, const QString& name);
    void renumberSubpartitions(qint64 tableId, const QString& partition);
    // After subpartitions were dropped, split or merged: the table's check of its key, its LOCAL indexes and, when
    // rows went or moved, its global ones (unless UPDATE INDEXES) and the materialized views reading it.
    void subpartitionsChanged(qint64 tableId, bool hadRows, bool updateIndexes);
    // A subpartition as the catalog keeps it, for the partitions a split makes of its partition.
    struct KeptSubpartition
    {
        QString highValue;
        QStringList bounds;
        QString tablespace;
    };
    std::vector<KeptSubpartition> keptSubpartitions(qint64 tableId, const QString& partition) const;
    // The subpartitions of a partition a split made: those given, the template's, or those of the partition split.
    void inheritSubpartitions(qint64 tableId, const QString& partition, const PartitionDescription& given,
        const std::vector<KeptSubpartition>& kept);
    // SPLIT: the bounds (and their text) left to the second part when the first takes `bounds` of partition `index`
    // (shown as `shownNow`); ORA-14080 for a RANGE point outside it, ORA-14312, 14313 (14623) or 14314 for LIST
    // values.
    std::pair<QStringList, QString> splitRemainder(const PartitionScheme& scheme, size_t index,
        const QStringList& bounds, const QString& shownNow, bool subpartition) const;
    // MERGE: the bounds of partitions `low` and `high` together, and their text; ORA-14274 (14209) for RANGE
    // partitions not adjacent, ORA-14275 (14210) for the lower one's name given to the result.
    std::pair<QStringList, QString> mergedBounds(const PartitionScheme& scheme, size_t low, size_t high,
        const QString& lowShown, const QString& highShown, const QString& into, bool subpartition) const;
    void markGlobalIndexesUnusable(qint64 tableId);
    // MODIFY PARTITION ... ADD SUBPARTITION.
    void addSubpartition(TokenStream& in, qint64 tableId, const PartitionScheme& scheme, size_t partition);
    // A bound as SQLite literals, and as Oracle shows it (HIGH_VALUE); ORA-14017/14018/14019.
    std::pair<QStringList, QString> partitionBound(
        const QStringList& texts, const PartitionScheme& scheme, qint64 tableId);
    int compareRangeBounds(const QStringList& a, const QStringList& b) const;
    // ORA-14037/14074 for a RANGE bound not above the last one, ORA-14312/14323 for a LIST value taken.
    void checkNewBound(
        const PartitionScheme& scheme, const QString& name, const QStringList& bounds, bool adding) const;
    QString systemPartitionName(qint64 objectId, const QStringList& taken) const;
    void insertPartition(qint64 objectId, double position, const QString& name, const QString& highValue,
        const QStringList& bounds, const PhysicalAttributes& attributes, const QString& base);
    QString highValueOf(qint64 objectId, const QString& name) const;
    void renumberPartitions(qint64 objectId);
    // The partitions of a table, or (indexId) of a GLOBAL index on it.
    void storePartitioning(qint64 tableId, const PartitioningClause& clause, qint64 indexId = 0);
    // PARTITION BY REFERENCE: (constraint) [(PARTITION name ..., ...)] after the method.
    void readReferencePartitioning(TokenStream& in, PartitioningClause& clause);
    // ORA-14651 to 14655, 14659 and 14660 for a foreign key or parent that cannot place the rows; the partitions
    // of the parent, named as its own unless the clause names them.
    void storeReferencePartitioning(qint64 tableId, const PartitioningClause& clause);
    // The tables partitioned by reference to this one.
    std::vector<qint64> referenceChildren(qint64 parentId) const;
    // True when a child table (partitioned by reference) has rows in its partition at `index`.
    bool hasReferencingRows(qint64 parentId, size_t index) const;
    // Deletes the rows of the child tables' (and their children's) partitions at `index`.
    void removeReferencingRows(qint64 parentId, size_t index);
    // After the parent's partitions were added, dropped, split, merged or coalesced (`before`: their names before):
    // the child tables' partitions follow, named as the parent's new ones.
    void carryToReferenceChildren(qint64 parentId, const QStringList& before);
    // ORA-14650 for a constraint that partitions a table by reference.
    void refuseChangingPartitioningConstraint(qint64 constraintId) const;
    // ORA-14656 while a table partitioned by reference to it is not dropped with it.
    void refuseDroppingReferenceParent(qint64 parentId, const QSet<qint64>& droppedWith) const;
    void storePartitionAttributes(qint64 objectId, const QString& name, const PhysicalAttributes& attributes);
    // A partition named at the reading position: its name or FOR (key values); ORA-02149 for none.
    size_t partitionAt(TokenStream& in, const PartitionScheme& scheme, qint64 tableId);
    // A subpartition named at the reading position: its name or FOR (the partitioning and subpartitioning keys'
    // values); ORA-14251 for none.
    std::pair<size_t, size_t> subpartitionAt(TokenStream& in, const PartitionScheme& scheme, qint64 tableId);
    // (key values) at the reading position: the SQL of each of `keys`.
    PartitionScheme::ColumnSql keyValuesFor(TokenStream& in, const QStringList& keys, qint64 tableId);
    bool partitionHasRows(qint64 tableId, const PartitionScheme& scheme, size_t index) const;
    // ADD, DROP, TRUNCATE, RENAME, SPLIT, MERGE, EXCHANGE, MOVE, MODIFY and COALESCE PARTITION.
    void alterPartitions(TokenStream& in, qint64 tableId);
    void changeListValues(
        qint64 tableId, const PartitionScheme& scheme, size_t index, const QStringList& texts, bool add);
    // ORA-14095 for a partitioned table in place of a partition, ORA-14291, 14292 and 14294 for a table that cannot
    // take the place of a composite partition.
    void exchangePartition(qint64 tableId, const PartitionScheme& scheme, size_t index, qint64 other);
    // The rows of another table with the same columns change places with those `rowsOf` takes; ORA-14099 when one
    // of theirs would not be among them.
    void exchangeRows(
        qint64 tableId, const std::function<QString(const PartitionScheme::ColumnSql&)>& rowsOf, qint64 other);
    // The partitions of the table's LOCAL indexes follow its own; those of `unusable` become UNUSABLE.
    void syncLocalIndexes(qint64 tableId, const QStringList& unusable);
    // LOCAL [(partitions)] or GLOBAL PARTITION BY ... at the reading position, when there is one.
    bool readIndexPartitioning(TokenStream& in, IndexPartitioning& into);
    // ORA-14038 for a GLOBAL index that is not prefixed, ORA-14021 for a RANGE one without a MAXVALUE partition,
    // ORA-25113 for a bitmap one.
    void storeIndexPartitioning(
        qint64 indexId, qint64 tableId, bool unique, bool bitmap, const IndexPartitioning& partitioning);
    void storeLocalIndex(qint64 indexId, qint64 tableId, bool unique, const std::vector<PartitionDescription>& given);
    // The subpartitions LOCAL (PARTITION ... (SUBPARTITION ...)) names or places: ORA-14186 for a list that does not
    // match the table partition's subpartitions, ORA-14187 on a table without subpartitions, ORA-14159 for a name
    // the index shows twice.
    void storeLocalSubpartitions(
        qint64 indexId, const PartitionScheme& table, const std::vector<PartitionDescription>& given);
    void storeGlobalIndex(qint64 indexId, qint64 tableId, bool bitmap, const PartitioningClause& clause);
    // ALTER INDEX ... of a partition, or of a partitioned index as a whole; false when the statement is neither.
    bool alterIndexPartitions(TokenStream& in, qint64 indexId);
    void dropGlobalIndexPartition(qint64 indexId, const PartitionScheme& scheme, const QString& partition);

    // Indextypes and domain indexes (ddlindextypes.cpp).
    // INDEXTYPE IS indextype [PARAMETERS ('...')] of CREATE INDEX.
    struct DomainIndex
    {
        QString indextypeOwner;
        QString indextypeName;
        QString parameters;
    };
    void createIndextype(TokenStream& in, bool orReplace);
    void dropIndextype(TokenStream& in);
    static bool readDomainIndexClause(TokenStream& in, std::optional<DomainIndex>& into);
    // PARAMETERS ('...') at the reading position, when there is one.
    static std::optional<QString> readDomainParameters(TokenStream& in);
    // The indextype a domain index names, resolved to its owner (ORA-29833); ORA-29850 for an index that is not on
    // plain columns in ascending order, ORA-29851 for more than one column, ORA-29855 for a column the text
    // indextypes cannot index.
    void checkDomainIndex(DomainIndex& index, qint64 tableId, const QStringList& columns, bool plain);
    void storeDomainIndex(qint64 indexId, const DomainIndex& index);
    // ALTER INDEX ... [REBUILD] PARAMETERS ('...') of a domain index (ORA-02243 for another index).
    void alterDomainIndex(qint64 indexId, const std::optional<QString>& parameters, bool rebuild);

    // Database links, directories, tablespaces and profiles (ddlserverobjects.cpp); false when the statement
    // names none of them.
    // Dimensions (ddldimensions.cpp); ORA-30333 for one that is not there.
    void createDimension(TokenStream& in);
    void alterDimension(TokenStream& in);
    void dropDimension(TokenStream& in);
    qint64 existingDimension(const QStringList& parts, const QString& anyPrivilege);
    bool createServerObject(TokenStream& in, bool orReplace);
    bool alterServerObject(TokenStream& in);
    bool dropServerObject(TokenStream& in);
    void createDatabaseLink(TokenStream& in, bool isPublic);
    void dropDatabaseLink(TokenStream& in, bool isPublic);
    void createDirectory(TokenStream& in, bool orReplace);
    void dropDirectory(TokenStream& in);
    void createTablespace(TokenStream& in, const QString& contents, bool bigFile);
    void alterTablespace(TokenStream& in);
    void dropTablespace(TokenStream& in);
    // ALTER DATABASE DATAFILE/TEMPFILE 'file' RESIZE | AUTOEXTEND | ONLINE | OFFLINE.
    void alterDataFile(TokenStream& in);
    void alterDatabaseLogfile(TokenStream& in);
    // RESIZE n or AUTOEXTEND ... of one file, to the end of the statement.
    void changeDataFile(TokenStream& in, qint64 fileId, int error);
    // Makes the files of a tablespace and records them (ORA-01537 for a file the database has already).
    void addDataFiles(const std::vector<DataFileSpec>& files, const QString& tablespace, bool temporary);
    // Full path of a file a statement names, as the files of the tablespaces are kept and shown.
    QString dataFilePath(const QString& given) const;
    void createProfile(TokenStream& in);
    void alterProfile(TokenStream& in);
    void dropProfile(TokenStream& in);
    void setProfileLimits(TokenStream& in, const QString& profile);
    // The name when such a tablespace (ORA-00959) or profile (ORA-02380) exists.
    QString existingTablespace(const QString& name) const;
    QString existingProfile(const QString& name) const;
    // The directory a GRANT or REVOKE names after ON DIRECTORY (ORA-04043 when there is none).
    ObjectRef directory(const QString& name) const;
    // Rollback segments (ddlrollbacksegments.cpp): ORA-30019 while the database manages undo itself.
    void createRollbackSegment(TokenStream& in, bool isPublic);
    void alterRollbackSegment(TokenStream& in);
    void dropRollbackSegment(TokenStream& in);
    void requireManualUndo() const;
    // The status of a rollback segment (ORA-01534 when there is none).
    QString rollbackSegmentStatus(const QString& name) const;
    // Libraries and Java (ddllibraries.cpp).
    void createLibrary(TokenStream& in, bool orReplace);
    void dropLibrary(TokenStream& in);
    // Java classes, resources and sources (ddljava.cpp).
    void createJava(TokenStream& in);
    void alterJava(TokenStream& in);
    void dropJava(TokenStream& in);
    ObjectRef privilegeObject(TokenStream& in);
    std::optional<ObjectRef> findJavaObject(const QString& owner, const QString& name) const;
    QByteArray readJavaContents(TokenStream& in);
    // A file of a directory object the user may read; ORA-22285 for a directory that is not there or not readable.
    QByteArray readDirectoryFile(const QString& directoryName, const QString& fileName);
    // The classes a loaded class names that are neither the runtime's nor loaded in its owner's schema or SYS's.
    QStringList unresolvedJavaReferences(const QString& owner, qint64 id) const;
    // Resolves a class or compiles a source; false when it stands INVALID with errors.
    bool compileJava(qint64 id);
    bool setJavaStatus(qint64 id, const QStringList& errors, bool valid = true);

    ColumnSpec parseColumn(TokenStream& in, QueryParser& parser, std::vector<Constraint>& constraints);
    Constraint parseConstraint(TokenStream& in, QueryParser& parser, const QString& column);
    // ENABLE, DISABLE, [NO]VALIDATE, [NO]RELY, DEFERRABLE ..., USING INDEX ... after a constraint.
    void parseConstraintState(TokenStream& in, Constraint& c);
    // A column's data type: an Oracle type, or an object type of the catalog (ORA-00902 for neither).
    QString columnType(TokenStream& in, QueryParser& parser);
    // ORA-00910 for a length longer than the column's kind holds.
    static void refuseLengthTooLong(const OracleType& type);
    // The catalog columns that describe an attribute's or a collection element's type.
    struct TypeColumns
    {
        QVariant modifier, owner, name, length, precision, scale, charUsed;
    };
    TypeColumns readType(TokenStream& in, QueryParser& parser);
    static TypeColumns typeColumns(const QString& declared);
    // A method parameter's or result's type: a user type, or a built-in type by its name.
    TypeColumns readParameterType(TokenStream& in, QueryParser& parser);
    // Reads the storage and physical clauses to the end; the tablespace they name (ORA-00959), or empty.
    QString skipPhysicalClauses(TokenStream& in);

    std::pair<QString, QString> ownerAndName(const QStringList& parts) const;
    void requirePrivilege(const QString& owner, const QString& own, const QString& any) const;
    // An index of owner on a table (or cluster) of tableOwner: CREATE ANY INDEX unless both are the user's.
    void requireIndexPrivilege(const QString& owner, const QString& tableOwner) const;
    qint64 addObject(const QString& owner, const QString& name, const QString& type, int nameSpace,
        const QString& storage, const QString& generated = QStringLiteral("N"));
    qint64 findObject(const QString& owner, const QString& name, const QString& type) const;
    qint64 tableId(const QStringList& parts, const QString& anyPrivilege);
    void addColumn(qint64 tableId, int columnId, const ColumnSpec& column);
    void setColumnType(qint64 tableId, const QString& column, const QString& type);
    // Drops a column with the constraints and indexes on it; the table is rebuilt by the caller.
    void dropColumn(qint64 tableId, const QString& column);
    // Identity, virtual, invisible and DEFAULT ON NULL columns (ddlcolumns.cpp).
    // GENERATED ... AS IDENTITY, GENERATED ALWAYS AS (expr) [VIRTUAL], INVISIBLE / VISIBLE after a column's name.
    void parseGeneratedColumn(TokenStream& in, QueryParser& parser, ColumnSpec& column);
    // Keeps what a new column's clauses ask for: its identity sequence, its virtual expression's type.
    void addColumnRules(qint64 tableId, const ColumnSpec& column);
    // ALTER TABLE ... MODIFY of an identity (its generation and sequence, DROP IDENTITY), of visibility and of
    // DEFAULT ON NULL.
    void modifyColumnRules(qint64 tableId, const ColumnSpec& column);
    void dropIdentity(qint64 tableId, const QString& column);
    // Column ids in "*" order: the visible columns first, then the invisible ones.
    void renumberColumns(qint64 tableId);
    void requireReferences(const QString& owner, const QStringList& parent, const QStringList& columns) const;
    void addConstraint(qint64 tableId, const QString& owner, Constraint constraint);
    // ALTER TABLE ... ENABLE/DISABLE/MODIFY of a constraint (ddlconstraints.cpp).
    void changeConstraintState(TokenStream& in, qint64 tableId, const QString& owner);
    // The index that keeps a primary or unique key, adopted or made; ORA-02437/ORA-02299 for duplicate keys.
    void attachIndex(qint64 conId, qint64 tableId, const QString& owner, const Constraint& c);
    void createKeyIndex(qint64 tableId, const QString& owner, const QString& name, const QStringList& columns,
        bool unique, bool generated, const Constraint& c);
    // The physical and partitioning clauses of USING INDEX for the index a key made.
    void storeKeyIndexClauses(qint64 indexId, qint64 tableId, bool unique, const Constraint& c);
    // Adds the engine's own unique index beside a key's index that does not keep its values unique by itself.
    void keepKeyUnique(qint64 conId);
    // Drops the key's index when the constraint made it, and the engine's own unique index beside an adopted one.
    void detachIndex(qint64 conId);
    static QString keyIndexStorage(const QString& owner, const QString& constraintName);
    struct NamedConstraint
    {
        qint64 conId;
        QString name; // OWNER.NAME
        QString type;
    };
    // The error number and the name of the first of the constraints the rows of its table break; none when they
    // all hold.
    static std::optional<std::pair<int, QString>> firstBroken(
        sqlite3* db, const SessionIdentity& who, const std::vector<NamedConstraint>& constraints);
    // The column lists of the table's primary and unique keys ("A,B").
    QStringList keyColumns(qint64 tableId) const;
    QString storageOf(qint64 objectId) const;
    // The SQLite name for the storage of an object made or renamed: its owner and name joined by a dot, unless
    // SQLite, which compares names without regard to ASCII case, already holds that name for another object
    // ("orders" beside "ORDERS"); then "#" and the first number that makes it free.
    QString freeStorageName(const QString& owner, const QString& name) const;
    void setNullable(qint64 tableId, qint64 conId, bool nullable);
    // ORA-02293 / ORA-02298 naming the first enabled and validated check or foreign key the rows break.
    void validateConstraints(qint64 tableId);
    // `expressions`: the Oracle texts of the indexed expressions of a function-based index, by column position.
    void addIndex(qint64 tableId, const QString& owner, const QString& name, const QStringList& columns, bool unique,
        bool generated, const QHash<int, QString>& expressions = {});
    QString indexExpressionText(const QString& text, qint64 tableId) const;
    // What sets an index apart from another on the same table: its keys (column or expression, then ASC or DESC)
    // in order, uniqueness, bitmap or not, and partitioning ("", "LOCAL" or "GLOBAL " + method).
    struct IndexShape
    {
        QStringList keys;
        bool unique = false;
        bool bitmap = false;
        QString partitioning;
        bool operator==(const IndexShape&) const = default;
    };
    // ORA-01408 when an index of the table other than the new one and other than a domain index already has
    // exactly this shape: Oracle keeps a second index on a column list only when it differs in uniqueness, bitmap or
    // partitioning.
    void refuseIndexedColumnList(qint64 tableId, qint64 newIndexId, const IndexShape& shape);
    void rebuildTable(qint64 tableId);
    void restorePhysicalDependents(qint64 tableId);
    void createPhysicalIndex(qint64 indexId);
    void dropObject(qint64 objectId);
    // A changed object: its LAST_DDL_TIME, and what depends on it marked INVALID.
    // The triggers on a renamed table name it by its new name in their source and keep their state.
    void renameTriggersTable(qint64 tableId, const QString& table);
    void touch(qint64 objectId);
    // Marks the stored units that depend on an object, directly or through others, INVALID: each compiles again
    // when next used. keepTableTriggers leaves the triggers on the object, a table, as they are.
    void invalidateDependants(qint64 objectId, bool keepTableTriggers = false);
    // The objects recorded as depending on an object, and a new such record.
    std::vector<qint64> dependantsOf(qint64 objectId);
    void addDependency(qint64 objectId, qint64 referencedId);
    QString newConstraintName();
    QString translateExpression(const QString& oracleText, qint64 tableId);

    sqlite3* m_db;
    SessionState& m_state;
    Database& m_database;
    qint64 m_storedUnit = 0;
    bool m_compileFailed = false;
    DataFileChanges m_files;
    QSet<qint64> m_viewsCompiling; // the views being compiled on use, as one view's query uses the next
};

} // namespace platform::db::embedded
