rem Creates the STATSPACK owner PERFSTAT with its tables and the STATSPACK package.
rem Run it as SYSDBA or another user with the DBA role, for example:
rem     sqlplus "sys@KLDEMO AS SYSDBA" @spcreate.sql
rem It asks for PERFSTAT's password, which is never shown.
whenever sqlerror exit failure rollback
set verify off feedback off echo off termout on

accept perfstat_password prompt 'Enter value for perfstat_password: ' hide
prompt
prompt Creating the user PERFSTAT ...
create user perfstat identified by "&&perfstat_password";
undefine perfstat_password
grant create session, create table, create sequence, create procedure to perfstat;
grant select_catalog_role to perfstat;
rem The STATSPACK package runs with PERFSTAT's rights, in which roles count for nothing.
grant select on sys.v$database to perfstat;
grant select on sys.v$instance to perfstat;
grant select on sys.v$parameter to perfstat;
grant select on sys.v$segment_statistics to perfstat;
grant select on sys.v$session to perfstat;
grant select on sys.v$sql to perfstat;
grant select on sys.v$sysstat to perfstat;
grant select on sys.v$system_event to perfstat;

prompt Creating the STATSPACK tables ...
create sequence perfstat.stats$snapshot_id start with 1 increment by 1 nocache;

create table perfstat.stats$level_description
( snap_level    number        not null
, description   varchar2(300)
, constraint stats$level_description_pk primary key (snap_level)
);
insert into perfstat.stats$level_description values (0,
  'This level captures general statistics, including the system statistics and the wait events');
insert into perfstat.stats$level_description values (5,
  'This level includes capturing high resource usage SQL Statements, along with all data captured by lower levels');
insert into perfstat.stats$level_description values (6,
  'This level includes capturing SQL plan and SQL plan usage information for high resource usage SQL Statements, along with all data captured by lower levels');
insert into perfstat.stats$level_description values (7,
  'This level captures segment level statistics, including logical and physical reads and block changes, along with all data captured by lower levels');
insert into perfstat.stats$level_description values (10,
  'This level includes capturing Child Latch statistics, along with all data captured by lower levels');

create table perfstat.stats$database_instance
( dbid             number        not null
, instance_number  number        not null
, startup_time     date          not null
, snap_id          number        not null
, parallel         varchar2(3)
, version          varchar2(17)
, db_name          varchar2(9)   not null
, instance_name    varchar2(16)  not null
, host_name        varchar2(64)
, platform_name    varchar2(101)
, constraint stats$database_instance_pk primary key (dbid, instance_number, startup_time)
);

create table perfstat.stats$snapshot
( snap_id          number        not null
, dbid             number        not null
, instance_number  number        not null
, snap_time        date          not null
, startup_time     date          not null
, session_id       number        not null
, serial#          number
, process          varchar2(24)
, snap_level       number
, ucomment         varchar2(160)
, constraint stats$snapshot_pk primary key (snap_id, dbid, instance_number)
);

create table perfstat.stats$sysstat
( snap_id          number        not null
, dbid             number        not null
, instance_number  number        not null
, statistic#       number        not null
, name             varchar2(64)  not null
, value            number
, constraint stats$sysstat_pk primary key (snap_id, dbid, instance_number, name)
);

create table perfstat.stats$system_event
( snap_id            number        not null
, dbid               number        not null
, instance_number    number        not null
, event              varchar2(64)  not null
, total_waits        number
, total_timeouts     number
, time_waited_micro  number
, event_id           number
, wait_class         varchar2(64)
, constraint stats$system_event_pk primary key (snap_id, dbid, instance_number, event)
);

create table perfstat.stats$sql_summary
( snap_id          number        not null
, dbid             number        not null
, instance_number  number        not null
, text_subset      varchar2(31)  not null
, sql_text         varchar2(1000)
, sql_id           varchar2(13)  not null
, hash_value       number
, parsing_schema_name varchar2(128)
, command_type     number
, sharable_mem     number
, sorts            number
, executions       number
, parse_calls      number
, disk_reads       number
, buffer_gets      number
, rows_processed   number
, cpu_time         number
, elapsed_time     number
, last_active_time date
, constraint stats$sql_summary_pk primary key (snap_id, dbid, instance_number, sql_id)
);

