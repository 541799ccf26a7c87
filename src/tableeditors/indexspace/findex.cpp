#include "tableeditors/indexspace/findex.h"

#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "shell/ddl/ddlapply.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/texts.h"
#include "sqleditor/memo/klmemo.h"
#include "tableeditors/editor/columnpicker.h"
#include "tableeditors/editor/editortexts.h"
#include "tableeditors/storage/rstorage.h"
#include "tableeditors/storage/storagedictionary.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

namespace findexsql {
// The index row; the columns the database does not know yet are read as blanks.
QString Index(const TfrmObject& connection)
{
    return QStringLiteral("SELECT UNIQUENESS, TABLE_TYPE, ")
        + connection.VerStr(80000, QStringLiteral("INDEX_TYPE, "), QStringLiteral("' ' INDEX_TYPE, "))
        + QStringLiteral("TABLE_OWNER, TABLE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, "
                         "NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, ")
        + connection.VerStr(70200, QStringLiteral("FREELISTS, FREELIST_GROUPS, "),
            QStringLiteral("' ' FREELISTS, ' ' FREELIST_GROUPS, "))
        + connection.VerStr(
            80000, QStringLiteral("BUFFER_POOL, LOGGING, "), QStringLiteral("' ' BUFFER_POOL, ' ' LOGGING, "))
        + connection.VerStr(80100, QStringLiteral("DURATION "), QStringLiteral("' ' DURATION ")) + QStringLiteral(", ")
        + connection.VerStr(110100, QStringLiteral("VISIBILITY "), QStringLiteral("' ' VISIBILITY "))
        + (connection.DBAMODE ? QStringLiteral("FROM DBA_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME")
                              : QStringLiteral("FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"));
}
const QString TabCol
    = QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY "
                     "COLUMN_ID");
const QString IdxCol = QStringLiteral("SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND "
                                      "INDEX_NAME = :NAME ORDER BY COLUMN_POSITION");
const QString IdxExp = QStringLiteral(
    "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B WHERE A.INDEX_OWNER = :OWNER "
    "AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.COLUMN_POSITION = "
    "B.COLUMN_POSITION AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY A.COLUMN_POSITION");
} // namespace findexsql

namespace findexmsg {
const QString TableOwner = QStringLiteral("所有者");
const QString KindLabel = QStringLiteral("種類");
const QString Kinds[]
    = { QStringLiteral("テーブル索引"), QStringLiteral("クラスタ索引"), QStringLiteral("ファンクション索引") };
const QString TableCaption = QStringLiteral("テーブル");
const QString ClusterCaption = QStringLiteral("クラスタ");
const QString Unique = QStringLiteral("重複不可");
const QString Bitmap = QStringLiteral("ビットマップ");
const QString Reverse = QStringLiteral("逆キー");
const QString Visible = QStringLiteral("可視");
const QString IndexColumns = QStringLiteral("インデックスの列");
const QString TableColumns = QStringLiteral("テーブルの列");
const QString Add = QStringLiteral("追加");
const QString Remove = QStringLiteral("削除");
const QString NameMissingSuffix = QStringLiteral("名を入力して下さい。");
const QString ColumnsMissing = QStringLiteral("インデックス列を指定して下さい。");
const QString ExpressionsMissing = QStringLiteral("式列を指定して下さい。");
const QString DomainIndex = QStringLiteral("ドメインインデックスのDDLは作成できません。");
const QString RestoreAfterFailure
    = QStringLiteral("インデックスの再作成に失敗しました。変更前の定義でインデックスを作成し直しますか？");
} // namespace findexmsg

constexpr int kVisibilityVersion = 110100;

