#include "shell/mainwindow/mainhooks.h"

MainWindowHooks& mainWindowHooks()
{
    static MainWindowHooks hooks;
    return hooks;
}
