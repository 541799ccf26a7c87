rem The STATSPACK report: the figures between two snapshots of the logged-on STATSPACK owner.
rem It asks for the begin and the end snapshot and the report file, for example:
rem     sqlplus perfstat@KLDEMO @spreport.sql
whenever sqlerror exit failure rollback
set verify off feedback off echo off heading off pagesize 0 linesize 140 trimspool on newpage none

prompt
prompt Snapshots of this database
prompt
prompt    Snap Id Snap Time            Level Comment
prompt ========== =================== ====== ====================
select lpad(snap_id, 10) || ' ' || to_char(snap_time, 'YYYY-MM-DD HH24:MI:SS') || ' ' || lpad(snap_level, 6) || ' '
       || ucomment
  from stats$snapshot
 order by snap_id;
prompt

accept begin_snap prompt 'Enter value for begin_snap: '
accept end_snap prompt 'Enter value for end_snap: '
accept report_name prompt 'Enter value for report_name: '

rem Both snapshots must exist, the begin one must come first, and both must be of one start of the instance: its
rem figures count from its start.
declare
  l_begin  number := to_number('&&begin_snap');
  l_end    number := to_number('&&end_snap');
  l_count  number;
  l_startups number;
begin
  if l_begin is null or l_end is null or l_begin >= l_end then
    raise_application_error(-20200, 'The begin snapshot must come before the end snapshot');
  end if;
  select count(*), count(distinct startup_time) into l_count, l_startups
    from stats$snapshot
   where snap_id in (l_begin, l_end);
  if l_count <> 2 then
    raise_application_error(-20201, 'Snapshot ' || l_begin || ' or ' || l_end || ' does not exist');
  end if;
  if l_startups <> 1 then
    raise_application_error(-20202, 'The snapshots span an instance shutdown: their figures cannot be compared');
  end if;
end;
/

column ela new_value ela noprint
select greatest(round((e.snap_time - b.snap_time) * 86400), 0) ela
  from stats$snapshot b, stats$snapshot e
 where b.snap_id = &&begin_snap and e.snap_id = &&end_snap;

spool &&report_name

prompt STATSPACK report for
prompt
prompt DataBase      DB Id Instance     Inst Num Startup Time      Release           RAC
prompt ~~~~~~~~ ========== ============ ======== ================= ================= ===
select rpad(d.db_name, 8) || ' ' || lpad(d.dbid, 10) || ' ' || rpad(d.instance_name, 12) || ' '
       || lpad(d.instance_number, 8) || ' ' || to_char(d.startup_time, 'YYYY-MM-DD HH24:MI') || ' '
       || rpad(d.version, 17) || ' ' || d.parallel
  from stats$database_instance d, stats$snapshot s
 where s.snap_id = &&begin_snap
   and d.dbid = s.dbid and d.instance_number = s.instance_number and d.startup_time = s.startup_time;
prompt
prompt Host Name        Platform
prompt ~~~~~~~~~~~~~~~~ ========================================
select rpad(d.host_name, 16) || ' ' || d.platform_name
  from stats$database_instance d, stats$snapshot s
 where s.snap_id = &&begin_snap
   and d.dbid = s.dbid and d.instance_number = s.instance_number and d.startup_time = s.startup_time;
prompt
prompt Snapshot       Snap Id Snap Time            Level  Session Program Comment
prompt ~~~~~~~~    ========== =================== ====== ======== ======= ====================
select rpad(case when snap_id = &&begin_snap then 'Begin Snap:' else '  End Snap:' end, 11) || ' '
       || lpad(snap_id, 10) || ' ' || to_char(snap_time, 'YYYY-MM-DD HH24:MI:SS') || ' ' || lpad(snap_level, 6)
       || ' ' || lpad(session_id, 8) || ' ' || lpad(process, 7) || ' ' || ucomment
  from stats$snapshot
 where snap_id in (&&begin_snap, &&end_snap)
 order by snap_id;
prompt    Elapsed:     &&ela (seconds)
prompt

