#include "testdata/testdatawindows.h"

#include "connections/fobject.h"
#include "shell/shellhooks.h"
#include "testdata/fdatagenerate.h"

void RegisterTestDataWindows(ShellHooks& shell)
{
    // From an object editor: the connection window, with the object's schema and name.
    shell.windowOpeners[QStringLiteral("actDataGenerate")] = [](QWidget* form, const QStringList& args) {
        if (auto* connection = qobject_cast<TfrmObject*>(form); connection && args.size() == 2)
            TfrmDataGenerate::ShowWindow(*connection, args[0], args[1]);
    };
}
