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
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <stdexcept>

namespace {

namespace objectscriptoutmsg {
const QString Done = QStringLiteral("スクリプトが出力されました。");
const QString Failures = QStringLiteral("次のオブジェクトは出力できませんでした:");
const QString CannotOpen = QStringLiteral("ファイルを開けません: %1");
const QString FolderAsFile = QStringLiteral("出力先にファイル名を指定して下さい（フォルダが指定されています）: %1");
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

// A foreign key of a table: the table it names must exist before it.
struct TForeignKey
{
    QString Owner;
    QString Name;
    QString Table;
    QString ReferencedOwner;
    QString ReferencedTable;
};

QList<TForeignKey> ForeignKeysOf(TfrmObject& connection, const QSet<QString>& owners)
{
    QList<TForeignKey> keys;
    for (const QString& owner : owners) {
        platform::db::Query& query = connection.OpenSQL(objectcommandsql::SelectForeignKeys, { owner });
        for (; !query.eof(); query.next())
            keys.append({ owner, query.field(0).asString(), query.field(1).asString(), query.field(2).asString(),
                query.field(3).asString() });
        query.close();
    }
    return keys;
}

// Writes the objects' DDL and grants into the files the layout gives them, noting what it wrote and what failed.
class TScriptWriter
{
public:
    TScriptWriter(TfrmObject& connection, const TScriptFileLayout& layout, const QString& nameTable)
        : FConnection(connection)
        , FLayout(layout)
        , FNameTable(nameTable)
    {
    }

    // One object; a table's script leaves out the constraints named in later.
    void Write(const TScriptedObject& object, int kind, const QString& kindName, const QStringList& later = {})
    {
        const TScriptOption& options = GlobalScriptOption;
        const QString& owner = object.Owner;
        const QString& name = object.Name;
        try {
            const QString fileName = FileName(object, kind);
            const QString objectPath = FLayout.ObjectFile(owner, kindName, fileName);
            TScriptFile file(objectPath, options.OneScript ? false : ScriptFileCreates(objectPath, options.SameName));
            FConnection.OutputScript(ObjectTypeCode(kindName), owner, name, file.Stream(), {}, {}, later);
            Written.append({ owner, name, object.Type, objectPath });
            if (!options.Grant || kind == 62 || kind == 66)
                return;
            if (options.GrantMode == 0 || options.OneScript) {
                FConnection.OutputGrant(owner, name, file.Stream());
                return;
            }
            const QStringList grantLines = FConnection.GrantScript(owner, name);
            if (grantLines.isEmpty())
                return;
            const QString grantPath = FLayout.GrantFile(owner, kindName, fileName);
            const bool create
                = options.GrantMode == 2 && !FFirstGrant ? false : ScriptFileCreates(grantPath, options.SameName);
            FFirstGrant = false;
            if (!GrantFiles.contains(grantPath))
                GrantFiles.append(grantPath);
            TScriptFile grants(grantPath, create);
            TfrmObject::WriteScriptLines(grantLines, grants.Stream());
        } catch (const std::exception& error) {
            Failures.append(owner + u'.' + name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        }
    }

    QList<TScriptedObject> Written;
    QStringList GrantFiles;
    QStringList Failures;

private:
    // The default file name, or the name table's for the object.
    QString FileName(const TScriptedObject& object, int kind)
    {
        QString fileName = DefaultScriptFileName(object.Name, kind, GlobalScriptOption.Dir);
        if (FNameTable.isEmpty())
            return fileName;
        platform::db::Query& query = FConnection.OpenSQL(
            objectcommandsql::SelectScriptName.arg(FNameTable), { object.Owner, object.Name, object.Type });
        if (!query.eof() && !query.field(0).asString().isEmpty())
            fileName = query.field(0).asString();
        query.close();
        return fileName;
    }

    TfrmObject& FConnection;
    const TScriptFileLayout& FLayout;
    QString FNameTable;
    bool FFirstGrant = true;
};

} // namespace

QList<TScriptDependency> TObjectMenu::ScriptDependencies(const QSet<QString>& owners)
{
    QList<TScriptDependency> dependencies;
    for (const QString& owner : owners) {
        platform::db::Query& query = FOwner.OpenSQL(objectcommandsql::SelectScriptDependencies, { owner });
        for (; !query.eof(); query.next())
            dependencies.append({ query.field(0).asString(), query.field(1).asString(), query.field(2).asString(),
                query.field(3).asString(), query.field(4).asString(), query.field(5).asString() });
        query.close();
    }
    return dependencies;
}

void TObjectMenu::WriteMasterScript(
    const TScriptFileLayout& layout, const QList<TScriptedObject>& written, const QStringList& grantFiles)
{
    QStringList files;
    for (const TScriptedObject& object : written) {
        if (!files.contains(object.File))
            files.append(object.File);
    }
    const QString master = layout.MasterFile();
    TScriptFile file(master, true);
    TfrmObject::WriteScriptLines(
        MasterScriptLines(files + grantFiles, QFileInfo(master).absolutePath()), file.Stream());
}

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
    if (options.OneScript && layout.OneFileIsFolder()) {
        ShowMessageBox(objectscriptoutmsg::FolderAsFile.arg(path), MB_OK | MB_ICONWARNING);
        return;
    }
    const QString table = NameTableReference(nameTable);
    if (options.OneScript && ScriptFileCreates(layout.OneFile(), options.SameName))
        QFile::remove(layout.OneFile());

