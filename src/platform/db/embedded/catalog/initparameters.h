#pragma once

#include <QString>

#include <vector>

struct sqlite3;

namespace platform::db::embedded {

// The types of V$PARAMETER.TYPE.
enum class ParameterType { Boolean = 1, String = 2, Integer = 3, ParameterFile = 4, BigInteger = 6 };

// How ALTER SYSTEM changes a parameter (ISSYS_MODIFIABLE): at once, for the sessions that start later, or only in
// the server parameter file.
enum class SystemModifiable { Immediate, Deferred, No };

// One documented initialization parameter of the release the database reports, as V$PARAMETER describes it.
struct InitParameter
{
    QString name;
    ParameterType type;
    // The value the instance takes when nothing sets it (null for none).
    QString defaultValue;
    bool sessionModifiable;
    SystemModifiable systemModifiable;
    // The values it takes: choices "a|b|c" in the form V$PARAMETER shows them, or an integer range "min..max";
    // empty when any value of its type goes.
    QString allowed;
    QString description;
};

// Every parameter, in the order of their numbers (NUM).
const std::vector<InitParameter>& initParameters();
// The parameter of that name (lower case), or null.
const InitParameter* findInitParameter(const QString& name);
// ISSYS_MODIFIABLE's text.
QString systemModifiableText(SystemModifiable modifiable);

// Puts every parameter into the catalog (KL$PARAMETERS): a new one with its default, or the value this database
// was created with; one already there keeps its value and takes its current description.
void seedInitParameters(sqlite3* db);
// The parameters the database was made with take the values it was made with where they have their defaults.
void applyCreatedValues(sqlite3* db);

} // namespace platform::db::embedded
