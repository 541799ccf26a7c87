#include "schemaeditors/synonym/fsynonym.h"

#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "schemaeditors/dictionaryreading.h"
#include "schemaeditors/editorcontrols.h"
#include "shell/forms/klmessage.h"
#include "shell/klobjtype.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"

#include <QFormLayout>
#include <QMenu>
#include <QTabWidget>

#include <optional>

namespace {

namespace fsynonymsql {
const QString DBASynonym = QStringLiteral(
    "SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM DBA_SYNONYMS WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME");
const QString AllSynonym = QStringLiteral(
    "SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME");
// From 12.1 the owner and name go into the text as literals.
QString SynonymWithLiterals(bool dba, const QString& owner, const QString& name)
{
    return QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM ")
        + (dba ? QStringLiteral("DBA_SYNONYMS") : QStringLiteral("ALL_SYNONYMS")) + QStringLiteral(" WHERE OWNER = ")
        + QuoteLiteral(owner) + QStringLiteral(" AND SYNONYM_NAME = ") + QuoteLiteral(name);
}
const QString ObjectTypes
    = QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :AOWNER AND OBJECT_NAME = :ANAME");
} // namespace fsynonymsql

namespace fsynonymmsg {
const QString PublicBox = QStringLiteral("パブリック");
const QString OwnerLabel = QStringLiteral("スキーマ");
const QString TypeLabel = QStringLiteral("タイプ");
const QString ObjectLabel = QStringLiteral("オブジェクト");
const QString LinkLabel = QStringLiteral("ＤＢリンク");
const QString Open = QStringLiteral("参照(&O)");
const QString OpenHint = QStringLiteral("シノニムの実態を表示します。");
const QString ObjectMissing = QStringLiteral("オブジェクト名を入力して下さい。");
const QString OverLink = QStringLiteral("データベースリンクを使用したシノニムについては、\n"
                                        "参照オブジェクトを開くことは出来ません。");
} // namespace fsynonymmsg

constexpr int kFollowPicture = 60;

std::optional<TSynonymDefinition> readSynonym(TfrmObject& connection, const QString& owner, const QString& name)
{
    const bool literals = UsesLiteralNames(connection);
    platform::db::Query& query = literals
        ? connection.OpenSQL(fsynonymsql::SynonymWithLiterals(connection.DBAMODE, owner, name))
        : connection.OpenSQL(connection.DBAMODE ? fsynonymsql::DBASynonym : fsynonymsql::AllSynonym, { owner, name });
    std::optional<TSynonymDefinition> synonym;
    if (!query.eof()) {
        synonym = TSynonymDefinition { owner == kPublicSchema, owner, name, query.field(0).asString(),
            query.field(1).asString(), query.field(2).asString() };
    }
    query.close();
    return synonym;
}

QStringList objectTypes(TfrmObject& connection, const QString& owner, const QString& name)
{
    QStringList types;
    platform::db::Query& query = connection.OpenSQL(fsynonymsql::ObjectTypes, { owner, name });
    for (; !query.eof(); query.next())
        types.append(query.field(0).asString());
    query.close();
    return types;
}

} // namespace

const TEditorKind& TfrmSynonym::Kind()
{
    static const TEditorKind kind { QStringLiteral("SYNONYM"), 60, QStringLiteral("SYNONYM"), true };
    return kind;
}

QWidget* TfrmSynonym::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmSynonym>(AOwner, args);
}

QWidget* TfrmSynonym::CreateFor(
    TfrmObject& AOwner, const QString& TableSchema, const QString& TableName, const QString& ObjectType)
{
    TOpenArgs args;
    args.ObjectType = Kind().ObjType;
    args.Schema = AOwner.LoginUserName();
    auto* editor = Open<TfrmSynonym>(AOwner, args, TableSchema, TableName, ObjectType);
    // a synonym for a chosen object can be created at once
    if (!TableName.isEmpty())
        editor->OnChange();
    return editor;
}

QStringList TfrmSynonym::GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName)
{
    const std::optional<TSynonymDefinition> synonym = readSynonym(AOwner, Schema, ObjectName);
    if (!synonym)
        return {};
    const QString login = AOwner.LoginUserName();
    const int option = GlobalScriptOption.Owner;
    QStringList lines = SynonymCreateScript(*synonym,
        { SchemaPrefix(Schema, Schema, smText, option, login),
            SchemaPrefix(synonym->TableOwner, Schema, smText, option, login) });
    RemoveEmptyLines(lines);
    return lines;
}

TfrmSynonym::TfrmSynonym(QWidget* AOwner, const TOpenArgs& args, const QString& TableSchema, const QString& TableName,
    const QString& ObjectType)
    : TObjectEditor(AOwner, Kind(), args)
    , FTableSchema(TableSchema)
    , FTableName(TableName)
    , FObjectType(ObjectType)
{
    setObjectName(QStringLiteral("frmSynonym"));
    setupUi();
}

