// The object menu's script output: the DDL of the selected objects written to script files, one file for all
// or one per object, with their grants.

#include "connections/commands/objectcommandsql.h"
#include "connections/commands/objectmenu.h"
#include "connections/commands/scriptfiles.h"
#include "connections/commands/selectionwalk.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "connections/script/fscriptoption.h"
#include "connections/script/nametable.h"
#include "platform/db/query.h"
#include "shell/forms/klmessage.h"
#include "shell/klobjtype.h"
#include "shell/settings/klcompanionoptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <stdexcept>

namespace {

namespace objectscriptoutmsg {
const QString Done = QStringLiteral("スクリプトが出力されました。");
const QString Failures = QStringLiteral("次のオブジェクトは出力できませんでした:");
const QString CannotOpen = QStringLiteral("ファイルを開けません: %1");
} // namespace objectscriptoutmsg

// An output file opened at its end: emptied first when the options say so or it is new.
class TScriptFile
{
public:
    TScriptFile(const QString& path, bool create)
        : FFile(path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QIODevice::OpenMode mode
            = create ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite | QIODevice::Append;
        if (!FFile.open(mode))
            throw std::runtime_error(objectscriptoutmsg::CannotOpen.arg(path).toStdString());
    }
    QFile& Stream() { return FFile; }

private:
    QFile FFile;
};

} // namespace

void TObjectMenu::actScriptExecute()
{
    if (FPane.SelectedObjectCount() == 0)
        return;
    QString path;
    QString nameTable;
    if (!TfrmScriptOption::ShowWindow(&FOwner, path, nameTable))
        return;
    const TScriptOption& options = GlobalScriptOption;
    const TScriptFileLayout layout { path, options.OneScript, options.Dir, FPane.btnTree1->isChecked(),
        options.GrantMode };
    const QString table = NameTableReference(nameTable);
    if (options.OneScript && ScriptFileCreates(layout.OneFile(), options.SameName))
        QFile::remove(layout.OneFile());

    QStringList failures;
    bool firstGrant = true;
    {
        TSelectionWalk walk(FPane);
        walk.Run(true, [&](QTreeWidgetItem* item) {
            const int kind = TObjectPane::ItemKind(item);
            const QString owner = item->text(1);
            const QString name = item->text(0);
            const QString kindName = item->text(2);
            if (kind == 73 || kind == 74 || (kind == 46 && IsKeyIndex(owner, name)))
                return;
            QString fileName = DefaultScriptFileName(name, kind, options.Dir);
            if (!table.isEmpty()) {
                platform::db::Query& query = FOwner.OpenSQL(
                    objectcommandsql::SelectScriptName.arg(table), { owner, name, ObjectTypeName(kind) });
                if (!query.eof() && !query.field(0).asString().isEmpty())
                    fileName = query.field(0).asString();
                query.close();
            }
            try {
                const QString objectPath = layout.ObjectFile(owner, kindName, fileName);
                TScriptFile file(
                    objectPath, options.OneScript ? false : ScriptFileCreates(objectPath, options.SameName));
                FOwner.OutputScript(ObjectTypeCode(kindName), owner, name, file.Stream());
                if (!options.Grant || kind == 62)
                    return;
                if (options.GrantMode == 0 || options.OneScript) {
                    FOwner.OutputGrant(owner, name, file.Stream());
                    return;
                }
                const QStringList grantLines = FOwner.GrantScript(owner, name);
                if (grantLines.isEmpty())
                    return;
                const QString grantPath = layout.GrantFile(owner, kindName, fileName);
                const bool create
                    = options.GrantMode == 2 && !firstGrant ? false : ScriptFileCreates(grantPath, options.SameName);
                firstGrant = false;
                TScriptFile grants(grantPath, create);
                TfrmObject::WriteScriptLines(grantLines, grants.Stream());
            } catch (const std::exception& error) {
                failures.append(owner + u'.' + name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
            }
        });
    }
    if (failures.isEmpty()) {
        ShowMessageBox(objectscriptoutmsg::Done, MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShowMessageBox(objectscriptoutmsg::Done + QStringLiteral("\r\n") + objectscriptoutmsg::Failures
            + QStringLiteral("\r\n") + failures.join(QStringLiteral("\r\n")),
        MB_OK | MB_ICONWARNING);
}
