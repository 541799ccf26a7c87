#include "platform/db/embedded/catalog/initparameters.h"

#include "platform/db/embedded/session/sqlite.h"

#include <QHash>
#include <QThread>

namespace platform::db::embedded {

namespace {

constexpr ParameterType B = ParameterType::Boolean;
constexpr ParameterType S = ParameterType::String;
constexpr ParameterType I = ParameterType::Integer;
constexpr ParameterType F = ParameterType::ParameterFile;
constexpr ParameterType G = ParameterType::BigInteger;
constexpr SystemModifiable IMM = SystemModifiable::Immediate;
constexpr SystemModifiable DEF = SystemModifiable::Deferred;
constexpr SystemModifiable NO = SystemModifiable::No;

struct Row
{
    const char* name;
    ParameterType type;
    const char* defaultValue;
    bool session;
    SystemModifiable system;
    const char* allowed;
    const char* description;
    // A numbered family (log_archive_dest_1 ... _31): how many, the name holding %1 for the number.
    int count = 0;
};

// The documented initialization parameters of release 19c, with the defaults of an instance of one CPU set that
// nothing else configures. Values that size memory, processes or files the engine does not have are kept and shown
// only (README).
const Row kRows[] = {
    { "active_instance_count", I, nullptr, false, NO, "1..2", "number of active instances in the cluster database" },
    { "adg_account_info_tracking", S, "LOCAL", false, NO, "LOCAL|GLOBAL",
        "ADG user account info tracked in standby(LOCAL) or in Primary(GLOBAL)" },
    { "adg_redirect_dml", B, "FALSE", true, IMM, nullptr, "Enable DML Redirection from ADG" },
    { "allow_global_dblinks", B, "FALSE", true, IMM, nullptr, "LDAP lookup for DBLINKS" },
    { "allow_group_access_to_sga", B, "FALSE", false, NO, nullptr,
        "Allow read access for SGA to users of Oracle owner group" },
    { "allow_rowid_column_type", B, "FALSE", false, IMM, nullptr, "Allow creation of rowid column" },
    { "approx_for_aggregation", B, "FALSE", true, IMM, nullptr,
        "Replace exact aggregation with approximate aggregation" },
    { "approx_for_count_distinct", B, "FALSE", true, IMM, nullptr,
        "Replace count distinct with approx_count_distinct" },
    { "approx_for_percentile", S, "none", true, IMM, nullptr, "Replace percentile_* with approx_percentile" },
    { "aq_tm_processes", I, "1", false, IMM, "0..40", "number of AQ Time Managers to start" },
    { "archive_lag_target", I, "0", false, IMM, "0..7200",
        "Maximum number of seconds of redos the standby could lose" },
    { "asm_diskgroups", S, nullptr, false, IMM, nullptr, "disk groups to mount automatically" },
    { "asm_diskstring", S, nullptr, false, IMM, nullptr, "disk set locations for discovery" },
    { "asm_power_limit", I, "1", true, IMM, "0..1024", "number of parallel relocations for disk rebalancing" },
    { "asm_preferred_read_failure_groups", S, nullptr, false, IMM, nullptr, "preferred read failure groups" },
    { "audit_file_dest", S, nullptr, false, DEF, nullptr, "Directory in which auditing files are to reside" },
    { "audit_sys_operations", B, "TRUE", false, NO, nullptr, "enable sys auditing" },
    { "audit_syslog_level", S, nullptr, false, NO, nullptr, "Syslog facility and level" },
    { "audit_trail", S, "NONE", false, NO, "NONE|OS|DB|DB, EXTENDED|XML|XML, EXTENDED|TRUE|FALSE",
        "enable system auditing" },
    { "autotask_max_active_pdbs", I, "2", false, IMM, nullptr, "Setting for Autotask Maximum Maintenance PDBs" },
    { "awr_pdb_autoflush_enabled", B, "FALSE", false, IMM, nullptr, "Enable/Disable AWR automatic PDB flushing" },
    { "awr_pdb_max_parallel_slaves", I, "10", false, IMM, "1..30",
        "maximum concurrent AWR PDB MMON slaves per instance" },
    { "awr_snapshot_time_offset", I, "0", false, IMM, nullptr, "Setting for AWR Snapshot Time Offset" },
    { "background_core_dump", S, "partial", false, IMM, "partial|full", "Core Size for Background Processes" },
    { "background_dump_dest", S, nullptr, false, IMM, nullptr, "Detached process dump directory" },
    { "backup_tape_io_slaves", B, "FALSE", false, DEF, nullptr, "BACKUP Tape I/O slaves" },
    { "bitmap_merge_area_size", I, "1048576", false, NO, nullptr, "maximum memory allow for BITMAP MERGE" },
    { "blank_trimming", B, "FALSE", false, NO, nullptr, "blank trimming semantics parameter" },
    { "buffer_pool_keep", S, nullptr, false, NO, nullptr, "Number of database blocks/latches in keep buffer pool" },
    { "buffer_pool_recycle", S, nullptr, false, NO, nullptr,
        "Number of database blocks/latches in recycle buffer pool" },
    { "cell_offload_compaction", S, "ADAPTIVE", true, IMM, "ADAPTIVE|ALWAYS|NEVER", "Cell packet compaction strategy" },
    { "cell_offload_decryption", B, "TRUE", false, IMM, nullptr,
        "enable SQL processing offload of encrypted data to cells" },
    { "cell_offload_parameters", S, nullptr, true, IMM, nullptr, "Additional cell offload parameters" },
    { "cell_offload_plan_display", S, "AUTO", true, IMM, "AUTO|ALWAYS|NEVER", "Cell offload explain plan display" },
    { "cell_offload_processing", B, "TRUE", true, IMM, nullptr, "enable SQL processing offload to cells" },
    { "cell_offloadgroup_name", S, nullptr, false, NO, nullptr, "Set the offload group name" },
    { "circuits", I, nullptr, false, IMM, nullptr, "max number of circuits" },
    { "client_result_cache_lag", G, "3000", false, NO, nullptr, "client result cache maximum lag in milliseconds" },
    { "client_result_cache_size", G, "0", false, NO, nullptr, "client result cache max size in bytes" },
    { "clonedb", B, "FALSE", false, NO, nullptr, "clone database" },
    { "clonedb_dir", S, nullptr, false, NO, nullptr, "CloneDB Directory" },
    { "cluster_database", B, "FALSE", false, NO, nullptr, "if TRUE startup in cluster database mode" },
    { "cluster_database_instances", I, "1", false, NO, nullptr,
        "number of instances to use for sizing cluster db SGA structures" },
    { "cluster_interconnects", S, nullptr, false, NO, nullptr, "interconnects for RAC use" },
    { "commit_logging", S, nullptr, true, IMM, "IMMEDIATE|BATCH", "transaction commit log write behaviour" },
    { "commit_point_strength", I, "1", false, NO, "0..255",
        "Bias this node has toward not preparing in a two-phase commit" },
    { "commit_wait", S, nullptr, true, IMM, "NOWAIT|WAIT|FORCE_WAIT", "transaction commit log wait behaviour" },
    { "commit_write", S, nullptr, true, IMM, nullptr, "transaction commit log write behaviour" },
    { "common_user_prefix", S, "C##", false, NO, nullptr,
        "Enforce restriction on a prefix of a Common User/Role/Profile name" },
    { "compatible", S, "19.0.0", false, NO, nullptr,
        "Database will be completely compatible with this software version" },
    { "connection_brokers", S, "((TYPE=DEDICATED)(BROKERS=1)), ((TYPE=EMON)(BROKERS=1))", false, IMM, nullptr,
        "connection brokers and their settings" },
    { "container_data", S, "ALL", true, IMM, "ALL|CURRENT|CURRENT_DICTIONARY",
        "which containers should data be returned from?" },
    { "containers_parallel_degree", I, "65535", true, IMM, nullptr, "Parallel degree for a CONTAINERS() query" },
    { "control_file_record_keep_time", I, "7", false, IMM, "0..365", "control file record keep time in days" },
    { "control_files", S, nullptr, false, NO, nullptr, "control file names list" },
    { "control_management_pack_access", S, "DIAGNOSTIC+TUNING", false, IMM, "NONE|DIAGNOSTIC|DIAGNOSTIC+TUNING",
        "declares which manageability packs are enabled" },
    { "core_dump_dest", S, nullptr, false, IMM, nullptr, "Core dump directory" },
    { "cpu_count", I, nullptr, false, IMM, nullptr, "maximum number of CPUs" },
    { "cpu_min_count", S, nullptr, false, IMM, nullptr, "minimum number of CPUs required" },
    { "create_bitmap_area_size", I, "8388608", false, NO, nullptr, "size of create bitmap buffer for bitmap index" },
    { "create_stored_outlines", S, nullptr, true, IMM, nullptr, "create stored outlines for DML statements" },
    { "cursor_bind_capture_destination", S, "memory+disk", true, IMM, "off|memory|memory+disk",
        "Allowed destination for captured bind variables" },
    { "cursor_invalidation", S, "IMMEDIATE", true, IMM, "DEFERRED|IMMEDIATE",
        "default for DDL cursor invalidation semantics" },
    { "cursor_sharing", S, "EXACT", true, IMM, "EXACT|FORCE", "cursor sharing mode" },
    { "cursor_space_for_time", B, "FALSE", false, NO, nullptr, "use more memory in order to get faster execution" },
    { "data_guard_sync_latency", I, "0", false, IMM, nullptr, "Data Guard SYNC latency" },
    { "data_transfer_cache_size", G, "0", false, IMM, nullptr, "Size of data transfer cache" },
    { "db_%1k_cache_size", G, "0", false, IMM, nullptr, "Size of cache for %1K buffers", -1 },
    { "db_big_table_cache_percent_target", S, "0", false, IMM, nullptr, "Big table cache target size in percentage" },
    { "db_block_buffers", I, "0", false, NO, nullptr, "Number of database blocks cached in memory" },
    { "db_block_checking", S, "FALSE", true, IMM, "OFF|LOW|MEDIUM|FULL|FALSE|TRUE",
        "header checking and data and index block checking" },
    { "db_block_checksum", S, "TYPICAL", false, IMM, "OFF|TYPICAL|FULL|FALSE|TRUE",
        "store checksum in db blocks and check during reads" },
    { "db_block_size", I, "8192", false, NO, nullptr, "Size of database block in bytes" },
    { "db_cache_advice", S, "ON", false, IMM, "ON|OFF|READY", "Buffer cache sizing advisory" },
    { "db_cache_size", G, "0", false, IMM, nullptr, "Size of DEFAULT buffer pool for standard block size buffers" },
    { "db_create_file_dest", S, nullptr, true, IMM, nullptr, "default database location" },
    { "db_create_online_log_dest_%1", S, nullptr, true, IMM, nullptr, "online log/controlfile destination #%1", 5 },
    { "db_domain", S, nullptr, false, NO, nullptr,
        "directory part of global database name stored with CREATE DATABASE" },
    { "db_file_multiblock_read_count", I, "128", true, IMM, "1..1024", "db block to be read each IO" },
    { "db_file_name_convert", S, nullptr, false, NO, nullptr,
        "datafile name convert patterns and strings for standby/clone db" },
    { "db_files", I, "200", false, NO, "1..65534", "max allowable # db files" },
    { "db_flash_cache_file", S, nullptr, false, NO, nullptr, "flash cache file for default block size" },
    { "db_flash_cache_size", G, "0", false, IMM, nullptr, "flash cache size for db_flash_cache_file" },
    { "db_flashback_retention_target", I, "1440", false, IMM, nullptr,
        "Maximum Flashback Database log retention time in minutes." },
    { "db_index_compression_inheritance", S, "NONE", true, IMM, "TABLESPACE|TABLE|ALL|NONE",
        "options for table or tablespace level compression inheritance" },
    { "db_keep_cache_size", G, "0", false, IMM, nullptr, "Size of KEEP buffer pool for standard block size buffers" },
    { "db_lost_write_protect", S, "NONE", false, IMM, "NONE|TYPICAL|FULL", "enable lost write detection" },
    { "db_name", S, nullptr, false, NO, nullptr, "database name specified in CREATE DATABASE" },
    { "db_performance_profile", S, nullptr, false, NO, nullptr, "Database performance category" },
    { "db_recovery_file_dest", S, nullptr, false, IMM, nullptr, "default database recovery file location" },
    { "db_recovery_file_dest_size", G, "0", false, IMM, nullptr, "database recovery files size limit" },
    { "db_recycle_cache_size", G, "0", false, IMM, nullptr,
        "Size of RECYCLE buffer pool for standard block size buffers" },
    { "db_securefile", S, "PREFERRED", true, IMM, "NEVER|PERMITTED|PREFERRED|ALWAYS|IGNORE|FORCE",
        "permit securefile storage during lob creation" },
    { "db_ultra_safe", S, "OFF", false, NO, "OFF|DATA_ONLY|DATA_AND_INDEX",
        "Sets defaults for other parameters that control protection levels" },
    { "db_unique_name", S, nullptr, false, NO, nullptr, "Database Unique Name" },
    { "db_unrecoverable_scn_tracking", B, "TRUE", true, IMM, nullptr, "Track nologging SCN in controlfile" },
    { "db_writer_processes", I, "1", false, NO, "1..100", "number of background database writer processes to start" },
    { "dbfips_140", B, "FALSE", false, NO, nullptr, "Enable use of crypographic libraries in FIPS mode" },
    { "dbnest_enable", S, "NONE", false, NO, "NONE|CDB_RESOURCE_PDB_ALL", "database Nest enable" },
    { "dbnest_pdb_fs_conf", S, nullptr, false, NO, nullptr, "PDB Filesystem configuration" },
    { "dbwr_io_slaves", I, "0", false, NO, nullptr, "DBWR I/O slaves" },
    { "ddl_lock_timeout", I, "0", true, IMM, "0..1000000", "timeout to restrict the time that ddls wait for dml lock" },
    { "default_sharing", S, "metadata", true, IMM, "none|metadata|data|extended data", "Default sharing clause" },
    { "deferred_segment_creation", B, "TRUE", true, IMM, nullptr, "defer segment creation to first insert" },
    { "dg_broker_config_file%1", S, nullptr, false, IMM, nullptr, "data guard broker configuration file #%1", 2 },
    { "dg_broker_start", B, "FALSE", false, IMM, nullptr, "start Data Guard broker (DMON process)" },
    { "diagnostic_dest", S, nullptr, false, IMM, nullptr, "diagnostic base directory" },
    { "disable_pdb_feature", G, "0", false, NO, nullptr, "Disable features" },
    { "disk_asynch_io", B, "TRUE", false, NO, nullptr, "Use asynch I/O for random access devices" },
    { "dispatchers", S, nullptr, false, IMM, nullptr, "specifications of dispatchers" },
    { "distributed_lock_timeout", I, "60", false, NO, nullptr,
        "number of seconds a distributed transaction waits for a lock" },
    { "dml_locks", I, "2076", false, NO, nullptr, "dml locks - one for each table modified in a transaction" },
    { "dnfs_batch_size", I, "4096", false, NO, nullptr, "Max number of dNFS asynch I/O requests queued per session" },
    { "dst_upgrade_insert_conv", B, "TRUE", false, NO, nullptr,
        "Enables/Disables internal conversions during DST upgrade" },
    { "enable_automatic_maintenance_pdb", B, "TRUE", false, IMM, nullptr,
        "Enable/Disable Automated Maintenance for Non-Root PDB" },
    { "enable_ddl_logging", B, "FALSE", true, IMM, nullptr, "enable ddl logging" },
    { "enable_dnfs_dispatcher", B, "FALSE", false, NO, nullptr, "Enable DNFS Dispatcher" },
    { "enable_goldengate_replication", B, "FALSE", false, IMM, nullptr, "goldengate replication enabled" },
    { "enable_imc_with_mira", B, "FALSE", false, NO, nullptr, "enable IMC with multi instance redo apply" },
    { "enable_pluggable_database", B, "FALSE", false, NO, nullptr, "Enable Pluggable Database" },
    { "enabled_pdbs_on_standby", S, "*", false, IMM, nullptr, "List of Enabled PDB patterns" },
    { "encrypt_new_tablespaces", S, "CLOUD_ONLY", false, IMM, "CLOUD_ONLY|ALWAYS|DDL",
        "whether to encrypt newly created tablespaces" },
    { "event", S, nullptr, false, NO, nullptr, "debug event control - default null string" },
    { "external_keystore_credential_location", S, nullptr, false, NO, nullptr,
        "external keystore credential location" },
    { "fal_client", S, nullptr, false, IMM, nullptr, "FAL client" },
    { "fal_server", S, nullptr, false, IMM, nullptr, "FAL server list" },
    { "fast_start_io_target", I, "0", false, IMM, nullptr, "Upper bound on recovery reads" },
    { "fast_start_mttr_target", I, "0", false, IMM, "0..3600", "MTTR target in seconds" },
    { "fast_start_parallel_rollback", S, "LOW", false, IMM, "FALSE|LOW|HIGH",
        "max number of parallel recovery slaves that may be used" },
    { "file_mapping", B, "FALSE", false, IMM, nullptr, "enable file mapping" },
    { "fileio_network_adapters", S, nullptr, false, NO, nullptr, "Network Adapters for File I/O" },
    { "filesystemio_options", S, "none", false, NO, "none|setall|directIO|asynch",
        "IO operations on filesystem files" },
    { "fixed_date", S, nullptr, false, IMM, nullptr, "fixed SYSDATE value" },
    { "forward_listener", S, nullptr, false, IMM, nullptr, "forward listener" },
    { "gcs_server_processes", I, "0", false, NO, nullptr, "number of background gcs server processes to start" },
    { "global_names", B, "FALSE", true, IMM, nullptr, "enforce that database links have same name as remote database" },
    { "global_txn_processes", I, "1", false, IMM, nullptr,
        "number of background global transaction processes to start" },
    { "hash_area_size", I, "131072", true, NO, nullptr, "size of in-memory hash work area" },
    { "heat_map", S, "OFF", true, IMM, "ON|OFF", "ILM Heatmap Tracking" },
    { "hi_shared_memory_address", I, "0", false, NO, nullptr,
        "SGA starting address (high order 32-bits on 64-bit platforms)" },
    { "hs_autoregister", B, "TRUE", false, IMM, nullptr,
        "enable automatic server DD updates in HS agent self-registration" },
    { "ifile", F, nullptr, false, NO, nullptr, "include file in init.ora" },
    { "ignore_session_set_param_errors", S, nullptr, true, IMM, nullptr,
        "Ignore errors during alter session param set" },
    { "inmemory_adg_enabled", B, "TRUE", false, IMM, nullptr, "Enable IMC support on ADG" },
    { "inmemory_automatic_level", S, "OFF", false, IMM, "OFF|LOW|MEDIUM|HIGH",
        "Enable Automatic In-Memory management" },
    { "inmemory_clause_default", S, nullptr, true, IMM, nullptr, "Default in-memory clause for new tables" },
    { "inmemory_expressions_usage", S, "ENABLE", true, IMM, "STATIC_ONLY|DYNAMIC_ONLY|ENABLE|DISABLE",
        "Controls which In-Memory Expressions are populated in-memory" },
    { "inmemory_force", S, "DEFAULT", false, IMM, "DEFAULT|OFF|BASE_LEVEL|CELLMEMORY_LEVEL",
        "Force tables to be in-memory or not" },
    { "inmemory_max_populate_servers", I, "0", false, IMM, nullptr, "maximum inmemory populate servers" },
    { "inmemory_optimized_arithmetic", S, "DISABLE", false, IMM, "ENABLE|DISABLE",
        "Controls whether or not DSBs are stored in-memory" },
    { "inmemory_query", S, "ENABLE", true, IMM, "ENABLE|DISABLE", "Specifies whether in-memory queries are allowed" },
    { "inmemory_size", G, "0", false, IMM, nullptr, "size in bytes of in-memory area" },
    { "inmemory_trickle_repopulate_servers_percent", I, "1", false, IMM, "0..50",
        "inmemory trickle repopulate servers percent" },
    { "inmemory_virtual_columns", S, "MANUAL", true, IMM, "ENABLE|MANUAL|DISABLE",
        "Controls which user-defined virtual columns are stored in-memory" },
    { "instance_abort_delay_time", I, "0", false, IMM, nullptr,
        "time to delay an internal initiated abort (in seconds)" },
    { "instance_groups", S, nullptr, false, NO, nullptr, "list of instance group names" },
    { "instance_mode", S, "READ-WRITE", false, NO, "READ-WRITE|READ-ONLY|READ-MOSTLY",
        "indicates whether the instance read-only or read-write or read-mostly" },
    { "instance_name", S, nullptr, false, NO, nullptr, "instance name supported by the instance" },
    { "instance_number", I, "0", false, NO, nullptr, "instance number" },
    { "instance_type", S, "RDBMS", false, NO, "RDBMS|ASM|ASMPROXY", "type of instance to be executed" },
    { "java_jit_enabled", B, "TRUE", true, IMM, nullptr, "Java VM JIT enabled" },
    { "java_max_sessionspace_size", I, "0", false, IMM, nullptr, "max allowed size in bytes of a Java sessionspace" },
    { "java_pool_size", G, "0", false, IMM, nullptr, "size in bytes of java pool" },
    { "java_restrict", S, "none", false, NO, "none|all", "Restrict Java VM Access" },
    { "java_soft_sessionspace_limit", I, "0", false, IMM, nullptr,
        "warning limit on size in bytes of a Java sessionspace" },
    { "job_queue_processes", I, "4000", false, IMM, "0..4000", "maximum number of job queue slave processes" },
    { "large_pool_size", G, "0", false, IMM, nullptr, "size in bytes of large pool" },
    { "ldap_directory_access", S, "NONE", false, IMM, "NONE|PASSWORD|SSL", "RDBMS's LDAP access option" },
    { "ldap_directory_sysauth", S, "no", false, NO, "yes|no", "OID usage parameter" },
    { "license_max_sessions", I, "0", false, IMM, nullptr, "maximum number of non-system user sessions allowed" },
    { "license_max_users", I, "0", false, IMM, nullptr,
        "maximum number of named users that can be created in the database" },
    { "license_sessions_warning", I, "0", false, IMM, nullptr, "warning level for number of non-system user sessions" },
    { "listener_networks", S, nullptr, false, IMM, nullptr, "listener registration networks" },
    { "local_listener", S, nullptr, false, IMM, nullptr, "local listener" },
    { "lock_name_space", S, nullptr, false, NO, nullptr,
        "lock name space used for generating lock names for standby/primary database" },
    { "lock_sga", B, "FALSE", false, NO, nullptr, "Lock entire SGA in physical memory" },
    { "log_archive_config", S, nullptr, false, IMM, nullptr, "log archive config" },
    { "log_archive_dest", S, nullptr, false, IMM, nullptr, "archival destination text string" },
    { "log_archive_dest_%1", S, nullptr, true, IMM, nullptr, "archival destination #%1 text string", 31 },
    { "log_archive_dest_state_%1", S, "enable", true, IMM, "enable|defer|alternate|reset",
        "archival destination #%1 state text string", 31 },
    { "log_archive_duplex_dest", S, nullptr, false, IMM, nullptr, "duplex archival destination text string" },
    { "log_archive_format", S, "%t_%s_%r.dbf", false, NO, nullptr, "archival destination format" },
    { "log_archive_max_processes", I, "4", false, IMM, "1..30", "maximum number of active ARCH processes" },
    { "log_archive_min_succeed_dest", I, "1", true, IMM, "1..10",
        "minimum number of archive destinations that must succeed" },
    { "log_archive_trace", I, "0", false, IMM, nullptr, "Establish archive operation tracing level" },
    { "log_buffer", G, "524288", false, NO, nullptr, "redo circular buffer size" },
    { "log_checkpoint_interval", I, "0", false, IMM, nullptr, "# redo blocks checkpoint threshold" },
    { "log_checkpoint_timeout", I, "1800", false, IMM, nullptr,
        "Maximum time interval between checkpoints in seconds" },
    { "log_checkpoints_to_alert", B, "FALSE", false, IMM, nullptr, "log checkpoint begin/end to alert file" },
    { "log_file_name_convert", S, nullptr, false, NO, nullptr,
        "logfile name convert patterns and strings for standby/clone db" },
    { "max_datapump_jobs_per_pdb", S, "100", false, IMM, nullptr,
        "maximum number of concurrent Data Pump Jobs per PDB" },
    { "max_datapump_parallel_per_job", S, "50", false, IMM, nullptr,
        "maximum number of parallel processes per Data Pump Job" },
    { "max_dispatchers", I, nullptr, false, IMM, nullptr, "max number of dispatchers" },
    { "max_dump_file_size", S, "unlimited", true, IMM, nullptr, "Maximum size (in bytes) of dump file" },
    { "max_idle_time", I, "0", false, IMM, nullptr, "maximum session idle time in minutes" },
    { "max_iops", I, "0", false, IMM, nullptr, "MAX IO per second" },
    { "max_mbps", I, "0", false, IMM, nullptr, "MAX MB per second" },
    { "max_pdbs", I, "4098", false, IMM, "0..4098", "max number of pdbs allowed in CDB or Application ROOT" },
    { "max_shared_servers", I, nullptr, false, IMM, nullptr, "max number of shared servers" },
    { "max_string_size", S, "STANDARD", false, NO, "STANDARD|EXTENDED",
        "controls maximum size of VARCHAR2, NVARCHAR2, and RAW types in SQL" },
    { "memoptimize_pool_size", G, "0", false, NO, nullptr, "Size of cache for imoltp buffers" },
    { "memory_max_target", G, "0", false, NO, nullptr, "Max size for Memory Target" },
    { "memory_target", G, "0", false, IMM, nullptr, "Target size of Oracle SGA and PGA memory" },
    { "multishard_query_data_consistency", S, "strong", true, IMM, "strong|shard_local|delayed_standby_allowed",
        "consistency setting for multishard queries" },
    { "multishard_query_partial_results", S, "not allowed", true, IMM, "not allowed|allowed",
        "enable partial results for multishard queries" },
    { "nls_calendar", S, nullptr, true, NO, nullptr, "NLS calendar system name" },
    { "nls_comp", S, "BINARY", true, NO, "BINARY|LINGUISTIC|ANSI", "NLS comparison" },
    { "nls_currency", S, nullptr, true, NO, nullptr, "NLS local currency symbol" },
    { "nls_date_format", S, nullptr, true, NO, nullptr, "NLS Oracle date format" },
    { "nls_date_language", S, nullptr, true, NO, nullptr, "NLS date language name" },
    { "nls_dual_currency", S, nullptr, true, NO, nullptr, "Dual currency symbol" },
    { "nls_iso_currency", S, nullptr, true, NO, nullptr, "NLS ISO currency territory name" },
    { "nls_language", S, "AMERICAN", true, NO, nullptr, "NLS language name" },
    { "nls_length_semantics", S, "BYTE", true, IMM, "BYTE|CHAR",
        "create columns using byte or char semantics by default" },
    { "nls_nchar_conv_excp", S, "FALSE", true, IMM, "FALSE|TRUE",
        "NLS raise an exception instead of allowing implicit conversion" },
    { "nls_numeric_characters", S, nullptr, true, NO, nullptr, "NLS numeric characters" },
    { "nls_sort", S, nullptr, true, NO, nullptr, "NLS linguistic definition name" },
    { "nls_territory", S, "AMERICA", true, NO, nullptr, "NLS territory name" },
    { "nls_time_format", S, nullptr, true, NO, nullptr, "time format" },
    { "nls_time_tz_format", S, nullptr, true, NO, nullptr, "time with timezone format" },
    { "nls_timestamp_format", S, nullptr, true, NO, nullptr, "time stamp format" },
    { "nls_timestamp_tz_format", S, nullptr, true, NO, nullptr, "timestamp with timezone format" },
    { "noncdb_compatible", B, "FALSE", false, NO, nullptr, "Non-CDB Compatible" },
    { "object_cache_max_size_percent", I, "10", true, DEF, nullptr,
        "percentage of maximum size over optimal of the user session's object cache" },
    { "object_cache_optimal_size", I, "10240000", true, DEF, nullptr,
        "optimal size of the user session's object cache in bytes" },
    { "ofs_threads", I, "4", false, IMM, "2..128", "Number of OFS threads" },
    { "olap_page_pool_size", G, "0", true, DEF, nullptr, "size of the olap page pool in bytes" },
    { "one_step_plugin_for_pdb_with_tde", B, "FALSE", false, IMM, nullptr,
        "Facilitate one-step plugin for PDB with TDE encrypted data" },
    { "open_cursors", I, "50", false, IMM, "0..65535", "max # cursors per session" },
    { "open_links", I, "4", false, NO, "0..255", "max # open links per session" },
    { "open_links_per_instance", I, "4", false, NO, "0..4294967295", "max # open links per instance" },
    { "optimizer_adaptive_plans", B, "TRUE", true, IMM, nullptr, "controls all types of adaptive plans" },
    { "optimizer_adaptive_reporting_only", B, "FALSE", true, IMM, nullptr,
        "use reporting-only mode for adaptive optimizations" },
    { "optimizer_adaptive_statistics", B, "FALSE", true, IMM, nullptr, "controls all types of adaptive statistics" },
    { "optimizer_capture_sql_plan_baselines", B, "FALSE", true, IMM, nullptr,
        "automatic capture of SQL plan baselines for repeatable statements" },
    { "optimizer_dynamic_sampling", I, "2", true, IMM, "0..11", "optimizer dynamic sampling" },
    { "optimizer_features_enable", S, "19.1.0", true, IMM, nullptr, "optimizer plan compatibility parameter" },
    { "optimizer_ignore_hints", B, "FALSE", true, IMM, nullptr, "enables the embedded hints to be ignored" },
    { "optimizer_ignore_parallel_hints", B, "FALSE", true, IMM, nullptr,
        "enables embedded parallel hints to be ignored" },
    { "optimizer_index_caching", I, "0", true, IMM, "0..100", "optimizer percent index caching" },
    { "optimizer_index_cost_adj", I, "100", true, IMM, "1..10000", "optimizer index cost adjustment" },
    { "optimizer_inmemory_aware", B, "TRUE", true, IMM, nullptr, "optimizer in-memory columnar awareness" },
    { "optimizer_mode", S, "ALL_ROWS", true, IMM,
        "ALL_ROWS|FIRST_ROWS|FIRST_ROWS_1|FIRST_ROWS_10|FIRST_ROWS_100|FIRST_ROWS_1000", "optimizer mode" },
    { "optimizer_real_time_statistics", B, "FALSE", true, IMM, nullptr,
        "optimizer real time statistics on conventional DML" },
    { "optimizer_secure_view_merging", B, "TRUE", false, IMM, nullptr,
        "optimizer secure view merging and predicate pushdown/movearound" },
    { "optimizer_use_invisible_indexes", B, "FALSE", true, IMM, nullptr, "Usage of invisible indexes (TRUE/FALSE)" },
    { "optimizer_use_pending_statistics", B, "FALSE", true, IMM, nullptr,
        "Control whether to use optimizer pending statistics" },
    { "optimizer_use_sql_plan_baselines", B, "TRUE", true, IMM, nullptr,
        "use of SQL plan baselines for captured sql statements" },
    { "optimizer_use_sql_quarantine", B, "TRUE", true, IMM, nullptr, "enable use of sql quarantine" },
    { "os_authent_prefix", S, "ops$", false, NO, nullptr, "prefix for auto-logon accounts" },
    { "os_roles", B, "FALSE", false, NO, nullptr, "retrieve roles from the operating system" },
    { "outbound_dblink_protocols", S, "ALL", false, IMM, nullptr, "Outbound DBLINK Protocols allowed" },
    { "parallel_adaptive_multi_user", B, "FALSE", false, IMM, nullptr,
        "enable adaptive setting of degree for multiple user streams" },
    { "parallel_degree_limit", S, "CPU", true, IMM, nullptr, "limit placed on degree of parallelism" },
    { "parallel_degree_policy", S, "MANUAL", true, IMM, "MANUAL|LIMITED|AUTO|ADAPTIVE",
        "policy used to compute the degree of parallelism (MANUAL/LIMITED/AUTO/ADAPTIVE)" },
    { "parallel_execution_message_size", I, "16384", false, NO, "2148..32768",
        "message buffer size for parallel execution" },
    { "parallel_force_local", B, "FALSE", true, IMM, nullptr, "force single instance execution" },
    { "parallel_instance_group", S, nullptr, true, IMM, nullptr, "instance group to use for all parallel operations" },
    { "parallel_max_servers", I, "20", false, IMM, "0..32767", "maximum parallel query servers per instance" },
    { "parallel_min_degree", S, "1", true, IMM, nullptr, "controls the minimum DOP computed by Auto DOP" },
    { "parallel_min_percent", I, "0", true, NO, "0..100", "minimum percent of threads required for parallel query" },
    { "parallel_min_servers", I, "2", false, IMM, nullptr, "minimum parallel query servers per instance" },
    { "parallel_min_time_threshold", S, "AUTO", true, IMM, nullptr,
        "threshold above which a plan is a candidate for parallelization (in seconds)" },
    { "parallel_servers_target", I, "8", false, IMM, nullptr,
        "instance target in terms of number of parallel servers" },
    { "parallel_threads_per_cpu", I, "1", false, IMM, "1..4", "number of parallel execution threads per CPU" },
    { "pdb_file_name_convert", S, nullptr, true, IMM, nullptr,
        "PDB file name convert patterns and strings for create cdb/pdb" },
    { "pdb_lockdown", S, nullptr, false, IMM, nullptr, "pluggable database lockdown profile" },
    { "pdb_os_credential", S, nullptr, false, NO, nullptr, "pluggable database OS credential to bind" },
    { "permit_92_wrap_format", B, "TRUE", false, NO, nullptr, "allow 9.2 or older wrap format in PL/SQL" },
    { "pga_aggregate_limit", G, "2147483648", false, IMM, nullptr,
        "limit of aggregate PGA memory for the instance or PDB" },
    { "pga_aggregate_target", G, "0", false, IMM, nullptr,
        "Target size for the aggregate PGA memory consumed by the instance" },
    { "plscope_settings", S, "IDENTIFIERS:NONE", true, IMM, nullptr,
        "plscope_settings controls the compile time collection, cross reference, and storage of PL/SQL source code "
        "identifier and SQL statement data" },
    { "plsql_ccflags", S, nullptr, true, IMM, nullptr, "PL/SQL ccflags" },
    { "plsql_code_type", S, "INTERPRETED", true, IMM, "INTERPRETED|NATIVE", "PL/SQL code-type" },
    { "plsql_debug", B, "FALSE", true, IMM, nullptr, "PL/SQL debug" },
    { "plsql_optimize_level", I, "2", true, IMM, "0..3", "PL/SQL optimize level" },
    { "plsql_v2_compatibility", B, "FALSE", true, IMM, nullptr, "PL/SQL version 2.x compatibility flag" },
    { "plsql_warnings", S, "DISABLE:ALL", true, IMM, nullptr, "PL/SQL compiler warnings settings" },
    { "pre_page_sga", B, "TRUE", false, NO, nullptr, "pre-page sga for process" },
    { "private_temp_table_prefix", S, "ORA$PTT_", false, NO, nullptr, "Private temporary table prefix" },
    { "processes", I, "100", false, NO, "6..1000000", "user processes" },
    { "processor_group_name", S, nullptr, false, NO, nullptr,
        "Name of the processor group that this instance should run in." },
    { "query_rewrite_enabled", S, "TRUE", true, IMM, "FALSE|TRUE|FORCE",
        "allow rewrite of queries using materialized views if enabled" },
    { "query_rewrite_integrity", S, "enforced", true, IMM, "stale_tolerated|trusted|enforced",
        "perform rewrite using materialized views with desired integrity" },
    { "rdbms_server_dn", S, nullptr, false, NO, nullptr, "RDBMS's Distinguished Name" },
    { "read_only_open_delayed", B, "FALSE", false, NO, nullptr,
        "if TRUE delay opening of read only files until first access" },
    { "recovery_parallelism", I, "0", false, NO, nullptr, "number of server processes to use for parallel recovery" },
    { "recyclebin", S, "on", true, DEF, "on|off", "recyclebin processing" },
    { "redo_transport_user", S, nullptr, false, IMM, nullptr, "Data Guard transport user when using password file" },
    { "remote_dependencies_mode", S, "TIMESTAMP", true, IMM, "TIMESTAMP|SIGNATURE",
        "remote-procedure-call dependencies mode parameter" },
    { "remote_listener", S, nullptr, false, IMM, nullptr, "remote listener" },
    { "remote_login_passwordfile", S, "EXCLUSIVE", false, NO, "NONE|SHARED|EXCLUSIVE",
        "password file usage parameter" },
    { "remote_os_roles", B, "FALSE", false, NO, nullptr, "allow non-secure remote clients to use os roles" },
    { "remote_recovery_file_dest", S, nullptr, false, IMM, nullptr,
        "default remote database recovery file location for refresh/relocate" },
    { "replication_dependency_tracking", B, "TRUE", false, NO, nullptr,
        "tracking dependency for Replication parallel propagation" },
    { "resource_limit", B, "TRUE", false, IMM, nullptr, "master switch for resource limit" },
    { "resource_manage_goldengate", B, "FALSE", false, NO, nullptr, "goldengate resource manager enabled" },
    { "resource_manager_cpu_allocation", I, "0", false, IMM, nullptr, "Resource Manager CPU allocation" },
    { "resource_manager_plan", S, nullptr, false, IMM, nullptr, "resource mgr top plan" },
    { "result_cache_max_result", I, "5", false, IMM, "0..100", "maximum result size as percent of cache size" },
    { "result_cache_max_size", G, "0", false, IMM, nullptr, "maximum amount of memory to be used by the cache" },
    { "result_cache_mode", S, "MANUAL", true, IMM, "MANUAL|FORCE", "result cache operator usage mode" },
    { "result_cache_remote_expiration", I, "0", true, IMM, nullptr,
        "maximum life time (min) for any result using a remote object" },
    { "resumable_timeout", I, "0", true, IMM, nullptr, "set resumable_timeout" },
    { "rollback_segments", S, nullptr, false, NO, nullptr, "undo segment list" },
    { "sec_case_sensitive_logon", B, "TRUE", false, IMM, nullptr, "case sensitive password enabled for logon" },
    { "sec_max_failed_login_attempts", I, "3", false, NO, nullptr,
        "maximum number of failed login attempts on a connection" },
    { "sec_protocol_error_further_action", S, "(DROP,3)", false, IMM, nullptr, "TTC protocol error continue action" },
    { "sec_protocol_error_trace_action", S, "TRACE", false, IMM, "NONE|TRACE|LOG|ALERT", "TTC protocol error action" },
    { "sec_return_server_release_banner", B, "FALSE", false, NO, nullptr,
        "whether the server retruns the complete version information" },
    { "serial_reuse", S, "disable", false, NO, "disable|select|dml|plsql|all", "reuse the frame segments" },
    { "service_names", S, nullptr, false, IMM, nullptr, "service names supported by the instance" },
    { "session_cached_cursors", I, "50", true, DEF, nullptr, "Number of cursors to cache in a session." },
    { "session_max_open_files", I, "10", false, NO, "1..50", "maximum number of open files allowed per session" },
    { "sessions", I, "472", false, IMM, "1..65536", "user and system sessions" },
    { "sga_max_size", G, "0", false, NO, nullptr, "max total SGA size" },
    { "sga_min_size", G, "0", false, IMM, nullptr, "Minimum, guaranteed size of PDB's SGA" },
    { "sga_target", G, "0", false, IMM, nullptr, "Target size of SGA" },
    { "shadow_core_dump", S, "partial", false, NO, "partial|full|none", "Core Size for Shadow Processes" },
    { "shared_memory_address", I, "0", false, NO, nullptr,
        "SGA starting address (low order 32-bits on 64-bit platforms)" },
    { "shared_pool_reserved_size", G, "0", false, NO, nullptr, "size in bytes of reserved area of shared pool" },
    { "shared_pool_size", G, "0", false, IMM, nullptr, "size in bytes of shared pool" },
    { "shared_server_sessions", I, nullptr, false, NO, nullptr, "max number of shared server sessions" },
    { "shared_servers", I, "1", false, IMM, nullptr, "number of shared servers to start up" },
    { "shrd_dupl_table_refresh_rate", I, "60", true, IMM, nullptr, "duplicated table refresh rate (in seconds)" },
    { "skip_unusable_indexes", B, "TRUE", true, IMM, nullptr, "skip unusable indexes if set to TRUE" },
    { "smtp_out_server", S, nullptr, false, IMM, nullptr, "utl_smtp server and port configuration parameter" },
    { "sort_area_retained_size", I, "0", true, DEF, nullptr,
        "size of in-memory sort work area retained between fetch calls" },
    { "sort_area_size", I, "65536", true, DEF, nullptr, "size of in-memory sort work area" },
    { "spatial_vector_acceleration", B, "FALSE", true, IMM, nullptr, "enable spatial vector acceleration" },
    { "spfile", S, nullptr, false, NO, nullptr, "server parameter file" },
    { "sql92_security", B, "TRUE", false, NO, nullptr, "require select privilege for searched update/delete" },
    { "sql_trace", B, "FALSE", true, IMM, nullptr, "enable SQL trace" },
    { "sqltune_category", S, "DEFAULT", true, IMM, nullptr, "Category qualifier for applying hintsets" },
    { "standby_db_preserve_states", S, "NONE", false, NO, "NONE|SESSION|ALL",
        "Preserve state cross standby role transition" },
    { "standby_file_management", S, "MANUAL", false, IMM, "MANUAL|AUTO",
        "if auto then files are created/dropped automatically on standby" },
    { "standby_pdb_source_file_dblink", S, nullptr, false, IMM, nullptr, "database link to standby source files" },
    { "standby_pdb_source_file_directory", S, nullptr, false, IMM, nullptr, "standby source file directory location" },
    { "star_transformation_enabled", S, "FALSE", true, IMM, "TEMP_DISABLE|TRUE|FALSE",
        "enable the use of star transformation" },
    { "statistics_level", S, "TYPICAL", true, IMM, "ALL|TYPICAL|BASIC", "statistics level" },
    { "streams_pool_size", G, "0", false, IMM, nullptr, "size in bytes of the streams pool" },
    { "tape_asynch_io", B, "TRUE", false, NO, nullptr, "Use asynch I/O requests for tape devices" },
    { "target_pdbs", I, "0", false, NO, nullptr, "Parameter is a hint to adjust certain attributes of the CDB" },
    { "tde_configuration", S, nullptr, false, IMM, nullptr, "Per-PDB configuration for Transparent Data Encryption" },
    { "temp_undo_enabled", B, "FALSE", true, IMM, nullptr, "is temporary undo enabled" },
    { "thread", I, "0", false, NO, nullptr, "Redo thread to mount" },
    { "threaded_execution", B, "FALSE", false, NO, nullptr, "Threaded Execution Mode" },
    { "timed_os_statistics", I, "0", true, IMM, nullptr, "internal os statistic gathering interval in seconds" },
    { "timed_statistics", B, "TRUE", true, IMM, nullptr, "maintain internal timing statistics" },
    { "trace_enabled", B, "TRUE", false, IMM, nullptr, "enable in memory tracing" },
    { "tracefile_identifier", S, nullptr, true, NO, nullptr, "trace file custom identifier" },
    { "transactions", I, "519", false, NO, nullptr, "max. number of concurrent active transactions" },
    { "transactions_per_rollback_segment", I, "5", false, NO, nullptr,
        "number of active transactions per rollback segment" },
    { "undo_management", S, "AUTO", false, NO, "AUTO|MANUAL", "instance runs in SMU mode if TRUE, else in RBU mode" },
    { "undo_retention", I, "900", false, IMM, "0..2147483647", "undo retention in seconds" },
    { "undo_tablespace", S, nullptr, false, IMM, nullptr, "use/switch undo tablespace" },
    { "unified_audit_sga_queue_size", I, "1048576", false, IMM, "1048576..30408704",
        "Size of Unified audit SGA Queue" },
    { "unified_audit_systemlog", S, nullptr, false, NO, nullptr, "Syslog facility and level for Unified Audit" },
    { "uniform_log_timestamp_format", B, "TRUE", false, IMM, nullptr,
        "use uniform timestamp formats vs pre-12.2 formats" },
    { "use_dedicated_broker", B, "FALSE", false, NO, nullptr, "Use dedicated connection broker" },
    { "use_large_pages", S, "TRUE", false, NO, "TRUE|FALSE|ONLY|AUTO|AUTO_ONLY",
        "Use large pages if available (TRUE/FALSE/ONLY)" },
    { "user_dump_dest", S, nullptr, false, IMM, nullptr, "User process dump directory" },
    { "wallet_root", S, nullptr, false, NO, nullptr, "wallet root instance initialization parameter" },
    { "workarea_size_policy", S, "AUTO", true, IMM, "AUTO|MANUAL",
        "policy used to size SQL working areas (MANUAL/AUTO)" },
    { "xml_db_events", S, "enable", true, IMM, "enable|disable", "are XML DB events enabled" },
};

// The values this database is created with, where they differ from the defaults.
const std::pair<const char*, const char*> kCreatedWith[] = {
    { "db_name", "KLDEMO" },
    { "db_unique_name", "KLDEMO" },
    { "instance_name", "KLDEMO" },
    { "service_names", "KLDEMO" },
    { "nls_language", "JAPANESE" },
    { "nls_territory", "JAPAN" },
    { "undo_tablespace", "UNDOTBS1" },
    { "sga_target", "805306368" },
    { "pga_aggregate_target", "268435456" },
    { "processes", "300" },
    { "open_cursors", "300" },
    { "enable_pluggable_database", "TRUE" },
};

std::vector<InitParameter> expanded()
{
    static const int blockSizes[] = { 2, 4, 16, 32 };
    std::vector<InitParameter> all;
    for (const Row& row : kRows) {
        const auto add = [&](const QString& number) {
            const auto text = [&](const char* t) {
                return number.isEmpty() ? QString::fromLatin1(t) : QString::fromLatin1(t).arg(number);
            };
            all.push_back({ text(row.name), row.type, QString::fromLatin1(row.defaultValue), row.session, row.system,
                QString::fromLatin1(row.allowed), text(row.description) });
        };
        if (row.count == 0) {
            add(QString());
        } else if (row.count < 0) {
            for (int size : blockSizes)
                add(QString::number(size));
        } else {
            for (int n = 1; n <= row.count; ++n)
                add(QString::number(n));
        }
    }
    // The CPUs of the machine the database was opened on.
    for (InitParameter& p : all) {
        if (p.name == u"cpu_count")
            p.defaultValue = QString::number(QThread::idealThreadCount());
    }
    return all;
}

} // namespace

const std::vector<InitParameter>& initParameters()
{
    static const std::vector<InitParameter> all = expanded();
    return all;
}

const InitParameter* findInitParameter(const QString& name)
{
    static const QHash<QString, const InitParameter*> byName = [] {
        QHash<QString, const InitParameter*> map;
        for (const InitParameter& p : initParameters())
            map.insert(p.name, &p);
        return map;
    }();
    return byName.value(name);
}

QString systemModifiableText(SystemModifiable modifiable)
{
    switch (modifiable) {
    case SystemModifiable::Immediate:
        return QStringLiteral("IMMEDIATE");
    case SystemModifiable::Deferred:
        return QStringLiteral("DEFERRED");
    case SystemModifiable::No:
        break;
    }
    return QStringLiteral("FALSE");
}

void seedInitParameters(sqlite3* db)
{
    Statement seed(db,
        QStringLiteral(
            "INSERT INTO KL$PARAMETERS(NUM, NAME, TYPE, VALUE, DEFAULT_VALUE, ISDEFAULT, ISSES_MODIFIABLE, "
            "ISSYS_MODIFIABLE, DESCRIPTION) VALUES (?1, ?2, ?3, ?4, ?4, 'TRUE', ?5, ?6, ?7) ON CONFLICT(NAME) "
            "DO UPDATE SET NUM = excluded.NUM, TYPE = excluded.TYPE, DEFAULT_VALUE = excluded.DEFAULT_VALUE, "
            "ISSES_MODIFIABLE = excluded.ISSES_MODIFIABLE, ISSYS_MODIFIABLE = excluded.ISSYS_MODIFIABLE, "
            "DESCRIPTION = excluded.DESCRIPTION"));
    int number = 0;
    for (const InitParameter& p : initParameters()) {
        seed.bindAll(++number, p.name, int(p.type), p.defaultValue.isNull() ? QVariant() : QVariant(p.defaultValue),
            p.sessionModifiable ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
            systemModifiableText(p.systemModifiable), p.description);
        seed.exec();
        seed.reset();
    }
    applyCreatedValues(db);
}

void applyCreatedValues(sqlite3* db)
{
    Statement created(db,
        QStringLiteral(
            "UPDATE KL$PARAMETERS SET VALUE = ?2, ISDEFAULT = 'FALSE' WHERE NAME = ?1 AND ISDEFAULT = 'TRUE' "
            "AND VALUE IS DEFAULT_VALUE"));
    for (const auto& [name, value] : kCreatedWith) {
        created.bindAll(QString::fromLatin1(name), QString::fromLatin1(value));
        created.exec();
        created.reset();
    }
}

} // namespace platform::db::embedded
