#include "schemaeditors/refresh/frefresh.h"

#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klfindnext.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"
#include "tableeditors/editor/editortexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

namespace frefreshsql {
QString Group(const TfrmObject& connection)
{
    return QStringLiteral("SELECT NEXT_DATE, INTERVAL, ")
        + connection.VerStr(70200, QStringLiteral("ROLLBACK_SEG, PUSH_DEFERRED_RPC,REFRESH_AFTER_ERRORS "),
            QStringLiteral("' ' ROLLBACK_SEG, 0 PUSH_DEFERRED_RPC, 0 REFRESH_AFTER_ERRORS "))
        + QStringLiteral("FROM ALL_REFRESH WHERE ROWNER = :OWNER AND RNAME = :NAME");
}
const QString Children
    = QStringLiteral("SELECT RTRIM(OWNER), NAME FROM ALL_REFRESH_CHILDREN WHERE ROWNER = :OWNER AND RNAME= :NAME");
const QString Snapshots = QStringLiteral("SELECT RTRIM(OWNER), NAME FROM ALL_SNAPSHOTS");
} // namespace frefreshsql

namespace frefreshmsg {
const QString Update = QStringLiteral("更新(&U)");
const QString UpdateHint = QStringLiteral("リフレッシュグループ中のスナップショットを更新します。");
const QString Updated = QStringLiteral("最新の情報に更新しました。");
const QString MethodGroup = QStringLiteral("更新方法");
const QString StartLabel = QStringLiteral("開始日時");
const QString NextLabel = QStringLiteral("次回日時");
const QString Push = QStringLiteral("更新前にマスタ側へ変更を反映させる");
const QString AfterErrors = QStringLiteral("更新時にコンフリクトを無視する");
const QString RbsGroup = QStringLiteral("ロールバックセグメント情報");
const QString RbsLabel = QStringLiteral("領域名");
const QStringList ListHeader { QStringLiteral("所有者"), QStringLiteral("オブジェクト名") };
const QString Children = QStringLiteral("従属マテリアライズドビュー");
const QString Available = QStringLiteral("利用可能マテリアライズドビュー");
const QString InsAll = QStringLiteral("全て追加");
const QString Ins = QStringLiteral("追加");
const QString Del = QStringLiteral("削除");
const QString DelAll = QStringLiteral("全て削除");
const QString FindHint = QStringLiteral("利用可能マテリアライズドビューを検索");
} // namespace frefreshmsg

constexpr int kUpdatePicture = 63;

// The group's schedule and options; none when there is no such group. The members are read by the window.
std::optional<TRefreshGroup> readGroup(TfrmObject& connection, const QString& schema, const QString& name)
{
    platform::db::Query& query = connection.OpenSQL(frefreshsql::Group(connection), { schema, name });
    if (query.eof()) {
        query.close();
        return std::nullopt;
    }
    TRefreshGroup group;
    const platform::db::Field& next = query.field(0);
    group.StartDate = next.isNull() ? QString()
                                    : RefreshStartDateText(next.value().toDateTime(), GlobalOption.DateFormat,
                                        GlobalOption.TimeClient, GlobalOption.TimeOracle);
    group.Interval = query.field(1).asString();
    group.RollbackSegment = query.field(2).asString().trimmed();
    group.PushDeferredRpc = query.field(3).asString() == QLatin1String("Y");
    group.RefreshAfterErrors = query.field(4).asString() == QLatin1String("Y");
    query.close();
    return group;
}

QList<QStringList> readPairs(TfrmObject& connection, const QString& sql, const QStringList& params)
{
    QList<QStringList> rows;
    platform::db::Query& query = connection.OpenSQL(sql, params);
    for (; !query.eof(); query.next())
        rows.append({ query.field(0).asString(), query.field(1).asString() });
    query.close();
    return rows;
}

QStringList membersOf(TfrmObject& connection, const QString& schema, const QString& name)
{
    QStringList members;
    for (const QStringList& row : readPairs(connection, frefreshsql::Children, { schema, name }))
        members.append(row[0] + u'.' + row[1]);
    return members;
}

QTreeWidget* memberList(QWidget* parent, const char* name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels(frefreshmsg::ListHeader);
    list->setColumnWidth(0, 120);
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    return list;
}

// Moves the selected rows (or all) of one list into the other.
void moveRows(QTreeWidget& from, QTreeWidget& to, bool all)
{
    for (int i = from.topLevelItemCount() - 1; i >= 0; --i) {
        if (all || from.topLevelItem(i)->isSelected())
            to.addTopLevelItem(from.takeTopLevelItem(i));
    }
    to.sortItems(to.sortColumn(), to.header()->sortIndicatorOrder());
}

} // namespace

const TEditorKind& TfrmRefresh::Kind()
{
    static const TEditorKind kind { QStringLiteral("REFRESH GROUP"), 63, QStringLiteral("REFRESH"), true };
    return kind;
}

QWidget* TfrmRefresh::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmRefresh>(AOwner, args);
}

