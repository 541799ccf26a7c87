#pragma once

// The program's shared helpers, one header per theme; code may include the one it needs instead.
#include "shell/files.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"
#include "shell/widgethelpers.h"
