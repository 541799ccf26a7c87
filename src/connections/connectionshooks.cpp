#include "connections/connectionshooks.h"

ConnectionsHooks& connectionsHooks()
{
    static ConnectionsHooks hooks;
    return hooks;
}
