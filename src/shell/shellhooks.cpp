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
