CREATE OR REPLACE PACKAGE payroll AS
  -- Raises and bonus runs of the payroll department.
  g_run_id NUMBER;
  PROCEDURE raise_salary (p_employee_id IN employees.employee_id%TYPE, p_percent IN NUMBER DEFAULT 5);
  FUNCTION bonus (p_employee_id IN NUMBER) RETURN NUMBER;
END payroll;
/

CREATE OR REPLACE PACKAGE BODY payroll AS

  CURSOR c_staff (p_department_id NUMBER) IS
    SELECT employee_id, salary
      FROM employees
     WHERE department_id = p_department_id
       FOR UPDATE OF salary;

  PROCEDURE raise_salary (p_employee_id IN employees.employee_id%TYPE, p_percent IN NUMBER DEFAULT 5) IS
    v_salary employees.salary%TYPE;
  BEGIN
    SELECT salary INTO v_salary FROM employees WHERE employee_id = p_employee_id;
    IF v_salary IS NULL THEN
      RAISE_APPLICATION_ERROR(-20001, 'No salary for ' || p_employee_id);
    ELSIF v_salary > 20000 THEN
      DBMS_OUTPUT.PUT_LINE('Already well paid: ' || p_employee_id);
    ELSE
      UPDATE employees
         SET salary = salary * (1 + p_percent / 100),
             commission_pct = NVL(commission_pct, 0)
       WHERE employee_id = p_employee_id;
    END IF;
  EXCEPTION
    WHEN NO_DATA_FOUND THEN
      DBMS_OUTPUT.PUT_LINE('Unknown employee ' || p_employee_id);
    WHEN OTHERS THEN
      ROLLBACK;
      RAISE;
  END raise_salary;

  FUNCTION bonus (p_employee_id IN NUMBER) RETURN NUMBER IS
    v_total NUMBER := 0;
    v_count PLS_INTEGER := 0;
  BEGIN
    FOR r IN (SELECT salary, commission_pct FROM employees WHERE manager_id = p_employee_id) LOOP
      v_total := v_total + r.salary * NVL(r.commission_pct, 0);
      v_count := v_count + 1;
    END LOOP;
    WHILE v_count > 10 LOOP
      v_count := v_count - 10;
      v_total := v_total * 1.01;
    END LOOP;
    <<outer_loop>>
    LOOP
      EXIT outer_loop WHEN v_total < 1000;
      v_total := v_total / 2;
    END LOOP;
    RETURN CASE WHEN v_total > 5000 THEN 5000 ELSE v_total END;
  END bonus;

BEGIN
  g_run_id := TO_NUMBER(TO_CHAR(SYSDATE, 'YYYYMMDD'));
END payroll;
/

create or replace trigger employees_biu
before insert or update of salary on employees
for each row
declare
  v_max number;
begin
  select max(salary) into v_max from employees where job_id = :new.job_id;
  if :new.salary > v_max * 2 then
    raise_application_error(-20002, 'Salary out of range for ' || :new.job_id);
  end if;
  :new.email := upper(:new.email);
end;
/

DECLARE
  TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  l_ids t_ids;
  l_sql VARCHAR2(200) := 'DELETE FROM emp_log WHERE logged < :d';
BEGIN
  SELECT employee_id BULK COLLECT INTO l_ids FROM employees WHERE department_id = 50;
  FORALL i IN 1 .. l_ids.COUNT
    UPDATE employees SET salary = salary + 10 WHERE employee_id = l_ids(i);
  EXECUTE IMMEDIATE l_sql USING SYSDATE - 90;
  OPEN :rc FOR SELECT * FROM employees WHERE salary > 1000;
  payroll.raise_salary(p_employee_id => 100, p_percent => 3);
  COMMIT;
END;
/
