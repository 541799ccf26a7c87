#include "tuning/adviser/findexadviser.h"

#include "connections/fobject.h"
#include "controls/klstdctl.h"
#include "platform/db/dberror.h"
#include "shell/ddl/fddlexec.h"
#include "shell/ddl/fddlpreview.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/sqlquoting.h"
#include "sqleditor/completion/codecompletion.h"
#include "sqleditor/klparser.h"
#include "sqleditor/kltextutil.h"
#include "sqleditor/memo/klmemo.h"
#include "tuning/adviser/advisersql.h"
#include "tuning/adviser/proposals.h"
#include "workbench/fsqllog.h"
#include "workbench/fsqlstatement.h"
#include "workbench/plansavepoint.h"
#include "workbench/sqlhistory.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace fadvisermsg {
const QString Title = QStringLiteral("インデックスアドバイザ");
const QString ColCount = QStringLiteral("作成するインデックス列の上限数");
const QString Exec = QStringLiteral("解析(&E)");
// The tool buttons' hints, then the status texts.
const QString ExecHint = QStringLiteral("入力したSQL文を解析します。|入力したSQL文を解析します。");
const QString Prev = QStringLiteral("前(&P)");
const QString PrevHint = QStringLiteral("前の履歴を表示します。|過去に実行したSQL文を呼び出します。");
const QString Next = QStringLiteral("次(&N)");
const QString NextHint = QStringLiteral("次の履歴を表示します。|過去に実行したSQL文を呼び出します。");
const QString Log = QStringLiteral("履歴(&L)");
const QString LogHint = QStringLiteral("過去に実行したSQL文を一覧表示します。|過去に実行したSQL文を一覧表示します。");
const QString Create = QStringLiteral("作成");
const QString CreateHint = QStringLiteral("作成|インデックスを作成します。");
const QString Test = QStringLiteral("テスト");
const QString TestHint = QStringLiteral("テスト|インデックス作成前と作成後の、それぞれの実行コストを計測します。");
const QString NameChange = QStringLiteral("名前の変更");
const QString NameChangeHint = QStringLiteral("名前の変更|インデックス名を変更します。");
const QString Open = QStringLiteral("開く(&O)");
const QString Delete = QStringLiteral("削除(&D)");
const QString Visible = QStringLiteral("有効にする(&V)");
const QString Invisible = QStringLiteral("無効にする(&I)");
const QString IndexHeaders[] = { QStringLiteral("現在のインデックス"), QStringLiteral("タイプ"),
    QStringLiteral("パラメータ"), QStringLiteral("使用 / 未使用") };
const QString NewIndexHeaders[] = { QStringLiteral("作成するインデックス"), QStringLiteral("タイプ"),
    QStringLiteral("パラメータ"), QStringLiteral("未作成/作成済") };
const QString NoIndex = QStringLiteral("(インデックスがありません)");
const QString Used = QStringLiteral("使用");
const QString Unused = QStringLiteral("未使用");
const QString NotCreated = QStringLiteral("未作成");
const QString Created = QStringLiteral("作成済");
const QString BadColCount = QStringLiteral("作成するインデックス列の上限数は1以上の整数で入力して下さい。");
const QString ParseError = QStringLiteral("この SQL を解析することは出来ません。");
const QString NotAnalysable = QStringLiteral("この SQL を解析することが出来ません。");
const QString NoTable = QStringLiteral("対象のテーブルが見つかりません。");
const QString NoDual = QStringLiteral("(DUALは対象となりません。)");
const QString PlanTableUnusable = QStringLiteral("を使用できません。\r\n"
                                                 "添付のスクリプトを実行して PLAN_TABLE を新規作成するか、\r\n"
                                                 "既存の PLAN_TABLE 名をオプション画面で設定してください。");
const QString AskDeleteUsed = QStringLiteral("インデックスを削除しますか？");
const QString AskDeleteUnused
    = QStringLiteral("このインデックスが他のSQLで使用される場合もありますが、\r\nインデックスを削除しますか？");
const QString Deleted = QStringLiteral("インデックスが削除されました。");
const QString AskVisible = QStringLiteral("インデックスを有効にしますか？");
const QString AskInvisible = QStringLiteral("インデックスを無効にしますか？");
const QString AskTest
    = QStringLiteral("作成前と作成後でコストを比較します。\r\n"
                     "(インデックスを作成し、比較後にインデックスを削除します。)\r\nよろしいですか？");
