-- Monthly reports used by the controlling team.
-- Each query can be run on its own.

/* Head count and salary by department */
SELECT d.department_name,
       COUNT(*) AS head_count,
       SUM(e.salary) total_salary,
       ROUND(AVG(e.salary), 2) "Average Salary"
  FROM employees e
  JOIN departments d ON d.department_id = e.department_id
 WHERE e.hire_date >= ADD_MONTHS(TRUNC(SYSDATE, 'MM'), -12)
   AND e.salary BETWEEN 1000 AND 50000
 GROUP BY d.department_name
HAVING COUNT(*) > 2 -- small departments are left out
 ORDER BY total_salary DESC, d.department_name;

select e.last_name, e.salary, m.last_name manager
from employees e left outer join employees m on m.employee_id = e.manager_id
where e.department_id in (select department_id from departments where location_id = 1700)
and (e.commission_pct is null or e.commission_pct < .2)
order by 1;

SELECT employee_id,
       last_name,
       CASE
         WHEN salary < 3000 THEN 'LOW'
         WHEN salary BETWEEN 3000 AND 8000 THEN 'MEDIUM'
         ELSE 'HIGH'
       END salary_band,
       DECODE(department_id, 10, 'ADMIN', 20, 'MKT', 'OTHER') dept_code,
       NVL2(commission_pct, salary * (1 + commission_pct), salary) AS total_pay
  FROM employees
 WHERE last_name LIKE 'K%' ESCAPE '\'
    OR first_name <> 'Steven';

select department_id, last_name, salary,
       rank() over (partition by department_id order by salary desc) salary_rank,
       sum(salary) over (order by hire_date rows between unbounded preceding and current row) running_total
  from employees
 where rownum <= 100;

SELECT /*+ INDEX(e emp_name_ix) */ e.last_name || ', ' || e.first_name AS full_name
FROM   employees e
WHERE  e.email = :email
AND    e.hire_date < TO_DATE(:hired_before, 'YYYY/MM/DD HH24:MI:SS');

select job_id, count(*) from employees group by job_id
union all
select 'TOTAL', count(*) from employees
minus
select job_id, 0 from jobs where 1 = 2;

SELECT LEVEL, LPAD(' ', 2 * (LEVEL - 1)) || last_name org_chart
  FROM employees
 START WITH manager_id IS NULL
CONNECT BY PRIOR employee_id = manager_id
 ORDER SIBLINGS BY last_name;

with dept_costs as (
  select department_name, sum(salary) dept_total
    from employees e, departments d
   where e.department_id = d.department_id
   group by department_name),
avg_cost as (select sum(dept_total)/count(*) avg from dept_costs)
select * from dept_costs where dept_total > (select avg from avg_cost) order by department_name;

SELECT e.employee_id, e.salary FROM employees e WHERE e.salary**2 >= 1e8 AND e.salary != 0 AND e.salary^=1 FOR UPDATE OF e.salary NOWAIT;

select 'it''s a "quote"', q'{braces}', n'national', x.* from dual x where 'a' || 'b' = 'ab';
