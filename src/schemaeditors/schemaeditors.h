#pragma once

struct ConnectionsHooks;
struct ShellHooks;

// Registers the editors of the sequences, synonyms, views, materialized views and their logs, clusters and
// refresh groups with the connection window's object opening and commands, and their script writers with its
// script output.
void RegisterSchemaEditors(ShellHooks& shell, ConnectionsHooks& hooks);