const QString NoCost = QStringLiteral("コストを計算できません。");
const QString TestResult = QStringLiteral("              【テスト結果】              \r\n\r\n"
                                          "[インデックス作成前]　　%1\r\n[インデックス作成後]　　%2\r\n"
                                          "-------------------------\r\n[　 　 　結果      　] 　%3\r\n\r\n"
                                          "※単位：コスト　(実行計画より算出します。\r\n"
                                          "コストが少ないほど処理時間は早くなります。)");
const QString RenameCaption = QStringLiteral("インデックス名の変更");
const QString RenamePrompt = QStringLiteral("新しいインデックス名を入力して下さい。");
const QString OpenWork = QStringLiteral("未確定のトランザクションがあります。\r\n"
                                        "インデックスの作成・削除によりコミットされますが、よろしいですか？");
const QString NeedBinds = QStringLiteral("バインド変数値を入力して下さい。");
const QString BindHeaders[] = { QStringLiteral("バインド変数名"), QStringLiteral("値") };
} // namespace fadvisermsg

constexpr int kAdviserWindowPicture = 46;
constexpr int kAdviserTablePicture = 45;
constexpr int kAdviserIndexPicture = 46;
constexpr int kAdviserInvisiblePicture = 115;
constexpr int kAdviserExecPicture = 28;
constexpr int kAdviserPrevPicture = 29;
constexpr int kAdviserNextPicture = 30;
constexpr int kAdviserLogPicture = 86;
constexpr int kAdviserCreatePicture = 15;
constexpr int kAdviserTestPicture = 43;
constexpr int kAdviserDefaultColCount = 2;
constexpr int kAdviserOwnerRole = Qt::UserRole + 1;
constexpr int kAdviserTableRole = Qt::UserRole + 2;
constexpr int kAdviserColumnsRole = Qt::UserRole + 3;
constexpr int kAdviserVisibleRole = Qt::UserRole + 4;
constexpr int kAdviserStatusColumn = 3;

// Owner and table of a table entry of the statement: its own qualifier, else the login user.
std::pair<QString, QString> OwnerAndTable(const QString& objectName, const QString& loginUser)
{
    const qsizetype dot = objectName.indexOf(u'.');
    if (dot < 0)
        return { NormalizeErrorName(loginUser), NormalizeErrorName(objectName) };
    return { NormalizeErrorName(objectName.left(dot)), NormalizeErrorName(objectName.mid(dot + 1)) };
}

} // namespace

const TToolWindowKind& TfrmIndexAdviser::Kind()
{
    static const TToolWindowKind kind { fadvisermsg::Title, QStringLiteral("INDEXADVISER"), kAdviserWindowPicture };
    return kind;
}

TfrmIndexAdviser* TfrmIndexAdviser::Create(TfrmObject& AOwner)
{
    return TklForm::Create<TfrmIndexAdviser>(&AOwner);
}

TfrmIndexAdviser::TfrmIndexAdviser(QWidget* AOwner)
    : TfrmToolWindow(AOwner, Kind())
{
    setObjectName(QStringLiteral("frmIndexAdviser"));
    setupUi();
}

