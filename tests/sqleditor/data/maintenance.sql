-- Nightly maintenance; run as the schema owner.
whenever sqlerror exit failure rollback
set serveroutput on size 100000

update employees set salary = salary * 1.03 where job_id in ('IT_PROG', 'SA_REP') and hire_date < date '2020-01-01';

UPDATE departments d
   SET d.manager_id = (SELECT MIN(e.employee_id)
                         FROM employees e
                        WHERE e.department_id = d.department_id),
       d.location_id = CASE WHEN d.location_id IS NULL THEN 1700 ELSE d.location_id END
 WHERE EXISTS (SELECT 1 FROM employees e WHERE e.department_id = d.department_id);

DELETE FROM emp_log WHERE logged < SYSDATE - 365 AND action <> 'KEEP';
delete emp_log
where note like '%temp%' -- left by the import
or note is null;

MERGE INTO bonuses b
USING (SELECT employee_id, salary, department_id FROM employees WHERE department_id = 80) s
ON (b.employee_id = s.employee_id)
WHEN MATCHED THEN UPDATE SET b.bonus = b.bonus + s.salary * .01
  DELETE WHERE (s.salary > 8000)
WHEN NOT MATCHED THEN INSERT (b.employee_id, b.bonus)
  VALUES (s.employee_id, s.salary * .01)
  WHERE (s.salary <= 8000);

INSERT INTO emp_history (employee_id, changed, old_salary)
SELECT employee_id, SYSTIMESTAMP, salary FROM employees WHERE salary<>0;

insert all
  into sales_q1 (id, amount) values (id, q1)
  into sales_q2 (id, amount) values (id, q2)
select id, q1, q2 from sales_source;

lock table employees in exclusive mode nowait;
analyze table employees compute statistics;
alter index emp_name_ix rebuild online;
truncate table emp_temp drop storage;

begin
  dbms_stats.gather_table_stats(ownname => user, tabname => 'EMPLOYEES', cascade => true);
  dbms_output.put_line('statistics gathered at ' || to_char(sysdate, 'HH24:MI:SS'));
end;
/

-- odd spacing and an unfinished comment stay as they are
select   a,b ,  c from t1,t2 where t1.k=t2.k and(t1.x>1 or t2.y<=- 2)/* done
