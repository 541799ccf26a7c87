#include "shell/shellhooks.h"

ShellHooks& shellHooks()
{
    static ShellHooks hooks;
    return hooks;
}
