rem One time-ordered "SQL ordered by" section of spreport.sql: the statements whose time column &1 of
rem STATS$SQL_SUMMARY (ELAPSED_TIME or CPU_TIME, microseconds) grew between the snapshots, most first, with the
rem growth of &1 and of the other time &2 in seconds, the executions and &1 per execution. A statement the begin
rem snapshot does not hold counts whole; its text stands as in sprepsql.sql.
select rpad(nvl(trim(regexp_replace(regexp_replace(sql_text, '/\*.*?(\*/|$)', ' ', 1, 0, 'n'), '\s+', ' ')), ' '), 31)
       || ' ' || lpad(to_char(first_time / 1000000, 'FM999999990.00'), 12) || ' '
       || lpad(to_char(second_time / 1000000, 'FM999999990.00'), 12) || ' ' || lpad(execs, 12) || ' '
       || lpad(nvl(to_char(first_time / 1000000 / nullif(execs, 0), 'FM99999990.000'), ' '), 14) || ' ' || sql_id
  from (select e.sql_id, e.sql_text, e.&1 - nvl(b.&1, 0) first_time, e.&2 - nvl(b.&2, 0) second_time,
               e.executions - nvl(b.executions, 0) execs
          from stats$sql_summary e left join stats$sql_summary b
            on b.snap_id = &&begin_snap and b.dbid = e.dbid and b.instance_number = e.instance_number
           and b.sql_id = e.sql_id
         where e.snap_id = &&end_snap
           and e.&1 - nvl(b.&1, 0) > 0
         order by first_time desc, e.sql_id)
 where rownum <= 20;
