#pragma once

#include "connections/fobjectfixture.h"

#include "platform/db/recorder.h"
#include "securityeditors/securityeditors.h"
#include "shell/settings/kloption.h"

// A main window with connection windows on a private demo database, the user, role and profile editors registered as
// the program registers them, and the DDL run at once without a preview.
class SecurityEditorTest : public ConnectionWindowTest
{
public:
    static QStringList adminRow(const QString& sql, const QVariantList& params = {})
    {
        const auto admin = logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin"));
        return rows(*admin, sql, params).value(0);
    }

protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        RegisterSecurityEditors(shellHooks(), connectionsHooks());
        GlobalOption.ShowDDL = false;
        GlobalOption.CloseDDL = true;
    }

    template <class Editor> static Editor* openEditor(TfrmObject& window, int kind, const QString& name)
    {
        return dynamic_cast<Editor*>(window.OpenObject(kind, QString(), name, omDefine, false, 0));
    }

    // The DDL statements a log holds, in the order they were sent.
    static QStringList ddlSent(const platform::db::StatementLog& log)
    {
        QStringList ddl;
        for (const QString& text : log.texts()) {
            for (const char* verb : { "CREATE ", "ALTER ", "DROP ", "GRANT ", "REVOKE " }) {
                if (text.startsWith(QLatin1String(verb)))
                    ddl.append(text);
            }
        }
        return ddl;
    }
};