void TfrmIndexAdviser::setupUi()
{
    actExec = NewCommand(
        "actExec", fadvisermsg::Exec, fadvisermsg::ExecHint, kAdviserExecPicture, [this] { actExecExecute(); });
    actCreate = NewCommand("actCreate", fadvisermsg::Create, fadvisermsg::CreateHint, kAdviserCreatePicture,
        [this] { actCreateExecute(); });
    actTest = NewCommand(
        "actTest", fadvisermsg::Test, fadvisermsg::TestHint, kAdviserTestPicture, [this] { actTestExecute(); });
    actNameChange = NewCommand(
        "actNameChange", fadvisermsg::NameChange, fadvisermsg::NameChangeHint, -1, [this] { actNameChangeExecute(); });
    actPrev = NewCommand(
        "actPrev", fadvisermsg::Prev, fadvisermsg::PrevHint, kAdviserPrevPicture, [this] { actPrevExecute(); });
    actNext = NewCommand(
        "actNext", fadvisermsg::Next, fadvisermsg::NextHint, kAdviserNextPicture, [this] { actNextExecute(); });
    actLog
        = NewCommand("actLog", fadvisermsg::Log, fadvisermsg::LogHint, kAdviserLogPicture, [this] { actLogExecute(); });
    tolCmd->addActions({ actExec, actPrev, actNext, actLog, actExit });
    NameLayout()->addWidget(new QLabel(fadvisermsg::ColCount, pnlName));
    txtColCount = new TklNumEdit(pnlName);
    txtColCount->setObjectName(QStringLiteral("txtColCount"));
    txtColCount->setFixedWidth(40);
    txtColCount->SetValueInt(kAdviserDefaultColCount);
    NameLayout()->addWidget(txtColCount);

    auto* split = new QSplitter(Qt::Vertical, this);
    auto* sqlPanel = new QSplitter(Qt::Horizontal, split);
    sqlPanel->setObjectName(QStringLiteral("splParam"));
    txtSQL = new TklMemo(sqlPanel);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    // completion requests come to the window
    txtSQL->SetOwner(this);
    grdParam = new QTableWidget(0, 2, sqlPanel);
    grdParam->setObjectName(QStringLiteral("grdParam"));
    grdParam->setHorizontalHeaderLabels({ fadvisermsg::BindHeaders[0], fadvisermsg::BindHeaders[1] });
    grdParam->verticalHeader()->hide();
    grdParam->setColumnWidth(0, 120);
    grdParam->setColumnWidth(1, 134);
    grdParam->hide();
    connect(txtSQL, &QsciScintilla::textChanged, this, &TfrmIndexAdviser::UpdateActions);
    setupTrees(split);
    static_cast<QVBoxLayout*>(layout())->addWidget(split, 1);
    auto* buttons = new QHBoxLayout;
    for (QAction* action : { actCreate, actTest }) {
        auto* button = new QPushButton(action->icon(), action->text(), this);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    qrySQL = new TklQuery(this);
    qrySQL->setObjectName(QStringLiteral("qrySQL"));
    resize(760, 600);
    UpdateActions();
}

void TfrmIndexAdviser::setupTrees(QSplitter* split)
{
    const auto tree = [&](const char* name, const QString* headers) {
        auto* list = new QTreeWidget(split);
        list->setObjectName(QLatin1String(name));
        list->setHeaderLabels({ headers[0], headers[1], headers[2], headers[3] });
        list->setColumnWidth(0, 220);
        list->setColumnWidth(1, 120);
        list->setColumnWidth(2, 200);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return list;
    };
    lstIndex = tree("lstIndex", fadvisermsg::IndexHeaders);
    lstNewIndex = tree("lstNewIndex", fadvisermsg::NewIndexHeaders);
    popIndex = new QMenu(this);
    popIndex->setObjectName(QStringLiteral("popIndex"));
    mnuIndexOpen = popIndex->addAction(MainWindowPicture(17), fadvisermsg::Open);
    mnuIndexDelete = popIndex->addAction(MainWindowPicture(41), fadvisermsg::Delete);
    mnuIndexVisible = popIndex->addAction(fadvisermsg::Visible);
    mnuIndexInvisible = popIndex->addAction(fadvisermsg::Invisible);
    connect(mnuIndexOpen, &QAction::triggered, this, [this] { RunCommand([this] { IndexOpen(); }); });
    connect(mnuIndexDelete, &QAction::triggered, this, [this] { RunCommand([this] { IndexDelete(); }); });
    connect(mnuIndexVisible, &QAction::triggered, this, [this] { RunCommand([this] { IndexVisibility(true); }); });
    connect(mnuIndexInvisible, &QAction::triggered, this, [this] { RunCommand([this] { IndexVisibility(false); }); });
    lstIndex->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* index = SelectedIndex();
        const bool newer = Connection().DBVer >= 110000;
        const bool visible = index && index->data(0, kAdviserVisibleRole).toBool();
        mnuIndexOpen->setEnabled(index);
        mnuIndexDelete->setEnabled(index);
        mnuIndexVisible->setVisible(newer);
        mnuIndexInvisible->setVisible(newer);
        mnuIndexVisible->setEnabled(index && !visible);
        mnuIndexInvisible->setEnabled(index && visible);
        popIndex->popup(lstIndex->viewport()->mapToGlobal(at));
    });
    connect(lstIndex, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { IndexOpen(); }); });
    auto* popNewIndex = new QMenu(this);
    popNewIndex->setObjectName(QStringLiteral("popNewIndex"));
    popNewIndex->addActions({ actCreate, actTest, actNameChange });
    lstNewIndex->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstNewIndex, &QWidget::customContextMenuRequested, this,
        [this, popNewIndex](const QPoint& at) { popNewIndex->popup(lstNewIndex->viewport()->mapToGlobal(at)); });
    connect(
        lstNewIndex, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { actNameChangeExecute(); }); });
    connect(lstNewIndex, &QTreeWidget::itemSelectionChanged, this, &TfrmIndexAdviser::UpdateActions);
}

