#pragma once

#include <QString>

namespace testsupport {

// The private folders every test run works in: a temporary HOME with its own XDG folders and registry hives.
struct TestFolders
{
    QString home;
    QString configHome;
    QString dataHome;
    QString currentUserHive;
    QString localMachineHive;
};

const TestFolders& testFolders();

// Forgets the in-memory hives and deletes the hive files (and any kept-aside copies), as on a fresh machine.
void resetRegistry();

// Writes a ".reg" text as the HKLM hive file and makes the next access read it.
void setLocalMachineHive(const QString& regText);

} // namespace testsupport