QStringList TfrmRefresh::GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName)
{
    std::optional<TRefreshGroup> group = readGroup(AOwner, Schema, ObjectName);
    if (!group)
        return {};
    group->Name = SchemaPrefix(Schema, Schema, smText, GlobalScriptOption.Owner, AOwner.LoginUserName())
        + QuoteIdentifier(ObjectName);
    group->Members = membersOf(AOwner, Schema, ObjectName);
    QStringList lines = RefreshMakeScript(*group);
    RemoveEmptyLines(lines);
    return lines;
}

TfrmRefresh::TfrmRefresh(QWidget* AOwner, const TOpenArgs& args)
    : TObjectEditor(AOwner, Kind(), args)
{
    setObjectName(QStringLiteral("frmRefresh"));
    setupUi();
}

void TfrmRefresh::setupUi()
{
    auto* layout = new QVBoxLayout(tabDefine);
    auto* top = new QHBoxLayout;
    auto* method = new QGroupBox(frefreshmsg::MethodGroup, tabDefine);
    auto* methodGrid = new QGridLayout(method);
    txtStartDate = new TklStrEdit(method);
    txtStartDate->setObjectName(QStringLiteral("txtStartDate"));
    txtNextDate = new TklStrEdit(method);
    txtNextDate->setObjectName(QStringLiteral("txtNextDate"));
    methodGrid->addWidget(new QLabel(frefreshmsg::StartLabel, method), 0, 0);
    methodGrid->addWidget(txtStartDate, 0, 1);
    methodGrid->addWidget(new QLabel(frefreshmsg::NextLabel, method), 1, 0);
    methodGrid->addWidget(txtNextDate, 1, 1);
    chk1 = new TklCheckBox(frefreshmsg::Push, method);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk2 = new TklCheckBox(frefreshmsg::AfterErrors, method);
    chk2->setObjectName(QStringLiteral("chk2"));
    methodGrid->addWidget(chk1, 2, 1);
    methodGrid->addWidget(chk2, 3, 1);
    top->addWidget(method, 2);
    auto* rbs = new QGroupBox(frefreshmsg::RbsGroup, tabDefine);
    auto* rbsLayout = new QHBoxLayout(rbs);
    rbsLayout->addWidget(new QLabel(frefreshmsg::RbsLabel, rbs));
    cmbRBS = new TklComboBox(rbs);
    cmbRBS->setObjectName(QStringLiteral("cmbRBS"));
    cmbRBS->setEditable(true);
    cmbRBS->SetCharCase(ecUpperCase);
    cmbRBS->OnDropDown = [this] {
        QStringList segments;
        Connection().GetRBS(segments);
        SetComboItems(*cmbRBS, segments);
    };
    rbsLayout->addWidget(cmbRBS, 1);
    top->addWidget(rbs, 1, Qt::AlignTop);
    layout->addLayout(top);

    auto* lists = new QHBoxLayout;
    auto* childSide = new QVBoxLayout;
    childSide->addWidget(new QLabel(frefreshmsg::Children, tabDefine));
    lstChild = memberList(tabDefine, "lstChild");
    childSide->addWidget(lstChild);
    lists->addLayout(childSide, 1);
    auto* buttons = new QToolBar(tabDefine);
    buttons->setOrientation(Qt::Vertical);
    const auto button = [buttons](int picture, const QString& hint) {
        QAction* action = buttons->addAction(MainWindowPicture(picture), QString());
        action->setToolTip(hint);
        action->setStatusTip(hint);
        return action;
    };
    btnInsAll = button(31, frefreshmsg::InsAll);
    btnIns = button(32, frefreshmsg::Ins);
    btnDel = button(33, frefreshmsg::Del);
    btnDelAll = button(34, frefreshmsg::DelAll);
    lists->addWidget(buttons, 0, Qt::AlignVCenter);
    auto* snapSide = new QVBoxLayout;
    auto* snapTitle = new QHBoxLayout;
    snapTitle->addWidget(new QLabel(frefreshmsg::Available, tabDefine));
    txtFind = new TklStrEdit(tabDefine);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    snapTitle->addWidget(txtFind, 1);
    auto* findBar = new QToolBar(tabDefine);
    btnFind = findBar->addAction(MainWindowPicture(23), QString());
    btnFind->setToolTip(frefreshmsg::FindHint);
    btnFind->setStatusTip(frefreshmsg::FindHint);
    snapTitle->addWidget(findBar);
    snapSide->addLayout(snapTitle);
    lstSnap = memberList(tabDefine, "lstSnap");
    snapSide->addWidget(lstSnap);
    lists->addLayout(snapSide, 1);
    layout->addLayout(lists, 1);

    WatchChanges({ txtStartDate, txtNextDate, chk1, chk2, cmbRBS });
    connect(btnIns, &QAction::triggered, this, &TfrmRefresh::btnInsClick);
    connect(btnDel, &QAction::triggered, this, &TfrmRefresh::btnDelClick);
    connect(btnInsAll, &QAction::triggered, this, &TfrmRefresh::btnInsAllClick);
    connect(btnDelAll, &QAction::triggered, this, &TfrmRefresh::btnDelAllClick);
    connect(lstSnap, &QTreeWidget::itemDoubleClicked, this, &TfrmRefresh::btnInsClick);
    connect(lstChild, &QTreeWidget::itemDoubleClicked, this, &TfrmRefresh::btnDelClick);
    auto* insKey = new QShortcut(QKeySequence(Qt::Key_Return), lstSnap, nullptr, nullptr, Qt::WidgetShortcut);
    connect(insKey, &QShortcut::activated, this, &TfrmRefresh::btnInsClick);
    auto* delKey = new QShortcut(QKeySequence(Qt::Key_Delete), lstChild, nullptr, nullptr, Qt::WidgetShortcut);
    connect(delKey, &QShortcut::activated, this, &TfrmRefresh::btnDelClick);
    connect(btnFind, &QAction::triggered, this, [this] { FindNextInListView(*txtFind, *lstSnap); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { FindNextInListView(*txtFind, *lstSnap); });

    actUpdate = new QAction(MainWindowPicture(kUpdatePicture), frefreshmsg::Update, this);
    actUpdate->setToolTip(frefreshmsg::UpdateHint);
    actUpdate->setStatusTip(frefreshmsg::UpdateHint);
    AddCommand(actUpdate);
    connect(actUpdate, &QAction::triggered, this, [this] { RunAction([this] { actUpdateExecute(); }); });
}

void TfrmRefresh::NewObjectDefaults()
{
    chk1->setChecked(true);
}

void TfrmRefresh::LoadPageFrames()
{
    lstChild->clear();
    lstSnap->clear();
    for (const QStringList& row : readPairs(Connection(), frefreshsql::Snapshots, {}))
        lstSnap->addTopLevelItem(new QTreeWidgetItem(row));
    if (IsNew())
        return;
    for (const QString& member : membersOf(Connection(), SchemaText(), NameText())) {
        lstChild->addTopLevelItem(new QTreeWidgetItem(member.split(u'.')));
        for (int i = 0; i < lstSnap->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lstSnap->topLevelItem(i);
            if (item->text(0) + u'.' + item->text(1) == member) {
                delete lstSnap->takeTopLevelItem(i);
                break;
            }
        }
    }
}

bool TfrmRefresh::ReadDefinition()
{
    const std::optional<TRefreshGroup> group = readGroup(Connection(), SchemaText(), NameText());
    if (!group)
        return false;
    txtStartDate->setText(group->StartDate);
    txtNextDate->setText(group->Interval);
    cmbRBS->setCurrentText(group->RollbackSegment);
    chk1->setChecked(group->PushDeferredRpc);
    chk2->setChecked(group->RefreshAfterErrors);
    return true;
}

TRefreshGroup TfrmRefresh::Group(TSourceMode mode) const
{
    TRefreshGroup group;
    group.Name = SchemaPrefix(SchemaText(), SchemaText(), mode, GlobalScriptOption.Owner, Connection().LoginUserName())
        + QuoteIdentifier(NameText());
    for (int i = 0; i < lstChild->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstChild->topLevelItem(i);
        group.Members.append(item->text(0) + u'.' + item->text(1));
    }
    group.StartDate = txtStartDate->text();
    group.Interval = txtNextDate->text();
    group.RollbackSegment = cmbRBS->currentText();
    group.PushDeferredRpc = chk1->isChecked();
    group.RefreshAfterErrors = chk2->isChecked();
    return group;
}

QStringList TfrmRefresh::BuildCreateScript() const
{
    return RefreshMakeScript(Group(smShow));
}

QStringList TfrmRefresh::BuildDropScript() const
{
    return RefreshDestroyScript(SchemaText(), NameText());
}

QStringList TfrmRefresh::DefinitionScript() const
{
    return TObjectEditor::DefinitionScript() + SourceSuffix();
}

QStringList TfrmRefresh::SourcePrefix() const
{
    return IsNew() ? QStringList() : BuildDropScript();
}

QStringList TfrmRefresh::SourceSuffix() const
{
    return { QStringLiteral("COMMIT"), kSlash };
}

QString TfrmRefresh::DeleteStatement() const
{
    return RefreshDeleteStatement(SchemaText(), NameText());
}

void TfrmRefresh::UpdateActions()
{
    TObjectEditor::UpdateActions();
    actUpdate->setEnabled(!Modified() && !IsNew());
}

void TfrmRefresh::actUpdateExecute()
{
    UpdateActions();
    if (!actUpdate->isEnabled())
        return;
    {
        const TSqlWaitCursor cursor;
        Connection().ExecuteSQL(RefreshGroupCall(SchemaText(), NameText()));
    }
    ShowMessageBox(frefreshmsg::Updated, MB_OK | MB_ICONINFORMATION);
}

void TfrmRefresh::btnInsClick()
{
    moveRows(*lstSnap, *lstChild, false);
    OnChange();
}

void TfrmRefresh::btnDelClick()
{
    moveRows(*lstChild, *lstSnap, false);
    OnChange();
}

void TfrmRefresh::btnInsAllClick()
{
    moveRows(*lstSnap, *lstChild, true);
}

void TfrmRefresh::btnDelAllClick()
{
    moveRows(*lstChild, *lstSnap, true);
}
