// The object menu's copy and paste: objects remembered in one list for every connection window, and copies
// made under new names in the schema chosen in the tree.

#include "connections/commands/copyscript.h"
#include "connections/commands/objectcommandsql.h"
#include "connections/commands/objectmenu.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "platform/db/query.h"
#include "shell/ddl/fddlexec.h"
#include "shell/ddl/fddlpreview.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QScopeGuard>
#include <QToolButton>

namespace {

namespace objectcopymsg {
const QString CannotCopy = QStringLiteral("はコピーできません");
const QString CannotCopyConstraint = QStringLiteral("（チェック制約以外）はコピーできません");
const QString IncludeIndexes = QStringLiteral("インデックスも含める");
const QString IncludeRows = QStringLiteral("テーブルデータも含める");
const QString NewName = QStringLiteral("新規オブジェクト名");
const QString NewIndexName = QStringLiteral("新規インデックス名");
const QString NewConstraintName = QStringLiteral("新規制約名");
const QString ConstraintsLeftOut = QStringLiteral("次の制約はコピーされませんでした。\r\n%1");
const QString NoTargetTable = QStringLiteral("スキーマ %1 にテーブル %2 がないため、制約 %3 は貼り付けられません。");
} // namespace objectcopymsg

constexpr int picDatabase = 1;
constexpr int picUser = 2;
constexpr int picLoginUser = 3;

// A name asked for with the proposed one: what is typed over the proposal is upper case, as in the editors' name
// boxes, unless the option to keep lower-case names is on. False on Cancel.
bool AskName(const QString& prompt, QString& name, const TCheckBoxList& boxes = {})
{
    const QString proposed = name;
    if (!InputDialog(ApplicationTitle, prompt, name, false, boxes))
        return false;
    if (name != proposed && !GlobalOption.UseLowerName)
        name = name.toUpper();
    return true;
}

QStringList Utf16Lines(const QByteArray& bytes)
{
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The DDL the connection's script output writes for an object, under a new name in a new schema, as lines.
QStringList generatedLines(TfrmObject& owner, int kind, const QString& schema, const QString& name,
    const QString& newSchema, const QString& newName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    owner.OutputScript(kind, schema, name, buffer, newSchema, newName);
    return Utf16Lines(buffer.data());
}

// A table's check constraints and foreign keys; the NOT NULL checks the database named are left out, as the
// table's script writes them with their columns.
QStringList copiedConstraints(TfrmObject& owner, const QString& schema, const QString& table)
{
    QStringList names;
    platform::db::Query& query = owner.OpenSQL(objectcommandsql::SelectCopiedConstraints, { schema, table });
    for (; !query.eof(); query.next()) {
        const bool systemNotNull = query.field(1).asString() == QLatin1String("C")
            && query.field(2).asString().contains(QLatin1String("IS NOT NULL"))
            && query.field(3).asString() != QLatin1String("USER NAME");
        if (!systemNotNull)
            names.append(query.field(0).asString());
    }
    query.close();
    return names;
}

} // namespace

void TObjectMenu::actCopyExecute()
{
    ObjectCopyList().clear();
    QStringList names;
    for (const TObjectPane::TSelectedObject& object : FPane.SelectedObjects()) {
        if (object.Kind == 49 || object.Kind == 50) {
            ShowMessageBox(ObjectTypeName(object.Kind) + objectcopymsg::CannotCopy, MB_OK | MB_ICONWARNING);
            continue;
        }
        if (object.Kind == 66 && GetConstraintType(object.Owner, object.Name) != QLatin1String("C")) {
            ShowMessageBox(ObjectTypeName(object.Kind) + objectcopymsg::CannotCopyConstraint, MB_OK | MB_ICONWARNING);
            continue;
        }
        names.append(object.Name);
        ObjectCopyList().append({ object.Owner, object.Name, object.Kind });
    }
    QApplication::clipboard()->setText(names.join(QStringLiteral("\r\n")));
    mnuObjectClick();
}

QString TObjectMenu::TargetSchema() const
{
    const QTreeWidgetItem* node = FPane.lstTree->Selected();
    const int picture = TObjectPane::ItemKind(node);
    if (!node || picture == picDatabase)
        return FOwner.LoginUserName();
    if (picture == picUser || picture == picLoginUser)
        return node->text(0);
    if (FPane.btnTree2->isChecked() || !node->parent())
        return FOwner.LoginUserName();
    return node->parent()->text(0);
}

void TObjectMenu::actPasteExecute()
{
    const TScriptOption saved = GlobalScriptOption;
    const auto restore = qScopeGuard([&saved] { GlobalScriptOption = saved; });
    GlobalScriptOption.Owner = 0;
    GlobalScriptOption.Insert = false;
    const QString target = TargetSchema();
    const QList<TCopyObjectList> entries = ObjectCopyList();
    for (const TCopyObjectList& entry : entries) {
        QString constraintTable;
        if (entry.ObjectType == 66) {
            constraintTable = FirstValue(objectcommandsql::SelectConstraintTable, { entry.Schema, entry.ObjectName });
            if (FirstValue(objectcommandsql::SelectTableExists, { target, constraintTable }).isEmpty()) {
                ShowMessageBox(objectcopymsg::NoTargetTable.arg(target, constraintTable, entry.ObjectName),
                    MB_OK | MB_ICONWARNING);
                continue;
            }
        }
        const bool table = entry.ObjectType == 45;
        bool includeIndexes = table;
        bool includeRows = table;
        TCheckBoxList boxes;
        if (table) {
            boxes.append({ objectcopymsg::IncludeIndexes, &includeIndexes });
            boxes.append({ objectcopymsg::IncludeRows, &includeRows });
        }
        QString newName = entry.ObjectName;
        if (!AskName(objectcopymsg::NewName, newName, boxes))
            return;
        GlobalScriptOption.Index = includeIndexes;

        TCopyRewrite copy { entry.ObjectType, entry.Schema, entry.ObjectName, target, newName, {}, {}, {},
            table && includeRows };
        if (table && includeIndexes) {
            QStringList indexes;
            platform::db::Query& query
                = FOwner.OpenSQL(objectcommandsql::SelectIndexNames, { entry.Schema, entry.ObjectName });
            for (; !query.eof(); query.next())
                indexes.append(query.field(0).asString());
            query.close();
            for (const QString& index : std::as_const(indexes)) {
                QString newIndex = index;
                if (!AskName(objectcopymsg::NewIndexName, newIndex))
                    return;
                copy.OldIndexNames.append(index);
                copy.NewIndexNames.append(newIndex);
            }
        }
        QStringList constraints;
        QStringList newConstraints;
        if (table) {
            constraints = copiedConstraints(FOwner, entry.Schema, entry.ObjectName);
            for (const QString& constraint : std::as_const(constraints)) {
                QString newConstraint = constraint;
                if (!AskName(objectcopymsg::NewConstraintName, newConstraint))
                    return;
                newConstraints.append(newConstraint);
            }
        }
        QStringList lines = generatedLines(FOwner, entry.ObjectType, entry.Schema, entry.ObjectName, target, newName);
        if (lines.isEmpty())
            continue;
        if (entry.ObjectType == 66) {
            copy.ConstraintType = GetConstraintType(entry.Schema, entry.ObjectName);
            copy.ConstraintTable = constraintTable;
        }
        RewriteCopyScript(lines, copy);
        QStringList leftOut;
        for (qsizetype i = 0; i < constraints.size(); ++i) {
            const QStringList constraintLines
                = generatedLines(FOwner, 66, entry.Schema, constraints[i], target, newConstraints[i]);
            if (constraintLines.isEmpty())
                leftOut.append(constraints[i]);
            AppendConstraintCopy(lines, constraintLines, copy, newConstraints[i]);
        }
        if (!leftOut.isEmpty())
            ShowMessageBox(
                objectcopymsg::ConstraintsLeftOut.arg(leftOut.join(QStringLiteral(", "))), MB_OK | MB_ICONWARNING);
        if (!TfrmDDLPreview::ShowWindow(lines, target, newName))
            continue;
        try {
            TfrmDDLExec::ShowWindow(FOwner, lines);
        } catch (const std::exception&) {
            // the execution window shows the failed statements itself; the next copy goes on
        }
        TfrmDDLExec::WaitProc();
    }
    if (TMainWindowAccess* main = MainWindow()) {
        if (QWidget* active = main->CurrentForm())
            SendWindowMessage(active, WM_RELOAD);
    }
}
