#pragma once

struct ConnectionsHooks;
struct ShellHooks;

// Registers the editors of users, roles and profiles, and those of the server objects, with the connection window's
// object opening, their script writers with its script output, and the grant window with its grant command.
void RegisterSecurityEditors(ShellHooks& shell, ConnectionsHooks& hooks);