void TfrmSynonym::setupUi()
{
    auto* form = new QFormLayout(tabDefine);
    chkPublic = new TklCheckBox(fsynonymmsg::PublicBox, tabDefine);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    form->addRow(QString(), chkPublic);
    cmbTableOwner = NewObjectNameCombo(tabDefine, "cmbTableOwner");
    form->addRow(fsynonymmsg::OwnerLabel, cmbTableOwner);
    cmbType = NewUpperCaseCombo(tabDefine, "cmbType");
    form->addRow(fsynonymmsg::TypeLabel, cmbType);
    cmbTableName = NewObjectNameCombo(tabDefine, "cmbTableName");
    form->addRow(fsynonymmsg::ObjectLabel, cmbTableName);
    cmbDBLink = NewObjectNameCombo(tabDefine, "cmbDBLink");
    form->addRow(fsynonymmsg::LinkLabel, cmbDBLink);
    WatchChanges({ cmbTableOwner, cmbType, cmbTableName, cmbDBLink });
    connect(chkPublic, &QCheckBox::clicked, this, &TfrmSynonym::chkPublicClick);

    cmbTableOwner->OnDropDown = [this] {
        QStringList users;
        Connection().GetUser(users, true);
        SetComboItems(*cmbTableOwner, users);
    };
    cmbTableName->OnDropDown = [this] {
        QStringList names;
        Connection().GetObject(names, ChosenObjectName(*cmbTableOwner, UseLowerName()), cmbType->currentText());
        SetComboItems(*cmbTableName, names);
    };
    cmbDBLink->OnDropDown = [this] {
        QStringList links;
        Connection().GetDBLink(links);
        SetComboItems(*cmbDBLink, links);
    };

    actOpen = new QAction(MainWindowPicture(kFollowPicture), fsynonymmsg::Open, this);
    actOpen->setToolTip(fsynonymmsg::OpenHint);
    actOpen->setStatusTip(fsynonymmsg::OpenHint);
    AddCommand(actOpen);
    mnuObject->insertAction(actDelete, actOpen);
    connect(actOpen, &QAction::triggered, this, [this] { RunAction([this] { actOpenExecute(); }); });
}

void TfrmSynonym::InitialValues()
{
    SetComboItems(*cmbType, SynonymObjectTypes(Connection().DBVer));
    cmbType->setCurrentIndex(-1);
    QStringList users;
    Connection().GetUser(users, false);
    SetComboItems(*cmbSchema, users);
    chkPublic->setChecked(SchemaText() == kPublicSchema);
    cmbSchema->setEnabled(!chkPublic->isChecked());
}

void TfrmSynonym::NewObjectDefaults()
{
    txtName->setText(FTableName);
    cmbTableOwner->setCurrentText(FTableSchema);
    cmbTableName->setCurrentText(FTableName);
    cmbType->setCurrentText(FObjectType);
}

TSynonymDefinition TfrmSynonym::State() const
{
    return { chkPublic->isChecked(), SchemaText(), NameText(), ChosenObjectName(*cmbTableOwner, UseLowerName()),
        ChosenObjectName(*cmbTableName, UseLowerName()), ChosenObjectName(*cmbDBLink, UseLowerName()) };
}

void TfrmSynonym::ChangedIsNew()
{
    TObjectEditor::ChangedIsNew();
    chkPublic->setEnabled(IsNew());
}

void TfrmSynonym::UpdateActions()
{
    TObjectEditor::UpdateActions();
    actOpen->setEnabled(!Modified() && !IsNew());
}

void TfrmSynonym::chkPublicClick()
{
    cmbSchema->setEnabled(!chkPublic->isChecked());
    cmbSchema->setCurrentText(chkPublic->isChecked() ? kPublicSchema : Connection().LoginUserName());
    OnChange();
}

bool TfrmSynonym::ReadDefinition()
{
    const std::optional<TSynonymDefinition> synonym = readSynonym(Connection(), SchemaText(), NameText());
    if (!synonym)
        return false;
    cmbTableOwner->setCurrentText(synonym->TableOwner);
    cmbTableName->setCurrentText(synonym->TableName);
    cmbDBLink->setCurrentText(synonym->DBLink);
    QStringList listed;
    for (int i = 0; i < cmbType->count(); ++i)
        listed.append(cmbType->itemText(i));
    cmbType->setCurrentText(
        SynonymObjectType(objectTypes(Connection(), synonym->TableOwner, synonym->TableName), listed));
    return true;
}

QStringList TfrmSynonym::BuildCreateScript() const
{
    const TSynonymDefinition synonym = State();
    return SynonymCreateScript(
        synonym, { GetSchemaPrefix(synonym.Schema), GetSchemaPrefix(synonym.TableOwner, synonym.Schema) });
}

QStringList TfrmSynonym::BuildDropScript() const
{
    return SynonymDropScript(SchemaText(), NameText());
}

QStringList TfrmSynonym::SourcePrefix() const
{
    return IsNew() ? QStringList() : BuildDropScript();
}

bool TfrmSynonym::CheckInput()
{
    if (!TObjectEditor::CheckInput())
        return false;
    if (ActivePage() == tabDefine && cmbTableName->currentText().trimmed().isEmpty()) {
        ShowMessageBox(fsynonymmsg::ObjectMissing, MB_OK | MB_ICONWARNING);
        cmbTableName->setFocus();
        return false;
    }
    return true;
}

bool TfrmSynonym::AfterRun()
{
    if (chkPublic->isChecked())
        cmbSchema->setCurrentText(kPublicSchema);
    return true;
}

void TfrmSynonym::actOpenExecute()
{
    UpdateActions();
    if (!actOpen->isEnabled())
        return;
    const TSynonymDefinition synonym = State();
    if (!synonym.DBLink.isEmpty()) {
        ShowMessageBox(fsynonymmsg::OverLink, MB_OK | MB_ICONWARNING);
        return;
    }
    const int kind = ObjectTypeCode(cmbType->currentText());
    if (kind <= 0)
        return;
    Connection().OpenObject(kind, synonym.TableOwner, synonym.TableName, GlobalOption.OpenMode, false, 0);
}