// The stored index with its columns and its storage; none when the dictionary holds no such index.
std::optional<TIndexDefinition> readIndex(TfrmObject& connection, const QString& schema, const QString& name)
{
    platform::db::Query& query = connection.OpenSQL(findexsql::Index(connection), { schema, name });
    if (query.eof()) {
        query.close();
        return std::nullopt;
    }
    const auto text = [&](int field) { return query.field(field).asString().trimmed(); };
    TIndexDefinition index;
    index.Schema = schema;
    index.Name = name;
    const QString indexType = text(2);
    index.Domain = indexType.contains(QLatin1String("DOMAIN"));
    if (text(1) == QLatin1String("CLUSTER"))
        index.Kind = ikCluster;
    else if (indexType.contains(QLatin1String("FUNCTION-BASED")) || index.Domain)
        index.Kind = ikFunction;
    index.Unique = text(0) == QLatin1String("UNIQUE");
    index.Bitmap = indexType.contains(QLatin1String("BITMAP"));
    index.Reverse = indexType.contains(QLatin1String("/REV"));
    index.TableOwner = text(3);
    index.TableName = text(4);
    TSegmentAttributes& segment = index.Storage.Segment;
    segment.PctFree = text(5);
    segment.IniTrans = text(6);
    segment.MaxTrans = text(7);
    segment.Tablespace = text(8);
    SplitSizeBytes(text(9), segment.Initial, segment.InitialUnit);
    SplitSizeBytes(text(10), segment.Next, segment.NextUnit);
    segment.MinExtents = text(11);
    segment.MaxExtents = text(12);
    segment.PctIncrease = text(13);
    segment.FreeLists = text(14);
    segment.FreeListGroups = text(15);
    segment.BufferPool = text(16);
    segment.Logging = text(17) == QLatin1String("YES");
    index.Storage.SessionDuration = text(18) == QLatin1String("SYS$SESSION");
    index.Visible = text(19) != QLatin1String("INVISIBLE");
    query.close();
    TStorageDictionary(connection, ConnectionStorageContext(connection, soIndex))
        .Read(schema, name, index.Storage, false, segment.Tablespace.isEmpty());

    if (index.Kind == ikCluster)
        return index;
    QStringList columns;
    platform::db::Query& columnQuery = connection.OpenSQL(findexsql::IdxCol, { schema, name });
    for (; !columnQuery.eof(); columnQuery.next())
        columns.append(columnQuery.field(0).asString());
    columnQuery.close();
    if (index.Kind == ikTable) {
        index.Columns = columns;
        return index;
    }
    for (const QString& column : std::as_const(columns)) {
        if (!column.contains(QLatin1String("SYS_NC"))) {
            index.Expressions.append(u'"' + column + u'"');
            continue;
        }
        platform::db::Query& expression = connection.OpenSQL(findexsql::IdxExp, { schema, name, column });
        if (!expression.eof()) {
            index.Expressions.append(expression.field(0).asString().trimmed()
                + (expression.field(1).asString() == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString()));
        }
        expression.close();
    }
    return index;
}

TIndexScriptContext scriptContext(
    const TfrmObject& connection, const TIndexDefinition& index, TSourceMode mode, const TStorageContext& storage)
{
    const QString loginUser = connection.LoginUserName();
    TIndexScriptContext context;
    context.SchemaPrefix = SchemaPrefix(index.Schema, index.Schema, mode, GlobalScriptOption.Owner, loginUser);
    context.TablePrefix = SchemaPrefix(index.TableOwner, index.Schema, mode, GlobalScriptOption.Owner, loginUser);
    context.Visibility = connection.DBVer >= kVisibilityVersion;
    context.Storage = storage;
    context.Storage.ScriptMode = mode == smText;
    if (mode == smShow) {
        context.StorageClauses = GlobalOption.ShowStorageSource;
    } else {
        const TScriptOption& o = GlobalScriptOption;
        context.Storage.Groups = { o.Pct, o.Trn, o.TBS, o.Storage, o.CacheLog };
    }
    return context;
}

} // namespace

const TEditorKind& TfrmIndex::Kind()
{
    static const TEditorKind kind { QStringLiteral("INDEX"), 46, QStringLiteral("INDEX"), true };
    return kind;
}

QWidget* TfrmIndex::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmIndex>(AOwner, args);
}

QStringList TfrmIndex::GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName)
{
    const std::optional<TIndexDefinition> index = readIndex(AOwner, Schema, ObjectName);
    if (!index)
        return {};
    if (index->Domain)
        throw std::runtime_error(findexmsg::DomainIndex.toStdString());
    const TStorageContext storage
        = ScriptStorageContext(AOwner, soIndex, index->Storage, index->TableOwner, index->TableName);
    TIndexScriptContext context = scriptContext(AOwner, *index, smText, storage);
    if (GlobalOption.flgCallFromTbl) {
        // a table rebuild creates the index again as it stands, whatever the script options leave out
        context = scriptContext(AOwner, *index, smShow, storage);
        context.StorageClauses = true;
    }
    QStringList lines = IndexCreateScript(*index, context);
    RemoveEmptyLines(lines);
    return lines;
}

TfrmIndex::TfrmIndex(QWidget* AOwner, const TOpenArgs& args, const QString& TableName)
    : TObjectEditor(AOwner, Kind(), args)
    , FTableName(TableName)
{
    setObjectName(QStringLiteral("frmIndex"));
    setupUi();
}

