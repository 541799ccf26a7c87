REM ---------------------------------------------------------------
REM  Human resources demo schema: tables, keys, views and seed rows
REM ---------------------------------------------------------------
SET ECHO OFF
SET FEEDBACK ON
PROMPT Creating the HR tables...

CREATE TABLE regions
( region_id      NUMBER CONSTRAINT region_id_nn NOT NULL
, region_name    VARCHAR2(25)
);

CREATE UNIQUE INDEX reg_id_pk ON regions (region_id);

ALTER TABLE regions ADD ( CONSTRAINT reg_id_pk PRIMARY KEY (region_id) );

CREATE TABLE departments
    ( department_id    NUMBER(4)
    , department_name  VARCHAR2(30) CONSTRAINT dept_name_nn NOT NULL
    , manager_id       NUMBER(6)
    , location_id      NUMBER(4)
    ) ;

create table employees (
  employee_id    number(6) primary key,
  first_name     varchar2(20),
  last_name      varchar2(25) not null,
  email          varchar2(25) not null unique,
  hire_date      date default sysdate,
  job_id         varchar2(10),
  salary         number(8,2) check (salary > 0),
  commission_pct number(2,2),
  manager_id     number(6) references employees (employee_id),
  department_id  number(4) references departments (department_id) on delete set null
);

COMMENT ON TABLE employees IS 'Employees of the company; the manager is an employee too';
COMMENT ON COLUMN employees.salary IS 'Monthly salary, "gross"';

CREATE SEQUENCE employees_seq START WITH 207 INCREMENT BY 1 NOCACHE NOCYCLE;

INSERT INTO regions VALUES ( 1, 'Europe' );
INSERT INTO regions VALUES ( 2, 'Americas' );
insert into regions (region_id, region_name) values (3, 'Asia');
INSERT INTO departments (department_id, department_name, manager_id, location_id)
VALUES (10, 'Administration', 200, 1700);
INSERT INTO departments VALUES (20, 'Marketing', 201, 1800);
INSERT INTO employees (employee_id, first_name, last_name, email, hire_date, job_id, salary,
                       commission_pct, manager_id, department_id)
     VALUES (100, 'Steven', 'King', 'SKING', TO_DATE('17-06-2003', 'dd-MM-yyyy'), 'AD_PRES', 24000, NULL, NULL, 90);
INSERT INTO employees VALUES (employees_seq.nextval, 'Ｔａｒｏ', '山田', 'TYAMADA', SYSDATE, 'IT_PROG', 4800, .25, 100, 60);
insert into employees values (employees_seq.nextval, q'[O'Connor]', N'Smith', 'DOCONNOR', sysdate - 30, 'SA_REP', 9000.50, 0.1, 100, 80);

CREATE OR REPLACE VIEW emp_details_view
  (employee_id, job_id, manager_id, department_id, first_name, last_name, salary, department_name)
AS SELECT e.employee_id, e.job_id, e.manager_id, e.department_id, e.first_name, e.last_name, e.salary,
          d.department_name
     FROM employees e, departments d
    WHERE e.department_id = d.department_id (+)
WITH READ ONLY;

create view v_high_earners as select employee_id, last_name from employees where salary > 10000;

GRANT SELECT, INSERT, UPDATE ON employees TO hr_clerk;
COMMIT;
