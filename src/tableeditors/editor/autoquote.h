#pragma once

#include <QString>

// Whether a value typed into an editor's grid stands for SQL rather than for a text: a bind variable, a value
// the database computes (SYSDATE, SYSTIMESTAMP, CURRENT_DATE, USER, ...; also with date arithmetic after it), a
// function call such as SYS_GUID() or TO_DATE(...), or a sequence's NEXTVAL or CURRVAL. The grids that quote
// plain texts into literals leave such values as typed.
bool IsSqlValueExpression(const QString& text);
