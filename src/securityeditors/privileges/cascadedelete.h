#pragma once

// The delete question of the user and profile editors, with the check box "CASCADE オプション"; true to drop.
bool ConfirmDeleteWithCascade(bool& cascade);