    // The selected objects, those whose script another one writes left out.
    QList<TScriptedObject> selected;
    QList<int> kinds;
    QStringList kindNames;
    {
        TSelectionWalk walk(FPane);
        // A table's script holds its constraints: those of the tables written here are not written again.
        QSet<QString> tables;
        for (QTreeWidgetItem* item = walk.NextSelected(0); item;
             item = walk.NextSelected(item->treeWidget()->indexOfTopLevelItem(item) + 1)) {
            if (TObjectPane::ItemKind(item) == 45)
                tables.insert(item->text(1) + u'.' + item->text(0));
        }
        walk.Run(true, [&](QTreeWidgetItem* item) {
            const int kind = TObjectPane::ItemKind(item);
            const QString owner = item->text(1);
            const QString name = item->text(0);
            if (kind == 73 || kind == 74 || (kind == 46 && IsKeyIndex(owner, name))
                || (kind == 66 && tables.contains(TableOfConstraint(owner, name))))
                return;
            selected.append({ owner, name, ObjectTypeName(kind), {} });
            kinds.append(kind);
            kindNames.append(item->text(2));
        });
    }

    // Written in an order a replay can create them in: each object after the objects it needs, and a foreign key
    // that names a table written later on its own after that table.
    QSet<QString> owners;
    for (const TScriptedObject& object : selected)
        owners.insert(object.Owner);
    const QList<int> order = ScriptCreationOrder(selected, ScriptDependencies(owners));
    QHash<QString, int> tablePosition;
    for (int position = 0; position < order.size(); ++position) {
        const TScriptedObject& object = selected[order[position]];
        if (object.Type == u"TABLE")
            tablePosition.insert(object.Owner + u'\x1F' + object.Name, position);
    }
    QHash<int, QStringList> laterKeys;
    QHash<int, QList<TScriptedObject>> keysAfter;
    for (const TForeignKey& key : ForeignKeysOf(FOwner, owners)) {
        const int child = tablePosition.value(key.Owner + u'\x1F' + key.Table, -1);
        const int parent = tablePosition.value(key.ReferencedOwner + u'\x1F' + key.ReferencedTable, -1);
        if (child < 0 || parent <= child)
            continue;
        laterKeys[child].append(key.Name);
        keysAfter[parent].append({ key.Owner, key.Name, ObjectTypeName(66), {} });
    }
    TScriptWriter writer(FOwner, layout, table);
    for (int position = 0; position < order.size(); ++position) {
        const int next = order[position];
        writer.Write(selected[next], kinds[next], kindNames[next], laterKeys.value(position));
        for (const TScriptedObject& key : keysAfter.value(position))
            writer.Write(key, 66, key.Type);
    }
    QStringList failures = writer.Failures;
    if (!options.OneScript && writer.Written.size() > 1) {
        try {
            WriteMasterScript(layout, writer.Written, writer.GrantFiles);
        } catch (const std::exception& error) {
            failures.append(QString::fromUtf8(error.what()));
        }
    }
    if (failures.isEmpty()) {
        ShowMessageBox(objectscriptoutmsg::Done, MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShowMessageBox(objectscriptoutmsg::Done + QStringLiteral("\r\n") + objectscriptoutmsg::Failures
            + QStringLiteral("\r\n") + failures.join(QStringLiteral("\r\n")),
        MB_OK | MB_ICONWARNING);
}
