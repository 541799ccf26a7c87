#pragma once

#include "settingsfixture.h"
#include "support/mainwindowstart.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/mainwindow/fmain.h"
#include "shell/shellhooks.h"
#include "support/scopedoverride.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>
#include <optional>

// A connection window as the main window and the window base see it: a main connection (never opened) and
// an object list of a given size.
class FakeConnectionWindow : public QWidget, public TklConnectionOwner
{
public:
    FakeConnectionWindow(const QString& user, const QString& database)
        : dbsMain(QStringList { "User_Name=" + user, "Password=secret", "Database=" + database })
    {
    }

    platform::db::Connection& MainConnection() override { return dbsMain; }
    void ExecuteSQL(const QString& SQLText) override
    {
        platform::db::Query query(&dbsMain);
        query.setParamCreation(false);
        query.setSql(SQLText);
        query.execSql();
    }
    TServerTraits ServerTraits() const override { return traits; }
    int ObjectCount() const override { return objects; }
    int SelectedObjectCount() const override { return selected; }
    void SetObjectListReport(bool report) override { listReport = report; }

    platform::db::Connection dbsMain;
    TServerTraits traits;
    int objects = 0;
    int selected = 0;
    std::optional<bool> listReport;
};

// A shown main window, with helpers that open connection windows in it.
class MainWindowFixture : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        window = std::make_unique<TfrmMain>();
        testsupport::showMainWindow(*window);
    }

    void TearDown() override
    {
        window.reset();
        SettingsFixture::TearDown();
    }

    // A connection window in the MDI area with its selector item; the selection is left as it was.
    FakeConnectionWindow* addConnection(const QString& user, const QString& database)
    {
        auto* connection = new FakeConnectionWindow(user, database);
        connection->setWindowTitle(user + " @ " + database);
        window->mdiArea->addSubWindow(connection)->show();
        const int selected = window->cmbDBName->currentIndex();
        window->cmbDBName->addItem(
            ConnectionText(connection->dbsMain.params()), QVariant::fromValue<QObject*>(connection));
        window->cmbDBName->setCurrentIndex(selected);
        return connection;
    }

    // Runs the deletions that closed windows have queued.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QWidget* activeChild() const
    {
        QMdiSubWindow* active = window->mdiArea->activeSubWindow();
        return active ? active->widget() : nullptr;
    }

    testsupport::ScopedOverride<ShellHooks> hooks { shellHooks(), {} };
    std::unique_ptr<TfrmMain> window;
};
