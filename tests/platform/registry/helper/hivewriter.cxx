// A second running copy of the program for the hive tests: it loads the hive file named by its first
// argument, prints "loaded", waits for one line on its input and then makes the changes its further
// arguments give, each saved at its key's close:
//   set:<key>:<value name>:<text>    delkey:<key>    delvalue:<key>:<value name>
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <string>

using namespace platform::registry;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    setHiveFiles(args.at(1), QString());
    hive(RootKey::CurrentUser);
    std::cout << "loaded" << std::endl;
    std::string line;
    std::getline(std::cin, line);

    Registry reg;
    for (const QString& change : args.mid(2)) {
        const QStringList parts = change.split(u':');
        if (parts.value(0) == u"set" && parts.size() == 4 && reg.openKey(parts[1], true)) {
            reg.writeString(parts[2], parts[3]);
            reg.closeKey();
        } else if (parts.value(0) == u"delkey" && parts.size() == 2) {
            reg.deleteKey(parts[1]);
        } else if (parts.value(0) == u"delvalue" && parts.size() == 3 && reg.openKey(parts[1], false)) {
            reg.deleteValue(parts[2]);
            reg.closeKey();
        } else {
            return 3;
        }
    }
    return 0;
}