void TfrmIndex::setupUi()
{
    auto* layout = new QVBoxLayout(tabDefine);
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(findexmsg::KindLabel, tabDefine), 0, 0);
    cmbIndexType = new TklComboBox(tabDefine);
    cmbIndexType->setObjectName(QStringLiteral("cmbIndexType"));
    for (int kind = 0; kind < 3; ++kind)
        cmbIndexType->addItem(findexmsg::Kinds[kind], kind);
    head->addWidget(cmbIndexType, 0, 1);
    head->addWidget(new QLabel(findexmsg::TableOwner, tabDefine), 1, 0);
    cmbTableOwner = new TklComboBox(tabDefine);
    cmbTableOwner->setObjectName(QStringLiteral("cmbTableOwner"));
    cmbTableOwner->setEditable(true);
    cmbTableOwner->SetCharCase(ecUpperCase);
    head->addWidget(cmbTableOwner, 1, 1);
    lblTableName = new QLabel(findexmsg::TableCaption, tabDefine);
    head->addWidget(lblTableName, 1, 2);
    cmbTableName = new TklComboBox(tabDefine);
    cmbTableName->setObjectName(QStringLiteral("cmbTableName"));
    cmbTableName->setEditable(true);
    cmbTableName->SetCharCase(ecUpperCase);
    head->addWidget(cmbTableName, 1, 3);
    auto* boxes = new QHBoxLayout;
    chkUnique = new TklCheckBox(findexmsg::Unique, tabDefine);
    chkBitmap = new TklCheckBox(findexmsg::Bitmap, tabDefine);
    chkReverse = new TklCheckBox(findexmsg::Reverse, tabDefine);
    chkVisibility = new TklCheckBox(findexmsg::Visible, tabDefine);
    chkVisibility->setChecked(true);
    chkVisibility->hide();
    for (QCheckBox* box : { static_cast<QCheckBox*>(chkUnique), static_cast<QCheckBox*>(chkBitmap),
             static_cast<QCheckBox*>(chkReverse), static_cast<QCheckBox*>(chkVisibility) })
        boxes->addWidget(box);
    boxes->addStretch(1);
    head->addLayout(boxes, 2, 0, 1, 4);
    head->setColumnStretch(3, 1);
    layout->addLayout(head);

    pagIndexType = new QStackedWidget(tabDefine);
    auto* picker = new TColumnPicker(findexmsg::IndexColumns, findexmsg::TableColumns, pagIndexType);
    tabNormal = picker;
    lstIdxCol = picker->lstIdxCol;
    lstTabCol = picker->lstTabCol;
    txtTFind = picker->txtTFind;
    btnTFind = picker->btnTFind;
    btnIns = picker->AddButton(findexmsg::Add, 32);
    btnDel = picker->AddButton(findexmsg::Remove, 33);
    pagIndexType->addWidget(tabNormal);
    tabCluster = new QWidget(pagIndexType);
    pagIndexType->addWidget(tabCluster);
    tabFunc = new QWidget(pagIndexType);
    auto* funcLayout = new QVBoxLayout(tabFunc);
    funcLayout->setContentsMargins(0, 0, 0, 0);
    txtFunc = new TklMemo(tabFunc);
    txtFunc->setObjectName(QStringLiteral("txtFunc"));
    funcLayout->addWidget(txtFunc);
    pagIndexType->addWidget(tabFunc);
    layout->addWidget(pagIndexType, 1);

    fraStorage = AddStoragePage(tabStorage);
    AddOutputCommands(
        { editortexts::ObjectOutputHint, editortexts::ObjectSaveHint }, [this] { return BuildCreateScript(); });

    WatchChanges({ cmbTableOwner, cmbTableName, chkReverse, chkVisibility });
    connect(txtFunc, &QsciScintilla::textChanged, this, &TObjectEditor::OnChange);
    connect(cmbIndexType, &QComboBox::activated, this, [this] { RunAction([this] { cmbIndexTypeSelect(); }); });
    connect(chkUnique, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            chkBitmap->setChecked(false);
        OnChange();
    });
    connect(chkBitmap, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            chkUnique->setChecked(false);
        OnChange();
    });
    connect(btnIns, &QPushButton::clicked, this, &TfrmIndex::btnInsClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmIndex::btnDelClick);
    connect(lstTabCol, &QListWidget::itemDoubleClicked, this, &TfrmIndex::btnInsClick);
    connect(lstIdxCol, &QListWidget::itemDoubleClicked, this, &TfrmIndex::btnDelClick);
    cmbTableName->OnDropDown = [this] { RunAction([this] { cmbTableNameDropDown(); }); };
    connect(cmbTableName, &QComboBox::activated, this, [this] { RunAction([this] { TableNameExit(); }); });
    connect(cmbTableOwner, &QComboBox::activated, this, [this] { RunAction([this] { TableNameExit(); }); });
    for (TklComboBox* box : { cmbTableName, cmbTableOwner })
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this] { RunAction([this] { TableNameExit(); }); });
}

