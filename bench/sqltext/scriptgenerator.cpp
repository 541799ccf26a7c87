/*
 * Builds SQL text of a requested size from three templates: a query, a group of four short
 * statements and a PL/SQL procedure. GenerateScript fills them in round by round with a running
 * number, so the result depends on the requested size alone. Each piece goes into one long text
 * and also into a list of single statements, which lets a caller work on the whole script or on
 * one statement at a time.
 */
#include "scriptgenerator.h"

namespace {

QString SelectStatement(int n)
{
    // arg replaces every %1 at once: n = 3 gives comm_3, e.sal > 3 and in (10, 20, 3). The % in
    // 'A%' stays, because no digit follows it.
    return QStringLiteral("-- report %1\n"
                          "select e.empno, e.ename as name, d.dname, nvl(e.comm, 0) comm_%1,\n"
                          "       case when e.sal > %1 then 'high' else 'low' end band\n"
                          "  from emp e left outer join dept d on e.deptno = d.deptno\n"
                          " where e.hiredate between to_date('2001-01-01', 'YYYY-MM-DD') and sysdate\n"
                          "   and e.ename like 'A%' /* only the A's */ and e.deptno in (10, 20, %1)\n"
                          " group by e.empno, e.ename, d.dname, e.comm, e.sal\n"
                          "having count(*) > 0\n"
                          " order by e.ename desc, 2;\n")
        .arg(n);
}

QString DmlStatements(int n)
{
    // Each statement must stay on one line, since GenerateScript cuts this piece at the line
    // breaks.
    return QStringLiteral(
        "insert into emp_log (empno, action, note) values (%1, 'INS', 'it''s row %1');\n"
        "update emp set sal = sal * 1.1, comm = (select avg(comm) from emp where deptno = %1) where empno = %1;\n"
        "delete from emp_log where logged < sysdate - %1;\n"
        "create view v_emp_%1 as select empno, ename from emp where deptno = %1;\n")
        .arg(n);
}

QString PlsqlUnit(int n)
{
    // The body has semicolons and line breaks of its own, so this unit is recorded whole, with its
    // closing slash line.
    return QStringLiteral("create or replace procedure raise_%1(p_deptno in number) is\n"
                          "  cursor c is select empno, sal from emp where deptno = p_deptno;\n"
                          "  v_total number := 0;\n"
                          "begin\n"
                          "  for r in c loop\n"
                          "    if r.sal < %1 then\n"
                          "      update emp set sal = r.sal + 100 where empno = r.empno;\n"
                          "    elsif r.sal > 9000 then\n"
                          "      v_total := v_total + r.sal; -- keep the big ones\n"
                          "    else\n"
                          "      null;\n"
                          "    end if;\n"
                          "  end loop;\n"
                          "  dbms_output.put_line('total ' || v_total);\n"
                          "exception\n"
                          "  when no_data_found then\n"
                          "    null;\n"
                          "  when others then\n"
                          "    raise;\n"
                          "end;\n"
                          "/\n")
        .arg(n);
}

} // namespace

GeneratedScript GenerateScript(qint64 targetBytes)
{
    GeneratedScript script;
    // The last round may run past the target; a round is well under 4096 characters, so the text
    // needs no second allocation.
    script.text.reserve(targetBytes + 4096);
    // The size is tested before a round: a target of 1 still gives a full round, 0 gives an empty
    // script.
    for (int n = 1; script.text.size() < targetBytes; ++n) {
        const QString pieces[] = { SelectStatement(n), DmlStatements(n), PlsqlUnit(n) };
        // Must bind by reference, because the address test below picks out the second piece. A
        // round adds 1 + 4 + 1 = 6 statements.
        for (const QString& piece : pieces) {
            script.text += piece;
            if (&piece == &pieces[1])
                script.statements += piece.split(u'\n', Qt::SkipEmptyParts);
            else
                script.statements += piece;
        }
    }
    script.utf8Bytes = script.text.toUtf8().size();
    return script;
}
