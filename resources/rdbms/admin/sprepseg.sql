rem One "Segments by" section of spreport.sql: the ten segments whose column &1 of STATS$SEG_STAT grew most between
rem the snapshots, with their share of the growth of all segments.
select rpad(o.owner, 12) || ' ' || rpad(nvl(o.tablespace_name, ' '), 12) || ' ' || rpad(o.object_name, 30) || ' '
       || rpad(o.object_type, 10) || ' ' || lpad(s.figure, 13) || ' '
       || lpad(to_char(100 * s.figure / nullif(s.total, 0), 'FM990.00'), 8)
  from (select x.*, rownum rn
          from (select e.obj#, e.dataobj#, e.dbid, e.&1 - nvl(b.&1, 0) figure,
                       sum(e.&1 - nvl(b.&1, 0)) over () total
                  from stats$seg_stat e left join stats$seg_stat b
                    on b.snap_id = &&begin_snap and b.dbid = e.dbid and b.instance_number = e.instance_number
                   and b.obj# = e.obj# and b.dataobj# = e.dataobj#
                 where e.snap_id = &&end_snap
                 order by figure desc, e.obj#) x) s, stats$seg_stat_obj o
 where s.rn <= 10 and s.figure > 0
   and o.dbid = s.dbid and o.obj# = s.obj# and o.dataobj# = s.dataobj#
 order by s.rn;
