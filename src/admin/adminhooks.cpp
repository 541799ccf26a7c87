#include "admin/adminhooks.h"

AdminHooks& adminHooks()
{
    static AdminHooks hooks;
    return hooks;
}
