#pragma once

struct ConnectionsHooks;

// Registers the editors of directories, libraries, Java classes and resources and rollback segments with the
// connection window's object opening, and the script writers of those that have one with its script output.
void RegisterServerObjectEditors(ConnectionsHooks& hooks);
