#include "benchwindows.h"

#include "benchdatabase.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include <QApplication>
#include <QTemporaryDir>

namespace bench {

int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& setUp)
{
    const QTemporaryDir home;
    UseTemporaryHome(home.path());
    QApplication app(argc, argv);
    InitializeSettingsUnit();
    GlobalOption.TempDir = home.path() + "/temp/";
    if (setUp)
        setUp();
    const int result = RunBenchmarks(argc, argv);
    FinalizeSettingsUnit();
    return result;
}

} // namespace bench
