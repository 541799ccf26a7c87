#pragma once

#include "connections/fobjectfixture.h"

#include "platform/db/recorder.h"
#include "schemaeditors/schemaeditors.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"

// A main window with connection windows on a private demo database, the schema object editors registered as the
// program registers them, the DDL run at once without a preview and its window closed after an error-free run.
class SchemaEditorTest : public ConnectionWindowTest
{
public:
    // The first row of a statement run as KLADMIN, "<null>" for NULL; empty when there is no row.
    static QStringList adminRow(const QString& sql, const QVariantList& params)
    {
        return adminRows(sql, params).value(0);
    }
    static QList<QStringList> adminRows(const QString& sql, const QVariantList& params)
    {
        const auto admin = logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin"));
        return rows(*admin, sql, params);
    }

protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        RegisterSchemaEditors(shellHooks(), connectionsHooks());
        GlobalOption.ShowDDL = false;
        GlobalOption.CloseDDL = true;
        GlobalOption.ShowColumnSource = false;
        GlobalOption.ShowStorageSource = true;
        GlobalScriptOption.Owner = 0;
        GlobalScriptOption.ViewCol = false;
        GlobalScriptOption.ViewForce = false;
    }

    static TfrmObject* sales() { return open(QStringLiteral("SALES"), QStringLiteral("sales")); }

    template <class Editor>
    static Editor* openEditor(
        TfrmObject& window, int kind, const QString& schema, const QString& name, TOpenMode mode = omDefine)
    {
        return dynamic_cast<Editor*>(window.OpenObject(kind, schema, name, mode, false, 0));
    }

    // The DDL statements a log holds, in the order they were sent.
    static QStringList ddlSent(const platform::db::StatementLog& log)
    {
        QStringList ddl;
        for (const QString& text : log.texts()) {
            for (const char* verb : { "CREATE ", "ALTER ", "DROP ", "GRANT ", "COMMENT " }) {
                if (text.startsWith(QLatin1String(verb)))
                    ddl.append(text);
            }
        }
        return ddl;
    }
};
