#include "tuning/capture/fsqlcrud.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "tuning/capture/crudmatrix.h"
#include "tuning/capture/crudsql.h"
#include "tuning/capture/tracefiles.h"
#include "tuning/trace/tracelist.h"
#include "workbench/plansavepoint.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

namespace fsqlcrudmsg {
const QString Title = QStringLiteral("テーブルアクセス表");
const QString Menu = QStringLiteral("テーブルアクセス表(&O)");
const QString RefreshHint = QStringLiteral(
    "トレースデータを元に、テーブル別のSQL文を表示します。|トレースデータを元に、テーブル別のSQL文を表示します。");
const QString PerseSQL = QStringLiteral("固定の数値・文字列情報を無視する");
const QString Owner = QStringLiteral("所有者");
const QString NoTable = QStringLiteral("対象テーブルを選択して下さい。");
const QString Interrupted = QStringLiteral("処理を中断します。");
const QString PlanTableUnusable = QStringLiteral("を使用できません。\r\n"
                                                 "添付のスクリプトを実行して PLAN_TABLE を新規作成するか、\r\n"
                                                 "既存の PLAN_TABLE 名をオプション画面で設定してください。");
} // namespace fsqlcrudmsg

const QStringList kCrudColumns = { QStringLiteral("テーブル名"), QStringLiteral("C"), QStringLiteral("R"),
    QStringLiteral("U"), QStringLiteral("D"), QStringLiteral("SQL") };
const QString kCrudAllTables = QStringLiteral("*");
constexpr int kCrudPicture = 106;
constexpr int kCrudSQLColumn = 5;

} // namespace

const TToolWindowKind& TfrmSQLCRUD::Kind()
{
    static const TToolWindowKind kind { fsqlcrudmsg::Title, QStringLiteral("SQLCRUD"), kCrudPicture };
    return kind;
}

TfrmSQLCRUD::TfrmSQLCRUD(QWidget* AOwner)
    : TfrmCaptureWindow(AOwner, Kind(), fsqlcrudmsg::RefreshHint, QStringLiteral("TBLACCESS"))
{
    setObjectName(QStringLiteral("frmSQLCRUD"));
    setupUi();
}

void TfrmSQLCRUD::setupUi()
{
    auto* strip = new QHBoxLayout;
    strip->addWidget(NewFromTimeStrip(this));
    chkPerseSQL = new QCheckBox(fsqlcrudmsg::PerseSQL, this);
    chkPerseSQL->setObjectName(QStringLiteral("chkPerseSQL"));
    chkPerseSQL->setChecked(true);
    strip->addWidget(chkPerseSQL);
    strip->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addLayout(strip);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(fsqlcrudmsg::Owner, left));
    cmbOwner = new TklComboBox(left);
    cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    leftLayout->addWidget(cmbOwner);
    lstTable = new QListWidget(left);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    leftLayout->addWidget(lstTable, 1);
    connect(cmbOwner, &QComboBox::activated, this, [this] { RunCommand([this] { cmbOwnerSelect(); }); });

    lstCRUD = new TklListView(split);
    lstCRUD->setObjectName(QStringLiteral("lstCRUD"));
    lstCRUD->setRootIsDecorated(false);
    lstCRUD->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstCRUD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstCRUD->setHeaderLabels(kCrudColumns);
    lstCRUD->setColumnWidth(0, 140);
    for (int c = 1; c < kCrudSQLColumn; ++c) {
        lstCRUD->setColumnWidth(c, 30);
        lstCRUD->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    split->setStretchFactor(1, 1);
    static_cast<QVBoxLayout*>(layout())->addWidget(split, 1);
    SetResultList(lstCRUD, kCrudSQLColumn);
    mnuSQLCRUD = AddWindowMenu(fsqlcrudmsg::Menu, { actExcel, actSQLCopy });
    qryPlan = new TklQuery(this);
    qryPlan->setObjectName(QStringLiteral("qryPlan"));
    resize(820, 520);
}

void TfrmSQLCRUD::ConnectionChanged()
{
    qryPlan->setConnection(&Connection().MainConnection());
}

void TfrmSQLCRUD::Reload(QObject* Sender)
{
    if (Sender == actRefresh) {
        if (!AllTablesChecked() && TableFilter().isEmpty()) {
            ShowMessageBox(fsqlcrudmsg::NoTable, MB_OK | MB_ICONWARNING);
            return;
        }
        const TSqlWaitCursor wait;
        BuildCrudMatrix();
        return;
    }
    TfrmCaptureWindow::Reload(Sender);
    QStringList users;
    Connection().GetUser(users, false);
    users.sort();
    cmbOwner->clear();
    cmbOwner->addItems(users);
    const QString logon = Connection().MainConnection().params().userName();
    for (int i = 0; i < users.size(); ++i) {
        if (users[i].compare(logon, Qt::CaseInsensitive) == 0)
            cmbOwner->setCurrentIndex(i);
    }
    cmbOwnerSelect();
}