void TfrmIndexAdviser::ReadSettings(const TklRegistry& reg)
{
    txtColCount->SetValueInt(std::max(1, reg.GetInteger(QStringLiteral("ColCount"), kAdviserDefaultColCount)));
}

void TfrmIndexAdviser::WriteSettings(TklRegistry& reg)
{
    reg.writeInteger(QStringLiteral("ColCount"), txtColCount->ValueInt());
}

void TfrmIndexAdviser::ConnectionChanged()
{
    qrySQL->setConnection(&Connection().MainConnection());
}

void TfrmIndexAdviser::WMCodeAssist(int x, int y)
{
    TfrmObject& connection = Connection();
    RunCommand([&] {
        RunCodeAssist(
            txtSQL, this, *qrySQL, connection.dbsMain.params().userName(), connection.DBVer, connection.DBAMODE, x, y);
    });
}

void TfrmIndexAdviser::LoadHistoryEntry(const QString& fileName)
{
    const TSqlWaitCursor wait;
    txtSQL->SetText(
        fileName.isEmpty() ? QString() : sqlhistory::ReadEntry(GlobalOption.TempDir, fileName).value_or(QString()));
    txtSQL->setModified(false);
    txtSQL->ClearUndo();
    txtSQL->SetRowCol(0, 0);
}

void TfrmIndexAdviser::actPrevExecute()
{
    if (const std::optional<QString> file = sqlhistory::StepOlder(FLog))
        LoadHistoryEntry(*file);
}

void TfrmIndexAdviser::actNextExecute()
{
    if (const std::optional<QString> file = sqlhistory::StepNewer(FLog))
        LoadHistoryEntry(*file);
}

void TfrmIndexAdviser::actLogExecute()
{
    if (const std::optional<QString> file = sqlhistory::ChosenEntry(FLog, TfrmSQLLog::ShowWindow(this)))
        LoadHistoryEntry(*file);
}

void TfrmIndexAdviser::Reload(QObject* Sender)
{
    TfrmToolWindow::Reload(Sender);
}

void TfrmIndexAdviser::UpdateActions()
{
    const QString text = txtSQL->text();
    actExec->setEnabled(!text.isEmpty() && text != QStringLiteral("\n") && text != QStringLiteral("\r\n"));
    const bool proposal = SelectedProposal() != nullptr;
    actCreate->setEnabled(proposal);
    actTest->setEnabled(proposal);
    actNameChange->setEnabled(proposal);
}

QTreeWidgetItem* TfrmIndexAdviser::SelectedProposal() const
{
    QTreeWidgetItem* item = lstNewIndex->currentItem();
    if (!item || !item->parent() || item->text(kAdviserStatusColumn) != fadvisermsg::NotCreated)
        return nullptr;
    return item;
}

QTreeWidgetItem* TfrmIndexAdviser::SelectedIndex() const
{
    QTreeWidgetItem* item = lstIndex->currentItem();
    if (!item || !item->parent() || item->text(0) == fadvisermsg::NoIndex)
        return nullptr;
    return item;
}

std::optional<QString> TfrmIndexAdviser::PlanTable() const
{
    const std::optional<QString> table = QualifiedIdentifier(GlobalOption.PlanTable);
    if (!table)
        ShowMessageBox(GlobalOption.PlanTable + fadvisermsg::PlanTableUnusable, MB_OK | MB_ICONWARNING);
    return table;
}

QString TfrmIndexAdviser::StatementText(bool byPartialOption) const
{
    QStringList lines;
    if (txtSQL->Selected() && (!byPartialOption || GlobalOption.UsePartial))
        lines = SplitRunLines(txtSQL->SelText());
    else
        lines = txtSQL->Lines();
    QStringList first;
    for (const QString& line : std::as_const(lines)) {
        if (line.trimmed() == QStringLiteral("/"))
            break;
        first.append(line);
    }
    StripScriptComments(first, false);
    return first.join(QStringLiteral("\n")).trimmed();
}

