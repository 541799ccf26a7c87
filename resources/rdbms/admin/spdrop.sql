rem Removes the STATSPACK owner PERFSTAT with its snapshots, tables and package.
rem Run it as SYSDBA or another user with the DBA role, for example:
rem     sqlplus "sys@KLDEMO AS SYSDBA" @spdrop.sql
whenever sqlerror exit failure rollback
set verify off feedback off

prompt Dropping the user PERFSTAT and everything it owns ...
drop user perfstat cascade;
prompt PERFSTAT is removed.
