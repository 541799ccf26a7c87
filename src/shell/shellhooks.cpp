/*
 * Holds the one program-wide set of hooks, created at first use, and tests a hook before calling
 * it, because calling an empty std::function throws.
 */
#include "shell/shellhooks.h"

ShellHooks& shellHooks()
{
    static ShellHooks hooks;
    return hooks;
}

void ApplyKeepAliveOption()
{
    if (shellHooks().applyKeepAliveOption)
        shellHooks().applyKeepAliveOption();
}

bool HasWindowOpener(const QString& name)
{
    const auto& openers = shellHooks().windowOpeners;
    const auto found = openers.find(name);
    // A name registered with an empty function counts as not registered.
    return found != openers.end() && found->second;
}

void RunWindowOpener(const QString& name, QWidget* form, const QStringList& args)
{
    if (HasWindowOpener(name))
        shellHooks().windowOpeners.at(name)(form, args);
}