void TfrmSQLCRUD::cmbOwnerSelect()
{
    QStringList tables;
    Connection().GetObject(tables, cmbOwner->currentText(), QStringLiteral("TABLE"));
    lstTable->clear();
    tables.prepend(kCrudAllTables);
    for (int i = 0; i < tables.size(); ++i) {
        auto* item = new QListWidgetItem(tables[i], lstTable);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
    }
}

bool TfrmSQLCRUD::AllTablesChecked() const
{
    return lstTable->count() > 0 && lstTable->item(0)->checkState() == Qt::Checked;
}

QStringList TfrmSQLCRUD::TableFilter() const
{
    if (AllTablesChecked())
        return {};
    QStringList names;
    for (int i = 1; i < lstTable->count(); ++i) {
        if (lstTable->item(i)->checkState() == Qt::Checked)
            names.append(lstTable->item(i)->text());
    }
    return names;
}

void TfrmSQLCRUD::BuildCrudMatrix()
{
    const QString folder
        = tracefiles::ChooseFolder(DatabaseName(), [this] { return Connection().ServerTraceFolderSeenHere(); });
    if (folder.isEmpty())
        return;
    const TSqlWaitCursor wait;
    const TLoopMessage progress;
    progress.Show(0, 0);
    lstCRUD->setUpdatesEnabled(false);
    lstCRUD->clear();
    const auto done = qScopeGuard([this] {
        lstCRUD->setUpdatesEnabled(true);
        UpdateActions();
    });
    QList<TTraceStatement> statements;
    const bool masked = chkPerseSQL->isChecked();
    const auto mask = [](const QString& sql) { return crudmatrix::MaskLiterals(sql); };
    const auto read = [&](const QString& file, const std::function<bool()>& goOn) {
        return ParseTraceStatementsFile(
            file, statements, FromTime(), masked ? mask : std::function<QString(const QString&)>(), goOn);
    };
    if (!tracefiles::ReadEachFile(tracefiles::FilesSince(folder, FromTime()), read)) {
        ShowMessageBox(fsqlcrudmsg::Interrupted, MB_OK | MB_ICONWARNING);
        return;
    }
    const std::optional<QString> planTable = QualifiedIdentifier(GlobalOption.PlanTable);
    const QStringList filter = TableFilter();
    for (const TTraceStatement& statement : std::as_const(statements)) {
        if (EscapePressed()) {
            ShowMessageBox(fsqlcrudmsg::Interrupted, MB_OK | MB_ICONWARNING);
            break;
        }
        if (!planTable || !ExplainStatement(*planTable, statement, filter)) {
            ShowMessageBox(GlobalOption.PlanTable + fsqlcrudmsg::PlanTableUnusable, MB_OK | MB_ICONWARNING);
            break;
        }
    }
    lstCRUD->CustomSort();
}

bool TfrmSQLCRUD::ExplainStatement(
    const QString& planTable, const TTraceStatement& statement, const QStringList& filter)
{
    TfrmObject& connection = Connection();
    const TPlanSchema schema(connection, ParsingSchema(statement.UserId));
    TPlanSavepoint savepoint(connection);
    const auto rollback = [&savepoint] { savepoint.End(); };
    try {
        connection.ExecuteSQL(crudsql::DeletePlan(planTable, GlobalOption.PlanTableID));
    } catch (const std::exception&) {
        rollback();
        return false;
    }
    QList<crudmatrix::TPlanRow> plan;
    try {
        connection.ExecuteSQL(crudsql::ExplainPlan(planTable, GlobalOption.PlanTableID, statement.Text));
        qryPlan->setSql(crudsql::PlanRows(planTable, GlobalOption.PlanTableID));
        for (qryPlan->open(); !qryPlan->eof(); qryPlan->next()) {
            plan.append({ int(qryPlan->field(0).asString().toLongLong()), qryPlan->field(1).asString(),
                qryPlan->field(2).asString(), qryPlan->field(3).asString(), qryPlan->field(4).asString() });
        }
    } catch (const std::exception&) {
        // a statement that cannot be explained keeps the plan rows read so far
    }
    qryPlan->close();
    rollback();
    for (const crudmatrix::TCrudRow& row :
        crudmatrix::RowsOfPlan(plan, statement.Text, cmbOwner->currentText(), filter)) {
        auto* item = new QTreeWidgetItem(lstCRUD, { row.Table, row.C, row.R, row.U, row.D, row.SQL });
        item->setData(kCrudSQLColumn, kParsingUserRole, statement.UserId);
        for (int c = 1; c < kCrudSQLColumn; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
    }
    return true;
}
