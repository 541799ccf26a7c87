#pragma once

#include "support/embeddedfixture.h"
#include "support/mainwindowstart.h"

#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "connections/oracleclient.h"
#include "controls/klcomctrls.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klquery.h"
#include "shell/mainwindow/fmain.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/shellhooks.h"
#include "support/scopedoverride.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>

// A window bound to a connection that counts the connection changes it is told of and may refuse to close.
class CountingForm : public TklForm
{
public:
    using TklForm::TklForm;
    void DBChange(QObject*) override { ++changes; }
    int changes = 0;
    bool refuseClose = false;

protected:
    bool FormCloseQuery() override { return !refuseClose; }
};

// A shown main window on fresh settings, and connection windows logged on to a private copy of the demo
// database.
class ConnectionWindowTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        testsupport::resetRegistry();
        InitializeSettingsUnit();
        shellHooks().isConnectionWindow
            = [](const QWidget* child) { return qobject_cast<const TfrmObject*>(child) != nullptr; };
        CmdLineDBVersion = 0;
        OciVersion = EmbeddedClientVersion;
        main = std::make_unique<TfrmMain>();
        testsupport::showMainWindow(*main);
    }

    void TearDown() override
    {
        main.reset();
        flushDeletes();
        CmdLineDBVersion = 0;
        FinalizeSettingsUnit();
        EmbeddedTest::TearDown();
    }

    static TfrmObject* open(const QString& user, const QString& password, int mode = 0,
        const QString& characterSet = QStringLiteral("AL32UTF8"), int accessPoint = 0)
    {
        return TfrmObject::Create(frmMain, QStringLiteral("KLDEMO"), user, password, mode, characterSet, accessPoint);
    }
    static TfrmObject* scott() { return open(QStringLiteral("SCOTT"), QStringLiteral("tiger")); }
    static TfrmObject* kladmin() { return open(QStringLiteral("KLADMIN"), QStringLiteral("kladmin")); }

    // Closes a connection window as its frame's close button does.
    static void closeWindow(TfrmObject* form)
    {
        form->SubWindow()->close();
        flushDeletes();
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Lists a node of the user's tree (a kind below the user, or with no kind the user's node, which lists all the
    // user's objects) and selects the named objects of the list.
    static void selectListed(
        TfrmObject& form, const QString& kind, const QStringList& names, const QString& user = QStringLiteral("SCOTT"))
    {
        TObjectPane& pane = *form.ObjectPane();
        QTest::qWait(80);
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItem* found :
            pane.lstTree->findItems(kind.isEmpty() ? user : kind, Qt::MatchExactly | Qt::MatchRecursive)) {
            const QTreeWidgetItem* parent = found->parent();
            if (kind.isEmpty() ? parent == nullptr || parent->parent() == nullptr : parent && parent->text(0) == user)
                node = found;
        }
        ASSERT_NE(node, nullptr);
        {
            const QSignalBlocker blocker(pane.lstTree);
            pane.lstTree->setCurrentItem(node);
        }
        form.ShowObject(false);
        for (int i = 0; i < pane.lstObject->topLevelItemCount(); ++i)
            pane.lstObject->topLevelItem(i)->setSelected(names.contains(pane.lstObject->topLevelItem(i)->text(0)));
    }

    static QString readTextFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Runs a script file's statements, each ended by a line "/", as a replay would; the first error fails.
    static void runScriptFile(TfrmObject& window, const QString& path)
    {
        QStringList statement;
        for (const QString& text : readTextFile(path).split(QStringLiteral("\r\n"))) {
            if (text.trimmed() != u"/") {
                statement.append(text);
                continue;
            }
            window.ExecuteSQL(statement.join(u'\n'));
            statement.clear();
        }
        ASSERT_TRUE(statement.join(QString()).trimmed().isEmpty()) << statement.join(u'\n').toStdString();
    }

    static QStringList selectorTexts()
    {
        QStringList texts;
        for (int i = 0; i < frmMain->cmbDBName->count(); ++i)
            texts.append(frmMain->cmbDBName->itemText(i));
        return texts;
    }

    testsupport::ScopedOverride<ShellHooks> shell { shellHooks(), {} };
    testsupport::ScopedOverride<ConnectionsHooks> connections { connectionsHooks(), {} };
    std::unique_ptr<TfrmMain> main;
};
