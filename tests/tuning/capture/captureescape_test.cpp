// The trace-reading windows during a long read: Esc pressed as the user presses it (through the window system,
// while the reading lets the window's input in) stops the reading between two trace files, and the window goes on
// painting and working.
#include "connections/fobjectfixture.h"

#include "shell/settings/klcompanionoptions.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "tuning/capture/fsqlcatch.h"
#include "tuning/capture/fsqlcrud.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class CaptureEscapeTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalTrcOption = {};
        // trace files without statements: the reading of the files is the only place the window looks at Esc
        for (int i = 1; i <= kFiles; ++i) {
            QFile file(folder.filePath(QStringLiteral("kldemo_ora_%1.trc").arg(i)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("/u01/app/oracle/diag/rdbms/kldemo/trace\n*** SESSION ID:(12.34) 2026-01-01 00:00:00.000\n");
        }
        GlobalTrcOption.Path = { "KLDEMO=" + folder.path() + "/" };
    }

    static constexpr int kFiles = 8;
    QTemporaryDir folder;
};

TEST_F(CaptureEscapeTest, EscStopsTheReadingBetweenTraceFilesAndTheWindowGoesOn)
{
    TfrmObject* admin = kladmin();
    const struct
    {
        const char* window;
        std::function<TfrmCaptureWindow*()> open;
    } cases[] = {
        { "SQL capture", [admin] { return TfrmToolWindow::Open<TfrmSQLCatch>(*admin); } },
        { "table access matrix", [admin] { return TfrmToolWindow::Open<TfrmSQLCRUD>(*admin); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        TfrmCaptureWindow* window = c.open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(testsupport::activateWindow(*window));
        {
            testsupport::RealDialogs dialogs([](QWidget&) { testsupport::pressKey(Qt::Key_Return); });
            // the third look at the input: at most two of the files have been read
            int looks = 0;
            testsupport::KeyDuringRun escape(*window, Qt::Key_Escape, [&looks] { return ++looks == 3; });
            window->actRefresh->trigger();
            EXPECT_TRUE(escape.pressed()) << "the reading let the window's input in";
            EXPECT_GT(escape.paintsBeforeKey(), 0) << "the window was painted while it read";
            ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.shown().join('|').toStdString();
            EXPECT_TRUE(dialogs.shown().first().contains("処理を中断します。"))
                << dialogs.shown().first().toStdString();
        }
        // the window works on: a refresh without Esc reads every file and ends without a word
        testsupport::RealDialogs dialogs([](QWidget&) { testsupport::pressKey(Qt::Key_Return); });
        window->actRefresh->trigger();
        EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.shown().join('|').toStdString();
        EXPECT_TRUE(window->actRefresh->isEnabled());
    }
}

} // namespace
