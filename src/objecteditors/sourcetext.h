#pragma once

#include "sqleditor/compiledunits.h"

#include <QString>
#include <QStringList>

// The text work of the stored-source editor, free of windows: what each stored program kind is, how its stored
// lines become an editable CREATE OR REPLACE script, the template of a new unit, the renaming of a new unit's
// schema and name in its text, and the place of a compilation error.

// One stored program kind the source editor serves.
struct TSourceKind
{
    int ObjType = 0;
    // The dictionary's TYPE value, which is also the caption's kind word.
    QString TypeName;
    // The DROP statement's text before the quoted schema and name.
    QString DropText;
    // The sample file below the data folder; empty when the kind has none.
    QString SampleFile;
    // Whether the stored-program runner can run a unit of the kind.
    bool Runnable = false;
    // The help page of the kind's editor.
    int HelpContext = 0;
};

// The kind of a code, or none when the source editor does not serve it.
const TSourceKind* SourceKindOf(int objType);
// Every kind code the source editor serves.
QList<int> SourceKindCodes();

// The name as a generated text holds it: QuoteIdentifier's form, and nothing for an empty name.
QString SourceName(const QString& name);

// The editor's script of a unit from its stored lines (ALL_SOURCE's TEXT, one value a line): each line without
// its final line feed; the head line names the unit with the schema prefix, or alone without one, whatever
// qualifier it was stored with (a body keeps its "BODY", RewriteHeadLine);
// "CREATE OR REPLACE " before the first line (a Java source gets its own head line); a last line "/".
QStringList SourceScript(const QStringList& storedLines, int objType, const QString& name, const QString& schemaPrefix);

// The head line of a stored unit rewritten to name the unit with the schema prefix: the blanks and any
// qualifier between the first word and the name go, "BODY " and the prefix come before the name. Lines that do
// not hold the name after a blank stay as they are, and so does a line without a qualifier when the prefix is
// empty.
void RewriteHeadLine(QStringList& lines, int objType, const QString& name, const QString& schemaPrefix);

// The lines of a new unit's template, written with the schema and name as they stand.
QStringList SourceTemplate(int objType, const QString& schema, const QString& name);

// A new unit's text after its schema field changed from oldSchema to newSchema: the first "schema." of the
// text names the new schema. False when nothing was replaced.
bool RenameSourceSchema(QStringList& lines, const QString& oldSchema, const QString& newSchema);
// A new unit's text after its name field changed: the first ".name" names the new name and, for procedures,
// functions and packages, so does the name of the closing END. False when nothing was replaced.
bool RenameSourceName(QStringList& lines, int objType, const QString& oldName, const QString& newName);

// Where an error list item puts the caret in the editor's lines: zero-based row and column, the row kept to the
// last line (column 0 there) and the column to the line's end.
struct TErrorPlace
{
    int Row = 0;
    int Column = 0;

    bool operator==(const TErrorPlace&) const = default;
};
TErrorPlace ErrorPlaceOf(const QString& item, const QStringList& lines);