TIndexKind TfrmIndex::GetIndexKind() const
{
    return cmbIndexType->currentIndex() < 0 ? ikTable : TIndexKind(cmbIndexType->currentData().toInt());
}

bool TfrmIndex::Visibility() const
{
    return Connection().DBVer >= kVisibilityVersion;
}

TIndexDefinition TfrmIndex::State() const
{
    TIndexDefinition index;
    index.Schema = SchemaText();
    index.Name = NameText();
    index.Kind = GetIndexKind();
    index.Unique = chkUnique->isChecked();
    index.Bitmap = chkBitmap->isChecked();
    index.Reverse = chkReverse->isChecked();
    index.Visible = chkVisibility->isChecked();
    index.Domain = FLoaded.Domain && !IsNew();
    index.TableOwner = cmbTableOwner->currentText().trimmed();
    index.TableName = cmbTableName->currentText().trimmed();
    for (int i = 0; i < lstIdxCol->count(); ++i)
        index.Columns.append(lstIdxCol->item(i)->text());
    index.Expressions = txtFunc->Lines();
    index.Storage = fraStorage->State();
    return index;
}

void TfrmIndex::InitialValues()
{
    QStringList users;
    Connection().GetUser(users, false);
    SetComboItems(*cmbSchema, users);
    SetComboItems(*cmbTableOwner, users);
    QStringList tablespaces;
    Connection().GetTBS(tablespaces);
    fraStorage->SetTablespaces(tablespaces);
    chkVisibility->setVisible(Visibility());
}

void TfrmIndex::NewObjectDefaults()
{
    cmbIndexType->setCurrentIndex(ikTable);
    ShowKind(ikTable);
    cmbTableOwner->setCurrentText(SchemaText());
    cmbTableName->setCurrentText(FTableName);
    TableNameExit();
    InitStorage();
}

// Binds the storage page to the index and its table; the partitionings it offers are chosen on the first call.
void TfrmIndex::InitStorage()
{
    fraStorage->SetObjectName(SchemaText(), NameText());
    fraStorage->SetBaseTable(cmbTableOwner->currentText().trimmed(), cmbTableName->currentText().trimmed());
    fraStorage->Init(ConnectionStorageContext(Connection(), soIndex), IsNew(), &Connection());
}

void TfrmIndex::ShowKind(TIndexKind kind)
{
    pagIndexType->setCurrentIndex(kind);
    lblTableName->setText(kind == ikCluster ? findexmsg::ClusterCaption : findexmsg::TableCaption);
    for (QCheckBox* box :
        { static_cast<QCheckBox*>(chkUnique), static_cast<QCheckBox*>(chkBitmap), static_cast<QCheckBox*>(chkReverse) })
        box->setEnabled(kind != ikCluster);
}

void TfrmIndex::cmbIndexTypeSelect()
{
    cmbTableName->setCurrentText(QString());
    ShowKind(GetIndexKind());
    OnChange();
}

void TfrmIndex::cmbTableNameDropDown()
{
    QStringList objects;
    const QString owner = cmbTableOwner->currentText().trimmed();
    if (!owner.isEmpty())
        Connection().GetObject(
            objects, owner, GetIndexKind() == ikCluster ? QStringLiteral("CLUSTER") : QStringLiteral("TABLE"));
    SetComboItems(*cmbTableName, objects);
}

void TfrmIndex::LoadTableColumns(const QString& owner, const QString& table)
{
    lstTabCol->clear();
    lstIdxCol->clear();
    FColumnsOf = owner + u'.' + table;
    platform::db::Query& query = Connection().OpenSQL(findexsql::TabCol, { owner, table });
    for (; !query.eof(); query.next())
        lstTabCol->addItem(query.field(0).asString());
    query.close();
}

void TfrmIndex::TableNameExit()
{
    const QString owner = cmbTableOwner->currentText().trimmed();
    const QString table = cmbTableName->currentText().trimmed();
    if (owner.isEmpty() || table.isEmpty() || owner + u'.' + table == FColumnsOf)
        return;
    const TSqlWaitCursor cursor;
    LoadTableColumns(owner, table);
    fraStorage->SetBaseTable(owner, table);
    fraStorage->ShowLocalPartInit();
}

