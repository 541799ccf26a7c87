#include "workbench/rexplan.h"

#include "connections/fobject.h"
#include "controls/fxlssql.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"
#include "platform/db/statementkind.h"
#include "platform/excel/newworkbook.h"
#include "shell/forms/clipboardcopy.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "workbench/plansavepoint.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <array>

namespace {

namespace rexplanmsg {
const QString StatHint = QStringLiteral("統計情報を表示する");
const QString PlanHint = QStringLiteral("実行計画を表示する");
const QString ExcelHint = QStringLiteral("結果をExcelファイルに出力する");
const QString CopyHint = QStringLiteral("結果をクリップボードにコピーする");
const QString StatColumns[] = { QStringLiteral("統計情報"), QStringLiteral("値"), QStringLiteral("説明") };
const QString PlanColumns[]
    = { QStringLiteral("操作"), QStringLiteral("オブジェクト"), QStringLiteral("COST"), QStringLiteral("BYTE") };
const QString PlanTableUnusable = QStringLiteral("を使用できません。\r\n"
                                                 "添付のスクリプトを実行して PLAN_TABLE を新規作成するか、\r\n"
                                                 "既存の PLAN_TABLE 名をオプション画面で設定してください。");
const QString NoStatSession = QStringLiteral("統計用セッションの接続に失敗しました。");
const QString NoPrivilege = QStringLiteral("権限が不足している為、情報を表示する事が出来ません。");
const QString StatisticsNeed = QStringLiteral(
    "実行計画は表示しましたが、統計情報は表示できません。\r\n統計情報の表示には V$SESSTAT と V$STATNAME "
    "の参照権限（SELECT_CATALOG_ROLE ロールまたは SELECT ANY DICTIONARY システム権限）が必要です。"
    "統計情報ボタンはオフにしました。");
const QString Written = QStringLiteral("ファイルに出力しました。");
const QString OptimizerMode = QStringLiteral("OPTIMIZER_MODE = ");
} // namespace rexplanmsg

struct StatRow
{
    const char* name;
    const char* description;
};

const std::array<StatRow, 11> kStatRows = { {
    { "recursive calls", "SQL文の解析等の為に内部的に発生するSQL文の回数" },
    { "db block gets", "INSERT, UPDATE, DELETE, SELECT(FOR UPDATE句有り)文 実行時のデータ要求数" },
    { "consistent gets", "SELECT(FOR UPDATE句無し)文 実行時のデータ要求数" },
    { "physical reads", "ディスクへのデータ要求数" },
    { "redo size", "REDOバイト数" },
    { "bytes sent via SQL*Net to client", "クライアントへの送信バイト数" },
    { "bytes received via SQL*Net from client", "クライアントからの受信バイト数" },
    { "SQL*Net roundtrips to/from client", "クライアントへ送受信した SQL*Netメッセージ数" },
    { "sorts (memory)", "メモリを使用したソート回数" },
    { "sorts (disk)", "ディスクを使用したソート回数" },
    { "Rows processed", "処理対象となった行数" },
} };
constexpr int kRowsProcessed = 10;

const QString kStatisticsSql
    = QStringLiteral("SELECT B.NAME, A.VALUE FROM V$SESSTAT A, V$STATNAME B WHERE A.SID = %1 AND A.STATISTIC# = "
                     "B.STATISTIC# AND B.NAME IN('recursive calls','db block gets', 'consistent gets', "
                     "'physical reads', 'redo size', 'bytes sent via SQL*Net to client', "
                     "'bytes received via SQL*Net from client', 'SQL*Net roundtrips to/from client', "
                     "'sorts (memory)', 'sorts (disk)')");

// Pictures of the tool bar's buttons.
constexpr int kStatPicture = 90;
constexpr int kPlanPicture = 89;
constexpr int kExcelPicture = 44;
constexpr int kCopyPicture = 21;

// Undoes a step's work also when the step fails, and leaves no transaction the session did not have before.
auto undoAtEnd(TPlanSavepoint& savepoint)
{
    return qScopeGuard([&savepoint] { savepoint.End(); });
}

int treeDepth(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

QString cleanField(QString text)
{
    return text.replace(u'\t', u' ').replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
}

} // namespace

TfraExplan::TfraExplan(QWidget* owner)
    : QWidget(owner)
    , StopRequested(EscapePressed)
{
    setupUi();
    btnStatClick();
    InitStat();
}

void TfraExplan::setupUi()
{
    setObjectName(QStringLiteral("fraExplan"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tolLeft = new QToolBar(this);
    tolLeft->setOrientation(Qt::Vertical);
    const auto button = [this](int picture, const QString& hint) {
        QAction* action = tolLeft->addAction(MainWindowPicture(picture), hint);
        action->setToolTip(hint);
        return action;
    };
    btnStat = button(kStatPicture, rexplanmsg::StatHint);
    btnPlan = button(kPlanPicture, rexplanmsg::PlanHint);
    btnExcel = button(kExcelPicture, rexplanmsg::ExcelHint);
    btnCopy = button(kCopyPicture, rexplanmsg::CopyHint);
    btnStat->setCheckable(true);
    btnPlan->setCheckable(true);
    btnStat->setChecked(true);
    btnPlan->setChecked(true);
    layout->addWidget(tolLeft);

    spl1 = new QSplitter(Qt::Vertical, this);
    lstStat = new QTreeWidget(spl1);
    lstStat->setRootIsDecorated(false);
    lstStat->setColumnCount(3);
    lstStat->setHeaderLabels({ rexplanmsg::StatColumns[0], rexplanmsg::StatColumns[1], rexplanmsg::StatColumns[2] });
    lstStat->setColumnWidth(0, 240);
    lstStat->setColumnWidth(1, 100);
    lstStat->headerItem()->setTextAlignment(1, Qt::AlignRight);
    pnlPlan = new QWidget(spl1);
    auto* planLayout = new QVBoxLayout(pnlPlan);
    planLayout->setContentsMargins(0, 0, 0, 0);
    lstPlan = new TklTreeView(pnlPlan);
    lstPlan->setColumnCount(4);
    lstPlan->setHeaderLabels({ rexplanmsg::PlanColumns[0], rexplanmsg::PlanColumns[1], rexplanmsg::PlanColumns[2],
        rexplanmsg::PlanColumns[3] });
    lstPlan->headerItem()->setTextAlignment(2, Qt::AlignRight);
    lstPlan->headerItem()->setTextAlignment(3, Qt::AlignRight);
    lstPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    hedPlan = lstPlan->header();
    lstPlan->SetHeaderControl(hedPlan);
    hedPlan->setStretchLastSection(false);
    planLayout->addWidget(lstPlan);
    layout->addWidget(spl1, 1);

    qryData = new TklQuery(this);
    qryPlan = new TklQuery(this);

    connect(btnPlan, &QAction::triggered, this, &TfraExplan::btnPlanClick);
    connect(btnStat, &QAction::triggered, this, &TfraExplan::btnStatClick);
    connect(btnCopy, &QAction::triggered, this, [this] {
        try {
            btnCopyClick();
        } catch (const std::exception& error) {
            ShowException(error);
        }
    });
    connect(btnExcel, &QAction::triggered, this, [this] { RunCommand([this] { btnExcelClick(); }); });
    connect(lstPlan, &QTreeWidget::itemDoubleClicked, this, &TfraExplan::lstPlanDblClick);
}

void TfraExplan::InitStat()
{
    lstStat->clear();
    for (const StatRow& row : kStatRows) {
        auto* item = new QTreeWidgetItem(
            lstStat, { QString::fromUtf8(row.name), QString(), QString::fromUtf8(row.description) });
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

TfrmObject& TfraExplan::Connection() const
{
    if (TklForm* form = HoldingForm(parentWidget())) {
        if (auto* owner = qobject_cast<TfrmObject*>(form->OwnerForm()))
            return *owner;
    }
    Abort();
}

void TfraExplan::SetSQL(const QString& value)
{
    qryData->close();
    qryData->setParamCreation(!value.left(6).toUpper().startsWith(QLatin1String("CREATE")));
    qryData->setSql(value);
    FSQL = qryData->sql();
}

void TfraExplan::ShowData()
{
    const TPlanSchema schema(Connection(), ParsingSchema);
    if (btnPlan->isChecked())
        ShowPlan();
    if (btnStat->isChecked())
        ShowStat();
}

void TfraExplan::btnPlanClick()
{
    pnlPlan->setVisible(btnPlan->isChecked());
    btnCopy->setEnabled(btnPlan->isChecked());
    btnExcel->setEnabled(btnPlan->isChecked());
}

void TfraExplan::btnStatClick()
{
    lstStat->setVisible(btnStat->isChecked());
}

QString TfraExplan::PlanTableName(bool& valid) const
{
    const std::optional<QString> table = QualifiedIdentifier(GlobalOption.PlanTable);
    valid = table.has_value();
    return table.value_or(QString());
}

void TfraExplan::AddPlanRow(int depth, const QString& text, const QStringList& subItems, QList<QTreeWidgetItem*>& path)
{
    // The parent is the nearest node above whose depth is less than the row's.
    while (!path.isEmpty() && treeDepth(path.last()) >= depth)
        path.removeLast();
    auto* node = path.isEmpty() ? new TklTreeNode(lstPlan, text) : new TklTreeNode(path.last(), text);
    node->SetSubItems(subItems);
    node->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    node->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    if (text.contains(QLatin1String("ACCESS FULL")))
        node->setForeground(0, Qt::red);
    path.append(node);
}

void TfraExplan::ShowPlan()
{
    TfrmObject& owner = Connection();
    const QString id = QuoteLiteral(GlobalOption.PlanTableID);
    TPlanSavepoint savepoint(owner, QStringLiteral("SV1"));
    const auto undo = undoAtEnd(savepoint);
    bool usable = false;
    const QString table = PlanTableName(usable);
    if (usable) {
        try {
            owner.ExecuteSQL(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE STATEMENT_ID = ") + id);
        } catch (const platform::db::DatabaseError&) {
            usable = false;
        }
    }
    if (!usable) {
        savepoint.End();
        BeforeMessage();
        ShowMessageBox(GlobalOption.PlanTable + rexplanmsg::PlanTableUnusable, MB_OK | MB_ICONWARNING);
        return;
    }
    qryPlan->close();
    qryPlan->setConnection(&owner.dbsMain);
    qryPlan->setParamCreation(false);
    qryPlan->setSql(
        QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + id + QStringLiteral(" INTO ") + table + " FOR " + FSQL);
    RunWork([this] { qryPlan->execSql(); });

    lstPlan->setUpdatesEnabled(false);
    const auto endUpdate = qScopeGuard([this] { lstPlan->setUpdatesEnabled(true); });
    lstPlan->clear();
    hedPlan->setSectionResizeMode(QHeaderView::Interactive);
    hedPlan->resizeSection(1, 300);
    hedPlan->resizeSection(2, 80);
    hedPlan->resizeSection(3, 120);
    ResizePlanHeader();
    qryPlan->close();
    qryPlan->setSql(QStringLiteral("SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ")
        + owner.VerStr(70300, QStringLiteral("COST, BYTES, "), QStringLiteral("' ', ' ', "))
        + QStringLiteral("OPTIMIZER") + QStringLiteral(" FROM ") + table
        + QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") + id
        + QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + id
        + QStringLiteral(" ORDER BY ID, PARENT_ID, POSITION"));
    const auto closePlan = qScopeGuard([this] { qryPlan->close(); });
    qryPlan->open();
    QList<QTreeWidgetItem*> path;
    for (; !qryPlan->eof(); qryPlan->next()) {
        bool numeric = false;
        int depth = qryPlan->field(0).asString().toInt(&numeric);
        if (!numeric)
            depth = 0;
        const QString text = (qryPlan->field(1).asString() + u' ' + qryPlan->field(2).asString()).trimmed();
        const QString objectOwner = qryPlan->field(3).asString();
        const QString objectName = qryPlan->field(4).asString();
        const QString object = depth == 0 ? rexplanmsg::OptimizerMode + qryPlan->field(7).asString()
            : objectOwner.isEmpty()       ? objectName
                                          : objectOwner + u'.' + objectName;
        AddPlanRow(depth, text, { object, qryPlan->field(5).asString(), qryPlan->field(6).asString() }, path);
    }
    lstPlan->expandAll();
}

void TfraExplan::ShowStat()
{
    for (int i = 0; i < lstStat->topLevelItemCount(); ++i)
        lstStat->topLevelItem(i)->setText(1, QString());
    // Statements other than queries and DML (CREATE INDEX, CREATE TABLE ... AS SELECT) would commit the
    // session's pending work: they are explained, never run.
    const platform::db::StatementKind kind = platform::db::classifyStatement(FSQL);
    if (kind != platform::db::StatementKind::Query && kind != platform::db::StatementKind::Dml)
        return;
    TfrmObject& owner = Connection();
    TPlanSavepoint savepoint(owner, QStringLiteral("SV2"));
    const auto undo = undoAtEnd(savepoint);
    if (!owner.dbsBG.isOpen()) {
        try {
            owner.dbsBG.open();
        } catch (const std::exception&) {
            // Reported below.
        }
    }
    if (!owner.dbsBG.isOpen()) {
        savepoint.End();
        BeforeMessage();
        ShowMessageBox(rexplanmsg::NoStatSession, MB_OK | MB_ICONWARNING);
        return;
    }
    std::array<qint64, 10> before {};
    const auto readStatistics = [&](std::array<qint64, 10>& values) {
        owner.qryExecBG->close();
        owner.qryExecBG->setConnection(&owner.dbsBG);
        owner.qryExecBG->setParamCreation(false);
        owner.qryExecBG->setSql(kStatisticsSql.arg(owner.MYSID));
        owner.qryExecBG->open();
        for (; !owner.qryExecBG->eof(); owner.qryExecBG->next()) {
            const QString name = owner.qryExecBG->field(0).asString();
            for (int i = 0; i < int(values.size()); ++i) {
                if (name == QLatin1String(kStatRows[i].name))
                    values[i] = owner.qryExecBG->field(1).asString().toLongLong();
            }
        }
        owner.qryExecBG->close();
    };
    try {
        readStatistics(before);
    } catch (const platform::db::DatabaseError&) {
        // said once: the statistics are switched off until the user asks for them again
        btnStat->setChecked(false);
        btnStatClick();
        savepoint.End();
        BeforeMessage();
        ShowMessageBox(
            rexplanmsg::NoPrivilege + QStringLiteral("\r\n\r\n") + rexplanmsg::StatisticsNeed, MB_OK | MB_ICONWARNING);
        return;
    }

    qint64 rows = 0;
    {
        const TLoopMessage progress;
        const auto close = qScopeGuard([this] { qryData->close(); });
        qryData->setConnection(&owner.dbsMain);
        if (kind == platform::db::StatementKind::Query) {
            progress.Show(0, 0);
            try {
                RunWork([&] {
                    qryData->open();
                    for (; !qryData->eof() && !StopRequested(); qryData->next())
                        ++rows;
                });
            } catch (const platform::db::DatabaseError&) {
                // A stop that cancels the fetch leaves the rows counted so far.
                if (!StopRequested())
                    throw;
            }
        } else {
            RunWork([&] {
                qryData->execSql();
                rows = qryData->rowsAffected();
            });
        }
    }
    std::array<qint64, 10> after {};
    readStatistics(after);
    for (int i = 0; i < int(after.size()); ++i)
        lstStat->topLevelItem(i)->setText(1, QString::number(after[i] - before[i]));
    lstStat->topLevelItem(kRowsProcessed)->setText(1, QString::number(rows));
}

QString TfraExplan::PlanText(QChar separator) const
{
    QString text;
    for (QTreeWidgetItemIterator it(lstPlan); *it; ++it)
        text += PlanFields(*it).join(separator) + QStringLiteral("\r\n");
    return text;
}

QStringList TfraExplan::PlanFields(const QTreeWidgetItem* node) const
{
    const int depth = treeDepth(node);
    QStringList fields { QString(depth * 2, u' ') + (depth > 0 ? QStringLiteral("┗") : QString())
        + cleanField(node->text(0)) };
    for (int column = 1; column < lstPlan->columnCount(); ++column)
        fields.append(cleanField(node->text(column)));
    return fields;
}

void TfraExplan::btnExcelClick()
{
    const QString file = AskExcelFileName(QStringLiteral("EXECUTEPLAN"));
    if (file.isEmpty())
        return;
    {
        const TSqlWaitCursor wait;
        platform::excel::NewWorkbook book(file, QStringLiteral("Sheet1"), true);
        book.setColumnWidth(0, 50);
        book.setColumnWidth(1, 50);
        for (int column = 0; column < lstPlan->columnCount(); ++column)
            book.write(0, column, platform::excel::CellValue::ofText(lstPlan->headerItem()->text(column)));
        int row = 1;
        for (QTreeWidgetItemIterator it(lstPlan); *it; ++it, ++row) {
            const QStringList fields = PlanFields(*it);
            for (int column = 0; column < fields.size(); ++column)
                book.write(row, column, platform::excel::CellValue::ofText(fields[column]));
        }
        book.save();
    }
    GlobalOption.ExcelDir = QFileInfo(file).absolutePath() + u'/';
    ShowWrittenWorkbook(rexplanmsg::Written, file);
}

void TfraExplan::btnCopyClick()
{
    if (const std::optional<QChar> separator = clipboardcopy::AskSeparator())
        clipboardcopy::Put(PlanText(*separator));
}

void TfraExplan::lstPlanDblClick()
{
    try {
        const QTreeWidgetItem* node = lstPlan->currentItem();
        if (!node)
            return;
        const QString object = node->text(1).trimmed();
        if (object.isEmpty())
            return;
        const qsizetype point = object.indexOf(u'.');
        const QString owner = point < 0 ? QString() : object.left(point);
        const QString name = point < 0 ? object : object.mid(point + 1);
        TfrmObject& window = Connection();
        QString sql = QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME");
        sql += owner.isEmpty() ? QStringLiteral(" AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)")
                               : QStringLiteral(" AND OWNER = :OWNER");
        QList<std::pair<QString, QString>> found;
        platform::db::Query& query = window.OpenSQL(sql, { name, owner });
        for (; !query.eof(); query.next())
            found.append({ query.field(0).asString(), query.field(1).asString() });
        query.close();
        for (const auto& [objectOwner, type] : found) {
            const int kind = ObjectTypeCode(type);
            if (kind != 73 && kind != 74)
                window.OpenObject(kind, objectOwner, name, GlobalOption.OpenMode, true, 0);
        }
    } catch (const std::exception&) {
        // A double click that finds nothing to open does nothing.
    }
}

void TfraExplan::ResizePlanHeader()
{
    const int rest
        = hedPlan->width() - hedPlan->sectionSize(1) - hedPlan->sectionSize(2) - hedPlan->sectionSize(3) - 20;
    hedPlan->resizeSection(0, rest >= 50 ? rest : 30);
}

void TfraExplan::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizePlanHeader();
}
