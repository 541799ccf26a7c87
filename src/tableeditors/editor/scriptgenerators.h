#pragma once

struct ConnectionsHooks;

// Registers the script writers of the tables, indexes, database links, tablespaces, constraints and triggers with
// the connection window's script output.
void RegisterTableScriptGenerators(ConnectionsHooks& hooks);
