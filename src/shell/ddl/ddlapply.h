#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TklConnectionOwner;

// How the DDL of a change ended.
enum class TDDLApplyResult {
    Cancelled, // nothing to run, the preview was cancelled, or the user stopped the run
    Failed, // statements failed; the user has been told how many
    Applied, // every statement ran
};

// The steps every applying window follows: an empty script is reported as "no changes"; the preview may
// cancel; saveBefore (for an existing object, may be empty) stores the current DDL; the execution window runs
// the script and is waited for. Only Applied lets the caller store the new DDL, clear IsNew and reload.
// Errors other than those of the statements (the before-save's, for one) reach the caller.
TDDLApplyResult ApplyDDLScript(TklConnectionOwner& owner, QStringList script, const QString& schema,
    const QString& objName, const std::function<void()>& saveBefore);