bool TfrmIndexAdviser::CheckBind()
{
    QStringList names;
    for (const platform::db::Param& param : qrySQL->params())
        names.append(param.name());
    if (names.isEmpty()) {
        grdParam->hide();
        return true;
    }
    bool needed = grdParam->isHidden() || grdParam->rowCount() != names.size();
    grdParam->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        QTableWidgetItem* name = grdParam->item(i, 0);
        if (!name || name->text() != names[i]) {
            auto* cell = new QTableWidgetItem(names[i]);
            cell->setFlags(Qt::ItemIsEnabled);
            grdParam->setItem(i, 0, cell);
            grdParam->setItem(i, 1, new QTableWidgetItem());
            needed = true;
        }
    }
    if (needed) {
        grdParam->show();
        grdParam->setCurrentCell(0, 1);
        if (MainWindow())
            MainWindow()->SetStatusText(fadvisermsg::NeedBinds);
        return false;
    }
    for (int i = 0; i < names.size(); ++i)
        qrySQL->paramByName(names[i]).setAsWideString(grdParam->item(i, 1) ? grdParam->item(i, 1)->text() : QString());
    return true;
}

bool TfrmIndexAdviser::ExecutePlan()
{
    const std::optional<QString> planTable = PlanTable();
    if (!planTable)
        return false;
    const QString statement = StatementText(true);
    qrySQL->setParamCreation(true);
    qrySQL->setSql(statement);
    if (!CheckBind())
        return false;
    if (statement.isEmpty())
        return true;
    try {
        qrySQL->setSql(QStringLiteral("DELETE FROM ") + *planTable + QStringLiteral(" WHERE STATEMENT_ID = ")
            + QuoteLiteral(GlobalOption.PlanTableID));
        qrySQL->execSql();
    } catch (const platform::db::DatabaseError&) {
        ShowMessageBox(GlobalOption.PlanTable + fadvisermsg::PlanTableUnusable, MB_OK | MB_ICONWARNING);
        return false;
    }
    try {
        qrySQL->setSql(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + QuoteLiteral(GlobalOption.PlanTableID)
            + QStringLiteral(" INTO ") + *planTable + QStringLiteral(" FOR ") + statement);
        CheckBind();
        qrySQL->execSql();
    } catch (const platform::db::DatabaseError& error) {
        txtSQL->setFocus();
        ShowMessageBox(error.message(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

QStringList TfrmIndexAdviser::UsedIndexes(const QString& planTable)
{
    QStringList used;
    qrySQL->setSql(advisersql::UsedIndexes(planTable, GlobalOption.PlanTableID));
    for (qrySQL->open(); !qrySQL->eof(); qrySQL->next())
        used.append(qrySQL->field(0).asString() + u'.' + qrySQL->field(1).asString());
    qrySQL->close();
    return used;
}

QString TfrmIndexAdviser::IndexColumnList(const QString& owner, const QString& index, const QString& type)
{
    platform::db::Query columns(&Connection().MainConnection());
    columns.setSql(advisersql::IndexColumns());
    columns.paramByName(QStringLiteral("OWNER")).setAsString(owner);
    columns.paramByName(QStringLiteral("NAME")).setAsString(index);
    QStringList names;
    const bool functionBased = type.contains(QStringLiteral("FUNCTION-BASED"));
    for (columns.open(); !columns.eof(); columns.next()) {
        const QString column = columns.field(0).asString();
        if (!functionBased) {
            names.append(column);
        } else if (!column.contains(QStringLiteral("SYS_NC"))) {
            names.append(QuoteText(column, u'"'));
        } else {
            platform::db::Query expression(&Connection().MainConnection());
            expression.setSql(advisersql::IndexExpression());
            expression.paramByName(QStringLiteral("OWNER")).setAsString(owner);
            expression.paramByName(QStringLiteral("NAME")).setAsString(index);
            expression.paramByName(QStringLiteral("COLUMN_NAME")).setAsString(column);
            expression.open();
            if (!expression.eof()) {
                names.append(expression.field(0).asString().trimmed()
                    + (expression.field(1).asString() == QStringLiteral("DESC") ? QStringLiteral(" DESC") : QString()));
            }
        }
    }
    return names.join(QStringLiteral(", "));
}

void TfrmIndexAdviser::ListIndexes(
    const QString& owner, const QString& table, const QString& caption, const QStringList& used)
{
    auto* node = new QTreeWidgetItem(lstIndex, { caption });
    node->setIcon(0, MainWindowPicture(kAdviserTablePicture));
    platform::db::Query indexes(&Connection().MainConnection());
    indexes.setSql(advisersql::TableIndexes(Connection().DBVer));
    indexes.paramByName(QStringLiteral("OWNER")).setAsString(owner);
    indexes.paramByName(QStringLiteral("TABLENAME")).setAsString(table);
    for (indexes.open(); !indexes.eof(); indexes.next()) {
        const QString indexOwner = indexes.field(0).asString();
        const QString name = indexes.field(1).asString();
        const bool visible = indexes.field(4).asString().trimmed() != QStringLiteral("INVISIBLE");
        auto* child = new QTreeWidgetItem(node,
            { name, indexes.field(2).asString() + QStringLiteral(" INDEX"),
                IndexColumnList(indexOwner, name, indexes.field(3).asString()),
                used.contains(indexOwner + u'.' + name) ? fadvisermsg::Used : fadvisermsg::Unused });
        child->setData(0, kAdviserOwnerRole, indexOwner);
        child->setData(0, kAdviserVisibleRole, visible);
        child->setIcon(0, MainWindowPicture(visible ? kAdviserIndexPicture : kAdviserInvisiblePicture));
        if (child->text(kAdviserStatusColumn) == fadvisermsg::Unused)
            child->setForeground(kAdviserStatusColumn, Qt::red);
    }
    if (node->childCount() == 0) {
        auto* none = new QTreeWidgetItem(node, { fadvisermsg::NoIndex });
        none->setIcon(0, MainWindowPicture(kAdviserIndexPicture));
        none->setForeground(0, Qt::red);
    }
}

QString TfrmIndexAdviser::UniqueIndexName(const QString& table) const
{
    const auto taken = [this](const QString& name) {
        for (const QTreeWidget* tree : { lstIndex, lstNewIndex }) {
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* node = tree->topLevelItem(i);
                for (int j = 0; j < node->childCount(); ++j) {
                    if (node->child(j)->text(0) == name)
                        return true;
                }
            }
        }
        return false;
    };
    QString name = QStringLiteral("IDX_") + table;
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("IDX_") + table + QString::number(n);
    return name;
}

void TfrmIndexAdviser::actExecExecute()
{
    if (txtColCount->ValueInt() < 1) {
        ShowMessageBox(fadvisermsg::BadColCount, MB_OK | MB_ICONWARNING);
        txtColCount->setFocus();
        return;
    }
    const TSqlWaitCursor wait;
    sqlhistory::RecordRun(FLog, txtSQL->Text(), txtSQL->isModified());
    txtSQL->setModified(false);
    const std::optional<QString> planTable = PlanTable();
    if (!planTable)
        return;
    TfrmObject& connection = Connection();
    QStringList used;
    TPlanSavepoint savepoint(connection);
    const auto rollback = [&savepoint] { savepoint.End(); };
    bool planned = false;
    try {
        planned = ExecutePlan();
        if (planned)
            used = UsedIndexes(*planTable);
    } catch (const platform::db::DatabaseError& error) {
        rollback();
        txtSQL->setFocus();
        ShowMessageBox(error.message(), MB_OK | MB_ICONERROR);
        return;
    }
    rollback();
    if (!planned)
        return;

    const QString text = StatementText(false);
    TklParseList columns;
    TklParseList tables;
    TklParseList orders;
    QStringList conditions;
    QStringList groups;
    QStringList havings;
    QString viewName;
    TklSQLType type = sqltNone;
    if (!text.isEmpty()) {
        try {
            type = ParseStatement(
                text, columns, tables, orders, conditions, groups, havings, fadvisermsg::ParseError, viewName);
        } catch (const ESQLParseError& error) {
            ShowMessageBox(error.Message(), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    if (type != sqltSelect && type != sqltUpdate && type != sqltDelete) {
        ShowMessageBox(fadvisermsg::NotAnalysable, MB_OK | MB_ICONWARNING);
        return;
    }
    lstIndex->clear();
    lstNewIndex->clear();
    const QString login = connection.LoginUserName();
    platform::db::Query lookup(&connection.MainConnection());
    const auto isTable = [&](const QString& owner, const QString& table) {
        lookup.setSql(advisersql::IsTable());
        lookup.paramByName(QStringLiteral("OWNER")).setAsString(owner);
        lookup.paramByName(QStringLiteral("NAME")).setAsString(table);
        lookup.open();
        const bool found = !lookup.eof();
        lookup.close();
        return found;
    };
    bool dual = false;
    for (int i = 0; i < tables.Count(); ++i) {
        const auto [owner, table] = OwnerAndTable(tables.ObjectName(i), login);
        const bool isDual = table.compare(QStringLiteral("DUAL"), Qt::CaseInsensitive) == 0;
        if (!isTable(owner, table) || (isDual && owner.compare(QStringLiteral("SYS"), Qt::CaseInsensitive) == 0)) {
            dual = dual || isDual;
            continue;
        }
        const bool qualified = tables.ObjectName(i).contains(u'.');
        ListIndexes(owner, table, qualified ? owner + u'.' + table : table, used);
    }
    lstIndex->expandAll();
    if (lstIndex->topLevelItemCount() == 0)
        ShowMessageBox(fadvisermsg::NoTable + (dual ? QStringLiteral("\r\n") + fadvisermsg::NoDual : QString()),
            MB_OK | MB_ICONERROR);

    QList<proposals::TConditionWord> words = proposals::ConditionWords(conditions);
    for (int i = 0; i < tables.Count(); ++i) {
        const std::pair<QString, QString> names = OwnerAndTable(tables.ObjectName(i), login);
        const QString& owner = names.first;
        const QString& table = names.second;
        if (!isTable(owner, table))
            continue;
        const QString alias = tables.Alias(i).isEmpty() ? QString() : NormalizeErrorName(tables.Alias(i));
        const bool qualified = tables.ObjectName(i).contains(u'.');
        const QString caption = qualified ? owner + u'.' + table : table;
        const auto hasColumn = [&](const QString& column) {
            lookup.setSql(advisersql::HasColumn());
            lookup.paramByName(QStringLiteral("OWNER")).setAsString(owner);
            lookup.paramByName(QStringLiteral("NAME")).setAsString(table);
            lookup.paramByName(QStringLiteral("COLUMN_NAME")).setAsString(column);
            lookup.open();
            const bool found = !lookup.eof();
            lookup.close();
            return found;
        };
        for (int group = 0; group < proposals::GroupCount(words); ++group) {
            const QStringList columnsOfGroup = proposals::GroupColumns(words, group, table, alias, hasColumn);
            for (const QStringList& list : proposals::ColumnLists(columnsOfGroup, txtColCount->ValueInt())) {
                QTreeWidgetItem* parent = nullptr;
                for (int t = 0; t < lstNewIndex->topLevelItemCount() && !parent; ++t) {
                    if (lstNewIndex->topLevelItem(t)->text(0) == caption)
                        parent = lstNewIndex->topLevelItem(t);
                }
                if (!parent) {
                    parent = new QTreeWidgetItem(lstNewIndex, { caption });
                    parent->setIcon(0, MainWindowPicture(kAdviserTablePicture));
                }
                auto* proposal = new QTreeWidgetItem(parent,
                    { UniqueIndexName(table), QStringLiteral("NONUNIQUE INDEX"), list.join(QStringLiteral(", ")),
                        fadvisermsg::NotCreated });
                proposal->setIcon(0, MainWindowPicture(kAdviserIndexPicture));
                proposal->setData(0, kAdviserOwnerRole, qualified ? owner : QString());
                proposal->setData(0, kAdviserTableRole, table);
                proposal->setData(0, kAdviserColumnsRole, list);
                for (int t = 0; t < lstIndex->topLevelItemCount(); ++t) {
                    const QTreeWidgetItem* existing = lstIndex->topLevelItem(t);
                    if (existing->text(0).toUpper() != QString(tables.ObjectName(i)).remove(u'"').toUpper())
                        continue;
                    for (int c = 0; c < existing->childCount(); ++c) {
                        const QTreeWidgetItem* index = existing->child(c);
                        if (index->text(0) == fadvisermsg::NoIndex)
                            break;
                        if (index->text(2) == proposal->text(2)) {
                            proposal->setText(0, index->text(0));
                            proposal->setText(1, index->text(1));
                            proposal->setText(kAdviserStatusColumn, fadvisermsg::Created);
                            for (int k = 0; k < 4; ++k)
                                proposal->setForeground(k, Qt::gray);
                            break;
                        }
                    }
                }
            }
        }
    }
    lstNewIndex->expandAll();
    UpdateActions();
}

bool TfrmIndexAdviser::Confirm(const QString& question) const
{
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    // DDL commits what the connection has not committed yet.
    return !Connection().MainConnection().inTransaction()
        || ShowMessageBox(fadvisermsg::OpenWork, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void TfrmIndexAdviser::actCreateExecute()
{
    QTreeWidgetItem* proposal = SelectedProposal();
    if (!proposal)
        return;
    if (Connection().MainConnection().inTransaction()
        && ShowMessageBox(fadvisermsg::OpenWork, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    QStringList script { advisersql::CreateIndex(proposal->text(0), proposal->data(0, kAdviserOwnerRole).toString(),
                             proposal->data(0, kAdviserTableRole).toString(),
                             proposal->data(0, kAdviserColumnsRole).toStringList())
                             .replace(QStringLiteral(" ON "), QStringLiteral("\r\nON ")),
        QStringLiteral("/") };
    if (TfrmDDLPreview::ShowWindow(script, Connection().LoginUserName(), proposal->text(0))) {
        TfrmDDLExec::ShowWindow(Connection(), script);
        TfrmDDLExec::WaitProc();
    }
    actExecExecute();
}

QString TfrmIndexAdviser::PlanCostText(const QString& planTable)
{
    TPlanSavepoint savepoint(Connection());
    QString cost;
    try {
        if (ExecutePlan()) {
            qrySQL->setSql(advisersql::PlanCost(planTable, GlobalOption.PlanTableID));
            qrySQL->open();
            cost = qrySQL->eof() ? QString() : qrySQL->field(0).asString();
            qrySQL->close();
        }
    } catch (...) {
        savepoint.End();
        throw;
    }
    savepoint.End();
    return cost;
}

void TfrmIndexAdviser::actTestExecute()
{
    QTreeWidgetItem* proposal = SelectedProposal();
    if (!proposal || !Confirm(fadvisermsg::AskTest))
        return;
    const std::optional<QString> planTable = PlanTable();
    if (!planTable)
        return;
    const QString before = PlanCostText(*planTable);
    if (before.isEmpty()) {
        ShowMessageBox(fadvisermsg::NoCost, MB_OK | MB_ICONERROR);
        return;
    }
    TfrmObject& connection = Connection();
    const QString name = proposal->text(0);
    const QString tableOwner = proposal->data(0, kAdviserOwnerRole).toString();
    const QString indexOwner = tableOwner.isEmpty() ? connection.LoginUserName() : tableOwner;
    connection.ExecuteSQL(advisersql::CreateIndex(name, tableOwner, proposal->data(0, kAdviserTableRole).toString(),
        proposal->data(0, kAdviserColumnsRole).toStringList()));
    QString after;
    try {
        after = PlanCostText(*planTable);
    } catch (...) {
        connection.ExecuteSQL(advisersql::DropIndex(indexOwner, name));
        throw;
    }
    connection.ExecuteSQL(advisersql::DropIndex(indexOwner, name));
    const qint64 difference = before.toLongLong() - after.toLongLong();
    const QString result = difference > 0 ? QStringLiteral("-") + QString::number(difference)
        : difference == 0                 ? QStringLiteral(" ±0")
                                          : QStringLiteral("+") + QString::number(-difference);
    ShowMessageBox(fadvisermsg::TestResult.arg(before, after, result), MB_OK);
}

void TfrmIndexAdviser::actNameChangeExecute()
{
    QTreeWidgetItem* proposal = SelectedProposal();
    if (!proposal)
        return;
    QString name = proposal->text(0);
    while (InputDialog(fadvisermsg::RenameCaption, fadvisermsg::RenamePrompt, name, false)) {
        if (!name.trimmed().isEmpty()) {
            proposal->setText(0, name);
            return;
        }
    }
}

void TfrmIndexAdviser::IndexOpen()
{
    if (QTreeWidgetItem* index = SelectedIndex()) {
        Connection().OpenObject(kAdviserIndexPicture, index->data(0, kAdviserOwnerRole).toString(), index->text(0),
            GlobalOption.OpenMode, false, 0);
    }
}

void TfrmIndexAdviser::IndexDelete()
{
    QTreeWidgetItem* index = SelectedIndex();
    if (!index)
        return;
    const bool used = index->text(kAdviserStatusColumn) == fadvisermsg::Used;
    if (!Confirm(used ? fadvisermsg::AskDeleteUsed : fadvisermsg::AskDeleteUnused))
        return;
    Connection().ExecuteSQL(advisersql::DropIndex(index->data(0, kAdviserOwnerRole).toString(), index->text(0)));
    actExecExecute();
    ShowMessageBox(fadvisermsg::Deleted, MB_OK | MB_ICONINFORMATION);
}

void TfrmIndexAdviser::IndexVisibility(bool visible)
{
    QTreeWidgetItem* index = SelectedIndex();
    if (!index || !Confirm(visible ? fadvisermsg::AskVisible : fadvisermsg::AskInvisible))
        return;
    Connection().ExecuteSQL(
        advisersql::IndexVisibility(index->data(0, kAdviserOwnerRole).toString(), index->text(0), visible));
    actExecExecute();
}