prompt Load Profile                                Total      Per Second
prompt ~~~~~~~~~~~~                      =============== ===============
select rpad(e.name, 33) || ' ' || lpad(to_char(e.value - nvl(b.value, 0)), 15) || ' '
       || lpad(nvl(to_char(round((e.value - nvl(b.value, 0)) / nullif(&&ela, 0), 2), 'FM999999999990.00'), ' '), 15)
  from stats$sysstat e left join stats$sysstat b
    on b.snap_id = &&begin_snap and b.dbid = e.dbid and b.instance_number = e.instance_number and b.name = e.name
 where e.snap_id = &&end_snap
   and e.name in ('redo size', 'session logical reads', 'db block gets', 'consistent gets', 'physical reads',
                  'recursive calls', 'sorts (memory)', 'sorts (disk)', 'SQL*Net roundtrips to/from client')
 order by e.statistic#;
prompt

prompt Instance Efficiency Indicators
prompt ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~
select '            Buffer Hit   %: '
       || nvl(to_char(round(100 * (1 - (max(case e.name when 'physical reads' then e.value - nvl(b.value, 0) end)
                                   / nullif(max(case e.name when 'session logical reads'
                                                           then e.value - nvl(b.value, 0) end), 0))), 2),
                      'FM990.00'), 'n/a')
       || '    In-memory Sort %: '
       || nvl(to_char(round(100 * max(case e.name when 'sorts (memory)' then e.value - nvl(b.value, 0) end)
                            / nullif(sum(case when e.name in ('sorts (memory)', 'sorts (disk)')
                                              then e.value - nvl(b.value, 0) end), 0), 2), 'FM990.00'), 'n/a')
  from stats$sysstat e left join stats$sysstat b
    on b.snap_id = &&begin_snap and b.dbid = e.dbid and b.instance_number = e.instance_number and b.name = e.name
 where e.snap_id = &&end_snap;
prompt

rem The sessions' CPU time ("CPU used by this session", centiseconds) stands among the waits as "CPU time".
prompt Top 5 Timed Events                                        Waits     Time (s) Avg wait (ms)
prompt ~~~~~~~~~~~~~~~~~~                                 ============ ============ =============
select rpad(event, 50) || ' ' || lpad(nvl(to_char(waits), ' '), 12) || ' '
       || lpad(to_char(micros / 1000000, 'FM999999990.00'), 12) || ' '
       || lpad(nvl(to_char(micros / 1000 / nullif(waits, 0), 'FM999999990.00'), ' '), 13)
  from (select event, waits, micros
          from (select e.event, e.total_waits - nvl(b.total_waits, 0) waits,
                       e.time_waited_micro - nvl(b.time_waited_micro, 0) micros
                  from stats$system_event e left join stats$system_event b
                    on b.snap_id = &&begin_snap and b.dbid = e.dbid and b.instance_number = e.instance_number
                   and b.event = e.event
                 where e.snap_id = &&end_snap
                   and e.total_waits - nvl(b.total_waits, 0) > 0
                union all
                select 'CPU time', null, (e.value - nvl(b.value, 0)) * 10000
                  from stats$sysstat e left join stats$sysstat b
                    on b.snap_id = &&begin_snap and b.dbid = e.dbid and b.instance_number = e.instance_number
                   and b.name = e.name
                 where e.snap_id = &&end_snap and e.name = 'CPU used by this session'
                   and e.value - nvl(b.value, 0) > 0)
         order by micros desc, waits desc nulls first)
 where rownum <= 5;
prompt

prompt Wait Events                                               Waits     Time (s) Avg wait (ms) Wait Class
prompt ~~~~~~~~~~~                                        ============ ============ ============= ============
select rpad(event, 50) || ' ' || lpad(waits, 12) || ' ' || lpad(to_char(micros / 1000000, 'FM999999990.00'), 12)
       || ' ' || lpad(nvl(to_char(micros / 1000 / nullif(waits, 0), 'FM999999990.00'), ' '), 13) || ' ' || wait_class
  from (select e.event, e.wait_class, e.total_waits - nvl(b.total_waits, 0) waits,
               e.time_waited_micro - nvl(b.time_waited_micro, 0) micros
          from stats$system_event e left join stats$system_event b
            on b.snap_id = &&begin_snap and b.dbid = e.dbid and b.instance_number = e.instance_number
           and b.event = e.event
         where e.snap_id = &&end_snap
           and e.total_waits - nvl(b.total_waits, 0) > 0)
 order by micros desc, waits desc, event;
