#pragma once

#include "connections/fobjectfixture.h"

#include "shell/ddl/fddlexec.h"

#include "tableeditors/indexspace/fdblink.h"
#include "tableeditors/indexspace/findex.h"
#include "tableeditors/table/fconst.h"
#include "tableeditors/table/ftable.h"
#include "tableeditors/table/ftrigger.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

// A main window with connection windows on a private demo database, the editors registered as the program
// registers them, the DDL run at once without a preview and its window closed after an error-free run.
class EditorTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        connectionsHooks().editors[45] = { TfrmTable::Create, {} };
        connectionsHooks().editors[46] = { TfrmIndex::Create, {} };
        connectionsHooks().editors[64] = { TfrmDBLink::Create, {} };
        connectionsHooks().scriptGenerators[46] = [](TfrmObject& owner, const TScriptRequest& request) {
            return TfrmIndex::GetScript(owner, request.Schema, request.ObjectName);
        };
        connectionsHooks().scriptGenerators[64] = [](TfrmObject& owner, const TScriptRequest& request) {
            return TfrmDBLink::GetScript(owner, request.Schema, request.ObjectName);
        };
        connectionsHooks().scriptGenerators[57] = [](TfrmObject& owner, const TScriptRequest& request) {
            return TfrmTrigger::GetScript(owner, request.Schema, request.ObjectName);
        };
        connectionsHooks().scriptGenerators[66] = [](TfrmObject& owner, const TScriptRequest& request) {
            return TfrmConst::GetScript(owner, request.Schema, request.ObjectName);
        };
        GlobalOption.ShowDDL = false;
        GlobalOption.CloseDDL = true;
        GlobalOption.ShowStorageSource = true;
    }

    static TfrmObject* sales() { return open(QStringLiteral("SALES"), QStringLiteral("sales")); }

    template <class Editor>
    static Editor* openEditor(
        TfrmObject& window, int kind, const QString& schema, const QString& name, TOpenMode mode = omDefine)
    {
        return dynamic_cast<Editor*>(window.OpenObject(kind, schema, name, mode, false, 0));
    }

    // The user and host of a stored link, empty when there is none.
    static QStringList linkOf(const QString& owner, const QString& name)
    {
        const auto admin = logon("KLADMIN", "kladmin");
        return rows(
            *admin, "SELECT USERNAME, HOST FROM DBA_DB_LINKS WHERE OWNER = :1 AND DB_LINK = :2", { owner, name })
            .value(0);
    }
    // KLADMIN, who reads the database's domain, with a private link K_LINK.
    static TfrmObject* adminWithLink()
    {
        TfrmObject* window = kladmin();
        window->ExecuteSQL("CREATE DATABASE LINK K_LINK CONNECT TO SCOTT IDENTIFIED BY tiger USING 'KLDEMO'");
        return window;
    }

    static int mdiChildCount() { return int(frmMain->MDIChildren().size()); }

    // Closes the execution window, as its cancel button does, once a run has stopped at an error in it.
    static void closeExecutionWindowAtError(QTimer& timer)
    {
        QObject::connect(&timer, &QTimer::timeout, [&timer] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* exec = qobject_cast<TfrmDDLExec*>(widget);
                if (exec && exec->isVisible() && exec->btnOK->isEnabled()) {
                    timer.stop();
                    exec->btnCancel->click();
                }
            }
        });
        timer.start(10);
    }
};
