#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace platform::db {
class ParamList;
}

// The statement the stored-program runner sends for one call: the argument tree flattened in display order,
// and the block (or TABLE() query) that assigns the typed values, calls the program and copies its results
// back into bind variables. Every bind variable is named by its node's bind number, the node's index in the
// flattened tree.

// The direction a node shows as its picture.
enum TRunDirection { rdResult = 79, rdIn = 80, rdOut = 81, rdInOut = 82 };

// One node of the argument tree.
struct TRunNode
{
    // The argument name, "RESULT" for a function result, the element number of a VARRAY element, the
    // attribute name of an object attribute, empty for the element of a PL/SQL table.
    QString Text;
    int Direction = rdIn;
    // The dictionary's data type ("NUMBER", "PL/SQL RECORD", ...), "owner.name" of an object argument, the
    // element type of a VARRAY element, the attribute type with its size of an object attribute.
    QString Type;
    // The value the user typed (at first the dictionary's default).
    QString Value;
    // The declared type: the type name of a record or table, the collection type of a VARRAY, "OBJECT" for an
    // object argument, the type with its size for a scalar.
    QString Declared;
    // The index of the parent node, -1 at the top level.
    int Parent = -1;
};
using TRunTree = std::vector<TRunNode>;

// What the call names.
struct TRunProgram
{
    QString Schema;
    QString Name;
    // The sub-program of a package; empty for a stand-alone procedure or function.
    QString SubProgram;
    // The connection's user: a program of this schema is called without the schema.
    QString LoginUser;
};

struct TRunStatement
{
    QStringList Lines;
    // True for the query form, which is opened rather than executed.
    bool IsQuery = false;
};

// The variable path of a node (3, 3.SAL, 4(2), 5(i).SAL) and the path the results are listed under
// (P_EMP.SAL, P_TAB(i).SAL).
QString ParamVarPath(const TRunTree& tree, int node);
QString ParamDisplayPath(const TRunTree& tree, int node);

// The statement of a call; Debug adds the exception tail of a debug run to the block.
TRunStatement BuildRunStatement(const TRunTree& tree, const TRunProgram& program, bool Debug);

// Binds the typed values to the statement's parameters by the nodes' types and directions: a function result and
// an OUT argument are output binds, every other bind goes in and out, so that an IN argument's value is listed
// after the run as it was sent; a REF CURSOR is a cursor bind whose rows are read after the run. A DATE value that
// does not convert raises std::runtime_error with the conversion message.
void BindRunParams(const TRunTree& tree, platform::db::ParamList& params);

// The output parameter of a debug run that receives the error text.
inline const QString kDebugErrorParam = QStringLiteral("KL_DEBUG_ERROR");

// The statement that switches DBMS_OUTPUT on for a run, with the buffer size of the options.
QString OutputEnableStatement();

// Whether a type is one of the composite types (record, PL/SQL table, nested table).
bool IsCompositeType(const QString& type);
