#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum TTriggerTiming { ttBefore = 0, ttAfter = 1, ttInsteadOf = 2 };

// A DML trigger as the trigger editor's controls describe it.
struct TTriggerDefinition
{
    QString Schema;
    QString Name;
    TTriggerTiming Timing = ttBefore;
    bool Insert = false;
    bool Update = false;
    bool Delete = false;
    // The columns of UPDATE OF, as typed (quoted names joined by ",").
    QString UpdateColumns;
    QString TableOwner;
    QString TableName;
    QString OldName;
    QString NewName;
    bool EachRow = false;
    QString When;
    QStringList Body;
    // A disabled trigger stays disabled when it is created again.
    bool Disabled = false;

    bool operator==(const TTriggerDefinition&) const = default;
};

// How the statements are written: CREATE for a new trigger, else CREATE OR REPLACE, and the schema prefixes before
// the trigger and its table.
struct TTriggerScriptContext
{
    bool IsNew = false;
    QString SchemaPrefix;
    QString TablePrefix;
};

// The CREATE statement, ending with "/", followed for a disabled trigger by the ALTER TRIGGER that disables it
// again. HeaderCount receives the number of lines before the body.
QStringList TriggerCreateScript(
    const TTriggerDefinition& trigger, const TTriggerScriptContext& context, int* HeaderCount = nullptr);
QStringList TriggerDropScript(const QString& schema, const QString& name);

// The word after "OLD AS " or "NEW AS " in the dictionary's referencing names, up to the next blank.
QString ReferencingName(const QString& referencingNames, const QString& which);
// The body of a CALL trigger as the editor shows it: "CALL " and the text before the line feed that ";" follows;
// none when the dictionary text has no such line.
std::optional<QString> CallTriggerBody(const QString& body);