void TfrmIndex::btnInsClick()
{
    for (int i = 0; i < lstTabCol->count(); ++i) {
        const QListWidgetItem* item = lstTabCol->item(i);
        if (item->isSelected() && lstIdxCol->findItems(item->text(), Qt::MatchExactly).isEmpty()) {
            lstIdxCol->addItem(item->text());
            OnChange();
        }
    }
}

void TfrmIndex::btnDelClick()
{
    for (int i = lstIdxCol->count() - 1; i >= 0; --i) {
        if (lstIdxCol->item(i)->isSelected()) {
            delete lstIdxCol->takeItem(i);
            OnChange();
        }
    }
}

bool TfrmIndex::ReadDefinition()
{
    const std::optional<TIndexDefinition> index = readIndex(Connection(), SchemaText(), NameText());
    if (!index)
        return false;
    cmbIndexType->setCurrentIndex(index->Kind);
    chkUnique->setChecked(index->Unique);
    chkBitmap->setChecked(index->Bitmap);
    chkReverse->setChecked(index->Reverse);
    chkVisibility->setChecked(index->Visible);
    cmbTableOwner->setCurrentText(index->TableOwner);
    cmbTableName->setCurrentText(index->TableName);
    InitStorage();
    fraStorage->ShowState(index->Storage);
    LoadTableColumns(index->TableOwner, index->TableName);
    lstIdxCol->addItems(index->Columns);
    txtFunc->SetLines(index->Expressions);
    ShowKind(index->Kind);
    fraStorage->Save();
    FLoaded = *index;
    FLoaded.Storage = fraStorage->LoadedState();
    return true;
}

QStringList TfrmIndex::BuildCreateScript() const
{
    const TIndexDefinition index = State();
    if (index.Domain)
        return {};
    return IndexCreateScript(index, scriptContext(Connection(), index, smShow, fraStorage->Context()));
}

QStringList TfrmIndex::BuildDropScript() const
{
    return IndexDropScript(SchemaText(), NameText());
}

bool TfrmIndex::Rebuilds() const
{
    return IsNew() || ActivePage() == tabSource || IndexNeedsRebuild(State(), FLoaded);
}

QStringList TfrmIndex::DefinitionScript() const
{
    if (IsNew())
        return BuildCreateScript();
    if (Rebuilds())
        return BuildDropScript() + BuildCreateScript();
    const TIndexDefinition index = State();
    return IndexAlterScript(index, FLoaded, scriptContext(Connection(), index, smShow, fraStorage->Context()));
}

QStringList TfrmIndex::SourcePrefix() const
{
    return IsNew() ? QStringList() : BuildDropScript();
}

bool TfrmIndex::CheckInput()
{
    if (!TObjectEditor::CheckInput())
        return false;
    if (State().Domain) {
        ShowMessageBox(findexmsg::DomainIndex, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (ActivePage() == tabStorage)
        return fraStorage->Check();
    if (ActivePage() != tabDefine)
        return true;
    if (cmbTableName->currentText().trimmed().isEmpty()) {
        ShowMessageBox(lblTableName->text() + findexmsg::NameMissingSuffix, MB_OK | MB_ICONWARNING);
        cmbTableName->setFocus();
        return false;
    }
    if (GetIndexKind() == ikTable && lstIdxCol->count() == 0) {
        ShowMessageBox(findexmsg::ColumnsMissing, MB_OK | MB_ICONWARNING);
        lstIdxCol->setFocus();
        return false;
    }
    if (GetIndexKind() == ikFunction && txtFunc->Text().trimmed().isEmpty()) {
        ShowMessageBox(findexmsg::ExpressionsMissing, MB_OK | MB_ICONWARNING);
        txtFunc->setFocus();
        return false;
    }
    return true;
}

// A rebuild that stopped after its DROP has lost the index: offer to create it again as it was loaded.
void TfrmIndex::RunFailed()
{
    if (IsNew() || readIndex(Connection(), SchemaText(), NameText()))
        return;
    if (ShowMessageBox(findexmsg::RestoreAfterFailure, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (ApplyDDLScript(Connection(),
            IndexCreateScript(FLoaded, scriptContext(Connection(), FLoaded, smShow, fraStorage->Context())),
            SchemaText(), NameText(), {})
        == TDDLApplyResult::Applied) {
        SetIsNew(false);
        pagObjectChange();
    }
}
