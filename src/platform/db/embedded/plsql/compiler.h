#pragma once

#include "platform/db/embedded/plsql/statements.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace platform::db::embedded::plsql {

class Host;

// An error of a unit that does not compile, where Oracle reports it.
struct CompileError
{
    int line = 0;
    int column = 0;
    QString text; // "PLS-00201: identifier 'X' must be declared"
    int number = 0; // the PLS number
};

// A name a scope declares.
struct Symbol
{
    enum class Kind { Variable, Cursor, Exception, Type, Subprograms, Label } kind = Kind::Variable;
    int depth = 0;
    int slot = 0;
    bool constant = false;
    TypeSpec type;
    const ExceptionDecl* exception = nullptr;
    const CursorDecl* cursor = nullptr;
    std::vector<Subprogram*> overloads;
    int label = 0;
    QString package; // OWNER.NAME for a package's public member seen from outside
};

// A compiled unit: anonymous block, procedure, function, package (head and body together), trigger.
struct CompiledUnit
{
    QString type; // BLOCK, PROCEDURE, FUNCTION, PACKAGE, PACKAGE BODY, TRIGGER, TYPE, TYPE BODY
    QString owner;
    QString name;
    Subprogram* main = nullptr; // the block, the procedure or function, or a package's initialisation
    std::vector<std::unique_ptr<Subprogram>> subprograms;
    std::vector<std::unique_ptr<ExceptionDecl>> exceptions;
    std::vector<std::unique_ptr<CursorDecl>> cursors;
    std::vector<CompileError> errors;
    QHash<QString, Symbol> publicNames; // a package head's members
    QStringList references; // stored objects the unit names, as OWNER.NAME
    ExprPtr triggerWhen; // a row trigger's WHEN condition, over NEW and OLD
    bool invokerRights = false; // AUTHID CURRENT_USER
    QString triggerTable; // OWNER.NAME of the table a trigger fires for
    // A compound trigger's sections by timing point ("BEFORE STATEMENT", "AFTER EACH ROW" ...); `main` then holds
    // the declarations they share for one triggering statement.
    QHash<QString, const Subprogram*> timingPoints;
    QSet<int> statementLines; // lines where a statement starts, for breakpoints
    bool valid() const { return errors.empty(); }
};

// The one entry point that compiles a unit's text. `kind` is BLOCK for an anonymous block, otherwise the text
// starts at the unit's kind ("PROCEDURE P IS ..."). The head of a package is given for its body.
// Syntax and name errors come back in the unit's error list, never as exceptions.
std::shared_ptr<CompiledUnit> compileUnit(
    const QString& text, const QString& owner, Host* host, const CompiledUnit* packageHead = nullptr);

// The object type the head of an object type declares; an empty spec for any other unit.
TypeSpec declaredObjectType(const CompiledUnit& typeHead);

} // namespace platform::db::embedded::plsql
