rem Deletes the snapshots between two snapshot ids, both included, with the figures they hold.
rem Run it as the STATSPACK owner, for example:
rem     sqlplus perfstat@KLDEMO @sppurge.sql
whenever sqlerror exit failure rollback
set verify off feedback off echo off heading off pagesize 0

accept losnapid prompt 'Enter the Lower Snapshot ID: '
accept hisnapid prompt 'Enter the Upper Snapshot ID: '

variable purged number
begin
  :purged := statspack.purge(to_number('&&losnapid'), to_number('&&hisnapid'));
end;
/
print purged
prompt snapshots deleted.
undefine losnapid hisnapid