create table perfstat.stats$seg_stat
( snap_id          number        not null
, dbid             number        not null
, instance_number  number        not null
, ts#              number
, obj#             number        not null
, dataobj#         number        not null
, logical_reads    number
, db_block_changes number
, physical_reads   number
, physical_writes  number
, row_lock_waits   number
, constraint stats$seg_stat_pk primary key (snap_id, dbid, instance_number, dataobj#, obj#)
);

create table perfstat.stats$seg_stat_obj
( dbid             number        not null
, ts#              number
, obj#             number        not null
, dataobj#         number        not null
, owner            varchar2(128) not null
, object_name      varchar2(128) not null
, subobject_name   varchar2(128)
, object_type      varchar2(18)
, tablespace_name  varchar2(30)
, constraint stats$seg_stat_obj_pk primary key (dataobj#, obj#, dbid)
);

create table perfstat.stats$parameter
( snap_id          number        not null
, dbid             number        not null
, instance_number  number        not null
, name             varchar2(80)  not null
, value            varchar2(4000)
, isdefault        varchar2(9)
, ismodified       varchar2(10)
, constraint stats$parameter_pk primary key (snap_id, dbid, instance_number, name)
);

prompt Creating the STATSPACK package ...
create or replace package perfstat.statspack is
  -- The level taken when a snapshot names none.
  default_level constant number := 5;

  -- Takes a snapshot: level 0 the system statistics, wait events and parameters; 5 adds the statements;
  -- 6 the statements' plans (none are kept here); 7 the segment statistics; 10 the child latches (none here).
  procedure snap(i_snap_level in number default null, i_ucomment in varchar2 default null);
  function snap(i_snap_level in number default null, i_ucomment in varchar2 default null) return integer;

  -- Deletes the snapshots from i_begin_snap to i_end_snap and the figures they hold; returns how many went.
  procedure purge(i_begin_snap in number, i_end_snap in number);
  function purge(i_begin_snap in number, i_end_snap in number) return integer;
end statspack;
/

create or replace package body perfstat.statspack is

  function take_snapshot(i_snap_level in number, i_ucomment in varchar2) return integer is
    l_snap_id   integer;
    l_dbid      number;
    l_instance  number;
    l_startup   date;
    l_level     number := nvl(i_snap_level, default_level);
    l_sid       number := to_number(sys_context('USERENV', 'SID'));
  begin
    if l_level not in (0, 5, 6, 7, 10) then
      raise_application_error(-20100, 'Invalid snapshot level ' || l_level || ': 0, 5, 6, 7 or 10');
    end if;
    select d.dbid, i.instance_number, i.startup_time into l_dbid, l_instance, l_startup
      from v$database d, v$instance i;
    select stats$snapshot_id.nextval into l_snap_id from dual;

    insert into stats$database_instance
      (dbid, instance_number, startup_time, snap_id, parallel, version, db_name, instance_name, host_name,
       platform_name)
      select l_dbid, l_instance, l_startup, l_snap_id, i.parallel, i.version, d.name, i.instance_name, i.host_name,
             d.platform_name
        from v$database d, v$instance i
       where not exists (select 1 from stats$database_instance x
                          where x.dbid = l_dbid and x.instance_number = l_instance and x.startup_time = l_startup);

    insert into stats$snapshot
      (snap_id, dbid, instance_number, snap_time, startup_time, session_id, serial#, process, snap_level, ucomment)
      select l_snap_id, l_dbid, l_instance, sysdate, l_startup, s.sid, s.serial#, s.process, l_level, i_ucomment
        from v$session s
       where s.sid = l_sid;

    insert into stats$sysstat (snap_id, dbid, instance_number, statistic#, name, value)
      select l_snap_id, l_dbid, l_instance, statistic#, name, value from v$sysstat;

    insert into stats$system_event
      (snap_id, dbid, instance_number, event, total_waits, total_timeouts, time_waited_micro, event_id, wait_class)
      select l_snap_id, l_dbid, l_instance, event, total_waits, total_timeouts, time_waited_micro, event_id,
             wait_class
        from v$system_event;

    insert into stats$parameter (snap_id, dbid, instance_number, name, value, isdefault, ismodified)
      select l_snap_id, l_dbid, l_instance, name, value, isdefault, ismodified from v$parameter;

    if l_level >= 5 then
      insert into stats$sql_summary
        (snap_id, dbid, instance_number, text_subset, sql_text, sql_id, hash_value, parsing_schema_name,
         command_type, sharable_mem, sorts, executions, parse_calls, disk_reads, buffer_gets, rows_processed,
         cpu_time, elapsed_time, last_active_time)
        select l_snap_id, l_dbid, l_instance, substrb(sql_text, 1, 31), sql_text, sql_id, hash_value,
               parsing_schema_name, command_type, sharable_mem, sorts, executions, parse_calls, disk_reads,
               buffer_gets, rows_processed, cpu_time, elapsed_time, last_active_time
          from v$sql;
    end if;

    if l_level >= 7 then
      insert into stats$seg_stat
        (snap_id, dbid, instance_number, ts#, obj#, dataobj#, logical_reads, db_block_changes, physical_reads,
         physical_writes, row_lock_waits)
        select l_snap_id, l_dbid, l_instance, ts#, obj#, dataobj#,
               sum(case statistic_name when 'logical reads' then value else 0 end),
               sum(case statistic_name when 'db block changes' then value else 0 end),
               sum(case statistic_name when 'physical reads' then value else 0 end),
               sum(case statistic_name when 'physical writes' then value else 0 end),
               sum(case statistic_name when 'row lock waits' then value else 0 end)
          from v$segment_statistics
         group by ts#, obj#, dataobj#;
      insert into stats$seg_stat_obj
        (dbid, ts#, obj#, dataobj#, owner, object_name, subobject_name, object_type, tablespace_name)
        select distinct l_dbid, s.ts#, s.obj#, s.dataobj#, s.owner, s.object_name, s.subobject_name, s.object_type,
               s.tablespace_name
          from v$segment_statistics s
         where not exists (select 1 from stats$seg_stat_obj o
                            where o.dbid = l_dbid and o.obj# = s.obj# and o.dataobj# = s.dataobj#);
    end if;

    commit;
    return l_snap_id;
  end take_snapshot;

  procedure snap(i_snap_level in number default null, i_ucomment in varchar2 default null) is
    l_snap_id integer;
  begin
    l_snap_id := take_snapshot(i_snap_level, i_ucomment);
  end snap;

  function snap(i_snap_level in number default null, i_ucomment in varchar2 default null) return integer is
  begin
    return take_snapshot(i_snap_level, i_ucomment);
  end snap;

  function delete_snapshots(i_begin_snap in number, i_end_snap in number) return integer is
    l_count integer;
  begin
    if i_begin_snap is null or i_end_snap is null then
      raise_application_error(-20101, 'Both the begin and the end snapshot must be given');
    end if;
    delete from stats$sysstat where snap_id between i_begin_snap and i_end_snap;
    delete from stats$system_event where snap_id between i_begin_snap and i_end_snap;
    delete from stats$parameter where snap_id between i_begin_snap and i_end_snap;
    delete from stats$sql_summary where snap_id between i_begin_snap and i_end_snap;
    delete from stats$seg_stat where snap_id between i_begin_snap and i_end_snap;
    delete from stats$snapshot where snap_id between i_begin_snap and i_end_snap;
    l_count := sql%rowcount;
    delete from stats$database_instance di
     where not exists (select 1 from stats$snapshot s
                        where s.dbid = di.dbid and s.instance_number = di.instance_number
                          and s.startup_time = di.startup_time);
    delete from stats$seg_stat_obj o
     where not exists (select 1 from stats$seg_stat s where s.dbid = o.dbid and s.obj# = o.obj#
                          and s.dataobj# = o.dataobj#);
    commit;
    return l_count;
  end delete_snapshots;

  procedure purge(i_begin_snap in number, i_end_snap in number) is
    l_count integer;
  begin
    l_count := delete_snapshots(i_begin_snap, i_end_snap);
  end purge;

  function purge(i_begin_snap in number, i_end_snap in number) return integer is
  begin
    return delete_snapshots(i_begin_snap, i_end_snap);
  end purge;

end statspack;
/

prompt
prompt PERFSTAT and the STATSPACK package are installed. Log on as PERFSTAT to take snapshots.
