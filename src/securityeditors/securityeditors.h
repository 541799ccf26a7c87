#pragma once

struct ConnectionsHooks;

// Registers the editors of users, roles and profiles with the connection window's object opening, and their script
// writers with its script output.
void RegisterSecurityEditors(ConnectionsHooks& hooks);
