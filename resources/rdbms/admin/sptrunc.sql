rem Deletes every snapshot and every figure STATSPACK keeps; the tables and the package stay.
rem Run it as the STATSPACK owner, for example:
rem     sqlplus perfstat@KLDEMO @sptrunc.sql
whenever sqlerror exit failure rollback
set verify off feedback off echo off

prompt Every snapshot and every figure of STATSPACK is about to be deleted.
accept anykey prompt 'Press <return> to continue, or ^C to cancel: '
truncate table stats$sysstat;
truncate table stats$system_event;
truncate table stats$parameter;
truncate table stats$sql_summary;
truncate table stats$seg_stat;
truncate table stats$seg_stat_obj;
truncate table stats$snapshot;
truncate table stats$database_instance;
prompt Every snapshot is deleted.
undefine anykey