prompt

rem The statements' figures between the snapshots (sprepsql.sql, sprepsqltime.sql); both snapshots need level 5 or
rem more.
prompt SQL ordered by Elapsed           Elapsed (s)      CPU (s)   Executions   Per Exec (s) SQL Id
prompt ~~~~~~~~~~~~~~~~~~~~~~          ============ ============ ============ ============== =============
@@sprepsqltime.sql elapsed_time cpu_time
prompt

prompt SQL ordered by CPU                   CPU (s)  Elapsed (s)   Executions   Per Exec (s) SQL Id
prompt ~~~~~~~~~~~~~~~~~~              ============ ============ ============ ============== =============
@@sprepsqltime.sql cpu_time elapsed_time
prompt

prompt SQL ordered by Gets                  Buffer Gets       Executions  Gets per Exec  Elapsed (s) SQL Id
prompt ~~~~~~~~~~~~~~~~~~~             ================ ================ ============== ============ =============
@@sprepsql.sql buffer_gets executions buffer_gets
prompt

prompt SQL ordered by Reads                Physical Reads       Executions Reads per Exec  Elapsed (s) SQL Id
prompt ~~~~~~~~~~~~~~~~~~~~            ================ ================ ============== ============ =============
@@sprepsql.sql disk_reads executions disk_reads
prompt

prompt SQL ordered by Executions            Executions   Rows Processed  Rows per Exec  Elapsed (s) SQL Id
prompt ~~~~~~~~~~~~~~~~~~~~~~~~        ================ ================ ============== ============ =============
@@sprepsql.sql executions rows_processed rows_processed
prompt

prompt Instance Activity Stats                            Total      Per Second
prompt ~~~~~~~~~~~~~~~~~~~~~~~                  =============== ===============
select rpad(e.name, 40) || ' ' || lpad(to_char(e.value - nvl(b.value, 0)), 15) || ' '
       || lpad(nvl(to_char(round((e.value - nvl(b.value, 0)) / nullif(&&ela, 0), 2), 'FM999999999990.00'), ' '), 15)
  from stats$sysstat e left join stats$sysstat b
    on b.snap_id = &&begin_snap and b.dbid = e.dbid and b.instance_number = e.instance_number and b.name = e.name
 where e.snap_id = &&end_snap
 order by e.name;
prompt

rem The segments' figures between the snapshots (sprepseg.sql); both snapshots need level 7 or more.
prompt Segments by Logical Reads
prompt ~~~~~~~~~~~~~~~~~~~~~~~~~
prompt Owner        Tablespace   Object Name                    Type       Logical Reads   %Total
prompt ============ ============ ============================== ========== ============= ========
@@sprepseg.sql logical_reads
prompt

prompt Segments by Physical Reads
prompt ~~~~~~~~~~~~~~~~~~~~~~~~~~
prompt Owner        Tablespace   Object Name                    Type      Physical Reads   %Total
prompt ============ ============ ============================== ========== ============= ========
@@sprepseg.sql physical_reads
prompt

prompt init.ora Parameters
prompt ~~~~~~~~~~~~~~~~~~~
prompt Parameter Name                   Begin value                              End value (if different)
prompt ================================ ======================================== ==============================
select rpad(e.name, 32) || ' ' || rpad(nvl(b.value, ' '), 40) || ' '
       || case when nvl(b.value, chr(0)) <> nvl(e.value, chr(0)) then e.value end
  from stats$parameter e left join stats$parameter b
    on b.snap_id = &&begin_snap and b.dbid = e.dbid and b.instance_number = e.instance_number and b.name = e.name
 where e.snap_id = &&end_snap
   and (e.isdefault = 'FALSE' or nvl(b.value, chr(0)) <> nvl(e.value, chr(0)))
 order by e.name;
prompt
prompt End of Report
spool off
undefine begin_snap end_snap report_name ela
