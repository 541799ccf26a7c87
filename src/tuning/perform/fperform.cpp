/*
 * Shows a database's system, SGA, PGA and I/O statistics on four tabs, each a list with the
 * current value followed by columns of saved snapshots. Reload() drives the display: it clears the
 * active list, adds a column per snapshot file, fills the rows through qryStat, then matches the
 * saved values to the rows by key and can turn them into differences. Saving takes its data from
 * the list itself, so SaveExecute() first reloads without filters or differences, and AutoSave()
 * repeats that for each visible tab. Filling, saving and loading all rely on the column layout
 * given by ValueColumn() and RowKey().
 */
#include "tuning/perform/fperform.h"

#include "connections/fobject.h"
#include "controls/fxlssql.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/dberror.h"
#include "platform/excel/newworkbook.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "tuning/perform/fstatlist.h"
#include "tuning/perform/performsql.h"
#include "tuning/perform/performtexts.h"
#include "tuning/perform/statsnapshots.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace fperformmsg {
const QString Title = QStringLiteral("パフォーマンス情報");
const QString SysStat = QStringLiteral("システム統計");
const QString SGAStat = QStringLiteral("SGA統計");
const QString PGAStat = QStringLiteral("PGA統計");
const QString SegStat = QStringLiteral("I/O統計");
const QString Find = QStringLiteral("検索");
const QString Conditions = QStringLiteral(" 抽出条件 ");
const QString Schema = QStringLiteral("スキーマ");
const QString ObjectName = QStringLiteral("オブジェクト名");
const QString TableSpace = QStringLiteral("表領域");
const QString Grouping = QStringLiteral(" 集計単位 ");
const QString GroupingItems[]
    = { QStringLiteral("内容別に集計"), QStringLiteral("表領域別に集計"), QStringLiteral("オブジェクト別に表示") };
const QString ShowColumns = QStringLiteral(" 表示内容 ");
const QString LogCount = QStringLiteral("履歴数");
const QString Inc = QStringLiteral("増分値表示");
const QString Log = QStringLiteral("履歴(&L)");
const QString LogHint
    = QStringLiteral("現在のシステム状態をファイルに保存します。|現在のシステム状態をファイルに保存します。");
const QString Save = QStringLiteral("システム状態の保存(&S)");
const QString SaveHint = QStringLiteral("現在のシステム状態を保存します。|現在のシステム状態を保存します。");
const QString Delete = QStringLiteral("履歴の削除(&D)");
const QString DeleteHint = QStringLiteral("履歴の削除|保存したシステム状態の履歴を削除します。");
const QString Output = QStringLiteral("出力(&O)");
const QString OutputHint
    = QStringLiteral("現在のシステム状態を外部に出力します。|現在のシステム状態を外部に出力します。");
const QString Excel = QStringLiteral("Excel出力(&E)");
const QString ExcelHint = QStringLiteral("EXCEL出力|現在のシステム状態をEXCELファイルに出力します。");
const QString NoStatistics = QStringLiteral("統計情報を収集して下さい。");
const QString AskSave
    = QStringLiteral("現在のパフォーマンス情報を保存しますか？\n( 抽出条件を無視し、全データを退避します )");
const QString Saved = QStringLiteral("保存が完了しました。");
const QString Written = QStringLiteral("ファイルに出力しました。");
const QString AutoSaveDays = QStringLiteral("前回の自動保存から%1日以上が経過しています。\r\n"
                                            "現在のパフォーマンス情報を保存しますか？");
const QString AutoSaveOn = QStringLiteral("パフォーマンス情報の自動保存設定が有効になっています。\r\n"
                                          "現在のパフォーマンス情報を保存しますか？");
const QString AutoSaved = QStringLiteral("保存しました。");
} // namespace fperformmsg

// These texts are data as well as captions: CheckedStatistics() hands the ticked ones to
// performsql::SegStat().
const QStringList kPerformSegStatistics = { QStringLiteral("logical reads"), QStringLiteral("buffer busy waits"),
    QStringLiteral("db block changes"), QStringLiteral("physical reads"), QStringLiteral("physical writes"),
    QStringLiteral("physical reads direct"), QStringLiteral("physical writes direct"),
    QStringLiteral("global cache cr blocks served"), QStringLiteral("global cache current blocks served"),
    QStringLiteral("ITL waits"), QStringLiteral("row lock waits") };
// PageKind() indexes this with TStatPage, so the order must follow the enum. The I/O page has no
// entry here because its kind depends on the grouping.
const QString kPerformPageKinds[] = { QStringLiteral("SYSSTAT"), QStringLiteral("SGASTAT"), QStringLiteral("PGASTAT") };
// Indexed by the id of the checked grouping button, 0 to 2. Each grouping has a kind of its own,
// since its rows have different keys and could not be matched with another grouping's snapshots.
const QString kPerformSegKinds[] = { QStringLiteral("SEGSTAL"), QStringLiteral("SEGSTSP"), QStringLiteral("SEGSTOB") };
// Indexed by TStatPage like the page kinds, but with an entry for the I/O page too.
const QString kPerformExcelNames[]
    = { QStringLiteral("DBSTAT"), QStringLiteral("SGASTAT"), QStringLiteral("PGASTAT"), QStringLiteral("IOSTAT") };

constexpr int kPerformWindowPicture = 107;
constexpr int kPerformLogPicture = 18;
constexpr int kPerformDeletePicture = 41;
constexpr int kPerformOutputPicture = 36;
constexpr int kPerformExcelPicture = 44;
constexpr int kPerformFindPicture = 23;
constexpr int kPerformMarkPicture = 118;
constexpr int kPerformHintTime = 10000;
constexpr int kPerformDefaultLogCount = 10;
constexpr int kPerformMinDBVerForPGA = 89999;
// Header cells keep the snapshot's file name under this role, because their visible text is later
// replaced by a date.
constexpr int kPerformFileNameRole = Qt::UserRole + 1;

} // namespace

const TToolWindowKind& TfrmPerform::Kind()
{
    static const TToolWindowKind kind { fperformmsg::Title, QStringLiteral("PERFORM"), kPerformWindowPicture };
    return kind;
}

TfrmPerform::TfrmPerform(QWidget* AOwner)
    : TfrmToolWindow(AOwner, Kind())
{
    setObjectName(QStringLiteral("frmPerform"));
    // The two lists run in parallel: ShowHint() takes the position of a name in ItemList and reads
    // its description at the same position in DescList.
    performtexts::GetItemDescTable(ItemList, DescList);
    setupUi();
}

void TfrmPerform::setupUi()
{
    setupCommands();
    setupNameBar();
    setupPages();
    // The query has no connection yet; ConnectionChanged() gives it one, which has to happen
    // before the first Reload().
    qryStat = new TklQuery(this);
    qryStat->setObjectName(QStringLiteral("qryStat"));
    resize(820, 520);
}

void TfrmPerform::setupCommands()
{
    // The handler is empty because this action only carries a menu; the work is done by the
    // actions in popLog. The same holds for actOutput and popOutput.
    actLog = NewCommand("actLog", fperformmsg::Log, fperformmsg::LogHint, kPerformLogPicture, [] {});
    actSave = NewCommand(
        "actSave", fperformmsg::Save, fperformmsg::SaveHint, kPerformLogPicture, [this] { SaveExecute(false); });
    actDelete = NewCommand("actDelete", fperformmsg::Delete, fperformmsg::DeleteHint, kPerformDeletePicture,
        [this] { actDeleteExecute(); });
    actOutput = NewCommand("actOutput", fperformmsg::Output, fperformmsg::OutputHint, kPerformOutputPicture, [] {});
    actExcel = NewCommand(
        "actExcel", fperformmsg::Excel, fperformmsg::ExcelHint, kPerformExcelPicture, [this] { actExcelExecute(); });
    popLog = new QMenu(this);
    popLog->setObjectName(QStringLiteral("popLog"));
    popLog->addActions({ actSave, actDelete });
    popOutput = new QMenu(this);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    popOutput->addAction(actExcel);
    actLog->setMenu(popLog);
    actOutput->setMenu(popOutput);
    tolCmd->addActions({ actRefresh, actLog, actOutput, actExit });
    // The tool bar makes its buttons when the actions are added, so widgetForAction() finds them
    // only after addActions(). InstantPopup opens the menu on a plain click, which would otherwise
    // run the empty handler.
    for (QAction* dropDown : { actLog, actOutput }) {
        if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(dropDown)))
            button->setPopupMode(QToolButton::InstantPopup);
    }
    tolCmd->addSeparator();
}

void TfrmPerform::setupNameBar()
{
    auto* label = new QLabel(fperformmsg::LogCount, pnlName);
    txtLogCount = new TklNumEdit(pnlName);
    txtLogCount->setObjectName(QStringLiteral("txtLogCount"));
    txtLogCount->setFixedWidth(40);
    txtLogCount->SetValueInt(kPerformDefaultLogCount);
    chkInc = new QCheckBox(fperformmsg::Inc, pnlName);
    chkInc->setObjectName(QStringLiteral("chkInc"));
    NameLayout()->addWidget(label);
    NameLayout()->addWidget(txtLogCount);
    NameLayout()->addWidget(chkInc);
}

// Builds the list of one page and gives the page its QVBoxLayout. Later code casts the page's
// layout back to QVBoxLayout to insert panels above the list, so another layout type here would
// break those casts. The captions set the number of fixed columns; history columns are added
// behind them on each reload.
TklListView* TfrmPerform::NewList(QWidget* page, const QStringList& captions, const QList<int>& widths, int valueColumn)
{
    auto* list = new TklListView(page);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setToolTipDuration(kPerformHintTime);
    list->setIconSize(QSize(16, 16));
    list->setHeaderLabels(captions);
    for (int c = 0; c < widths.size(); ++c)
        list->setColumnWidth(c, widths[c]);
    list->headerItem()->setTextAlignment(valueColumn, Qt::AlignRight | Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    return list;
}

void TfrmPerform::setupPages()
{
    pagStat = new QTabWidget(this);
    pagStat->setObjectName(QStringLiteral("pagStat"));
    tabSysStat = new QWidget(pagStat);
    tabSGASTAT = new QWidget(pagStat);
    tabPGAStat = new QWidget(pagStat);
    tabSegStat = new QWidget(pagStat);
    pagStat->addTab(tabSysStat, fperformmsg::SysStat);
    pagStat->addTab(tabSGASTAT, fperformmsg::SGAStat);
    pagStat->addTab(tabPGAStat, fperformmsg::PGAStat);
    pagStat->addTab(tabSegStat, fperformmsg::SegStat);

    pnlFind = new QWidget(tabSysStat);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* find = new QHBoxLayout(pnlFind);
    find->setContentsMargins(2, 2, 2, 2);
    txtFind = new TklStrEdit(pnlFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->SetCharCase(ecUpperCase);
    btnFind = new QToolButton(pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setIcon(MainWindowPicture(kPerformFindPicture));
    btnFind->setToolTip(fperformmsg::Find);
    find->addWidget(txtFind);
    find->addWidget(btnFind);
    find->addStretch(1);

    lstSysStat = NewList(tabSysStat,
        { QStringLiteral("No."), QStringLiteral("CLASS"), QStringLiteral("項目名"), QStringLiteral("現在値") },
        { 60, 100, 280, 120 }, ValueColumn(spSysStat));
    lstSGAStat = NewList(tabSGASTAT, { QStringLiteral("プール"), QStringLiteral("項目名"), QStringLiteral("現在値") },
        { 120, 280, 120 }, ValueColumn(spSGAStat));
    lstPGAStat = NewList(tabPGAStat, { QString(), QStringLiteral("項目名"), QStringLiteral("現在値") },
        { 20, 280, 120 }, ValueColumn(spPGAStat));
    lstSegStat = NewList(tabSegStat,
        { QStringLiteral("オブジェクト名"), QStringLiteral("タイプ"), QStringLiteral("表領域"), QStringLiteral("内容"),
            QStringLiteral("現在値") },
        { 200, 100, 120, 260, 120 }, ValueColumn(spSegStat));
    lstSysStat->setObjectName(QStringLiteral("lstSysStat"));
    lstSGAStat->setObjectName(QStringLiteral("lstSGAStat"));
    lstPGAStat->setObjectName(QStringLiteral("lstPGAStat"));
    lstSegStat->setObjectName(QStringLiteral("lstSegStat"));
    // The search bar starts on the system page, above its list. There is only one such bar, and
    // Reload() moves it to whichever page needs it.
    static_cast<QVBoxLayout*>(tabSysStat->layout())->insertWidget(0, pnlFind);
    setupSegmentConditions(*tabSegStat->layout());
    layout()->addWidget(pagStat);

    for (const TStatPage page : { spSysStat, spSGAStat, spPGAStat, spSegStat }) {
        connect(PageList(page), &QTreeWidget::itemClicked, this,
            [this, page](QTreeWidgetItem* row) { RowClicked(page, *row); });
    }
    // Connected only after the tabs are added, because the first addTab() already emits
    // currentChanged, at a moment when neither the lists nor qryStat have been created.
    connect(pagStat, &QTabWidget::currentChanged, this, [this] { RunCommand([this] { Reload(pagStat); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { RunCommand([this] { Reload(btnFind); }); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { RunCommand([this] { Reload(txtFind); }); });
}

void TfrmPerform::setupSegmentConditions(QLayout& layout)
{
    pnlSegStat = new QWidget(tabSegStat);
    pnlSegStat->setObjectName(QStringLiteral("pnlSegStat"));
    auto* bar = new QHBoxLayout(pnlSegStat);
    bar->setContentsMargins(2, 2, 2, 2);

    auto* conditions = new QGroupBox(fperformmsg::Conditions, pnlSegStat);
    auto* grid = new QVBoxLayout(conditions);
    // The captions share a minimum width so that the three boxes line up, and the combos are
    // editable so that a value can be typed without opening the list.
    const auto addCombo = [&](const char* name, const QString& caption) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(caption, conditions);
        label->setMinimumWidth(80);
        auto* combo = new TklComboBox(conditions);
        combo->setObjectName(QLatin1String(name));
        combo->setEditable(true);
        combo->SetCharCase(ecUpperCase);
        combo->setMinimumWidth(160);
        row->addWidget(label);
        row->addWidget(combo, 1);
        grid->addLayout(row);
        return combo;
    };
    cmbSchema = addCombo("cmbSchema", fperformmsg::Schema);
    cmbObjectName = addCombo("cmbObjectName", fperformmsg::ObjectName);
    cmbTableSpace = addCombo("cmbTableSpace", fperformmsg::TableSpace);
    // Refills a combo with sorted items. clear() would also wipe what the user has typed, so the
    // text is taken first and put back afterwards.
    const auto fill = [](TklComboBox& combo, QStringList items) {
        items.sort();
        const QString text = combo.currentText();
        combo.clear();
        combo.addItems(items);
        combo.setEditText(text);
    };
    // The items are fetched each time a list drops down, not once at setup, so they come from the
    // connection in use at that moment.
    cmbSchema->OnDropDown = [this, fill] {
        QStringList users;
        Connection().GetUser(users, false);
        fill(*cmbSchema, users);
    };
    cmbObjectName->OnDropDown = [this, fill] {
        QStringList tables;
        // The schema box narrows this list, and its current text is read at drop-down time. Only
        // objects of type TABLE are asked for.
        Connection().GetObject(tables, cmbSchema->currentText().trimmed(), QStringLiteral("TABLE"));
        fill(*cmbObjectName, tables);
    };
    cmbTableSpace->OnDropDown = [this, fill] {
        QStringList spaces;
        Connection().GetTBS(spaces);
        fill(*cmbTableSpace, spaces);
    };
    bar->addWidget(conditions);

    grpGrouping = new QGroupBox(fperformmsg::Grouping, pnlSegStat);
    grpGrouping->setObjectName(QStringLiteral("rdoGrouping"));
    auto* radios = new QVBoxLayout(grpGrouping);
    rdoGrouping = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(fperformmsg::GroupingItems[i], grpGrouping);
        // The button ids 0, 1 and 2 are what PageKind() and FillSegStat() read through
        // checkedId(), so the order of GroupingItems must match that of kPerformSegKinds.
        rdoGrouping->addButton(radio, i);
        radios->addWidget(radio);
    }
    rdoGrouping->button(0)->setChecked(true);
    bar->addWidget(grpGrouping);

    auto* shown = new QGroupBox(fperformmsg::ShowColumns, pnlSegStat);
    auto* shownLayout = new QVBoxLayout(shown);
    chkShowColumn = new QListWidget(shown);
    chkShowColumn->setObjectName(QStringLiteral("chkShowColumn"));
    for (const QString& name : kPerformSegStatistics) {
        auto* item = new QListWidgetItem(name, chkShowColumn);
        // Without ItemIsSelectable a row can be ticked but not selected. Every statistic starts
        // ticked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    shownLayout->addWidget(chkShowColumn);
    bar->addWidget(shown, 1);
    static_cast<QVBoxLayout&>(layout).insertWidget(0, pnlSegStat);
}

void TfrmPerform::FormCreate()
{
    TfrmToolWindow::FormCreate();
    // The comparison is strict: a DBVer of 89999 hides the PGA and I/O tabs, 90000 shows them. The
    // tabs are hidden rather than removed, so their pages and lists still exist and AutoSave() can
    // test their visibility.
    const bool newer = Connection().DBVer > kPerformMinDBVerForPGA;
    pagStat->setTabVisible(pagStat->indexOf(tabPGAStat), newer);
    pagStat->setTabVisible(pagStat->indexOf(tabSegStat), newer);
}

void TfrmPerform::ConnectionChanged()
{
    qryStat->setConnection(&Connection().MainConnection());
}

void TfrmPerform::ReadSettings(const TklRegistry& reg)
{
    // A stored count of 0 or less is read as 1.
    txtLogCount->SetValueInt(std::max(1, reg.GetInteger(QStringLiteral("LogCount"), kPerformDefaultLogCount)));
    chkInc->setChecked(reg.GetBool(QStringLiteral("Inc"), false));
}

void TfrmPerform::WriteSettings(TklRegistry& reg)
{
    reg.writeInteger(QStringLiteral("LogCount"), txtLogCount->ValueInt());
    reg.writeBool(QStringLiteral("Inc"), chkInc->isChecked());
}

// The system page is also the answer when no tab is current, so callers get a valid page in every
// case.
TfrmPerform::TStatPage TfrmPerform::ActivePage() const
{
    const QWidget* page = pagStat->currentWidget();
    if (page == tabSGASTAT)
        return spSGAStat;
    if (page == tabPGAStat)
        return spPGAStat;
    if (page == tabSegStat)
        return spSegStat;
    return spSysStat;
}

TklListView* TfrmPerform::PageList(TStatPage page) const
{
    switch (page) {
    case spSGAStat:
        return lstSGAStat;
    case spPGAStat:
        return lstPGAStat;
    case spSegStat:
        return lstSegStat;
    case spSysStat:
        break;
    }
    return lstSysStat;
}

// The column of the current value, which is also the number of descriptive columns before it:
// three on the system page (number, class, name), two on the SGA and PGA pages, four on the I/O
// page. History columns begin one further right, so a new descriptive column means a change here,
// in RowKey() and in FillPage() or FillSegStat().
int TfrmPerform::ValueColumn(TStatPage page)
{
    switch (page) {
    case spSysStat:
        return 3;
    case spSegStat:
        return 4;
    case spSGAStat:
    case spPGAStat:
        break;
    }
    return 2;
}

// Joins the cells that identify a row, without a separator: pool "shared pool" and name "free
// memory" give "shared poolfree memory". SaveExecute() stores this key and LoadHistoryValues()
// builds it again to find the saved value, so changing the parts or their format leaves existing
// snapshots unmatched. The class on the system page is left out of the key.
QString TfrmPerform::RowKey(TStatPage page, const QTreeWidgetItem& row)
{
    switch (page) {
    case spSysStat:
    case spSGAStat:
        return row.text(0) + row.text(page == spSysStat ? 2 : 1);
    case spPGAStat:
        return row.text(1);
    case spSegStat:
        break;
    }
    return row.text(0) + row.text(1) + row.text(2) + row.text(3);
}

QString TfrmPerform::DatabaseName() const
{
    return Connection().MainConnection().params().database();
}

QString TfrmPerform::PageKind(TStatPage page) const
{
    // checkedId() is -1 when no button is checked; the clamp turns that into the first grouping
    // instead of reading outside the array.
    if (page == spSegStat)
        return kPerformSegKinds[std::clamp(rdoGrouping->checkedId(), 0, 2)];
    return kPerformPageKinds[page];
}

QString TfrmPerform::FileNameToDate(const QString& S) const
{
    return statsnapshots::FileNameToDate(S, DatabaseName());
}

void TfrmPerform::ShowMark(QTreeWidgetItem& Item, const QString& name)
{
    const bool described = ItemList.contains(name, Qt::CaseInsensitive);
    // A name without a description gets an empty icon. The mark sits in column 0, which is why the
    // PGA page keeps an otherwise empty first column.
    Item.setIcon(0, described ? MainWindowPicture(kPerformMarkPicture) : QIcon());
}

// Looks the name up without regard to case and puts its description on all four lists as their
// tool tip. A name that is not found leaves the hint empty, which removes the tip of the row
// clicked before; Reload() uses this to start fresh.
void TfrmPerform::ShowHint(const QString& name)
{
    QString hint;
    for (qsizetype i = 0; i < ItemList.size() && hint.isEmpty(); ++i) {
        if (ItemList[i].compare(name, Qt::CaseInsensitive) == 0)
            hint = DescList[i];
    }
    for (const TStatPage page : { spSysStat, spSGAStat, spPGAStat, spSegStat })
        PageList(page)->setToolTip(hint);
}

void TfrmPerform::RowClicked(TStatPage page, const QTreeWidgetItem& row)
{
    switch (page) {
    case spSysStat:
        ShowHint(row.text(2));
        break;
    case spSGAStat:
        // Pool and name are joined with a space, the same form FillPage() passes to ShowMark().
        // Both must agree, or a marked row would show no description.
        ShowHint(row.text(0) + u' ' + row.text(1));
        break;
    case spPGAStat:
        ShowHint(row.text(1));
        break;
    case spSegStat:
        ShowHint(row.text(3));
        break;
    }
}

QStringList TfrmPerform::CheckedStatistics() const
{
    QStringList names;
    for (int i = 0; i < chkShowColumn->count(); ++i) {
        if (chkShowColumn->item(i)->checkState() == Qt::Checked)
            names.append(chkShowColumn->item(i)->text());
    }
    return names;
}

// An empty box becomes "%", so a condition left blank still gives the query a value to bind. Other
// text is trimmed and passed as typed.
QString TfrmPerform::Pattern(const TklComboBox& combo)
{
    const QString text = combo.currentText().trimmed();
    return text.isEmpty() ? QStringLiteral("%") : text;
}

void TfrmPerform::Reload(QObject* Sender)
{
    TfrmToolWindow::Reload(Sender);
    const TSqlWaitCursor wait;
    ShowHint(QString());
    const TStatPage page = ActivePage();
    // The search bar is shared by the system, SGA and PGA pages and moves to the top of the
    // current one. setParent() hides a widget, so show() is needed afterwards. The I/O page has
    // its own conditions and leaves the bar where it is.
    if (page != spSegStat && pnlFind->parentWidget() != pagStat->currentWidget()) {
        pnlFind->setParent(pagStat->currentWidget());
        static_cast<QVBoxLayout*>(pagStat->currentWidget()->layout())->insertWidget(0, pnlFind);
        pnlFind->show();
    }
    TklListView* list = PageList(page);
    list->setUpdatesEnabled(false);
    // Painting is switched on again on every way out, including the early return below and an
    // exception.
    const auto restore = qScopeGuard([list] { list->setUpdatesEnabled(true); });
    list->clear();
    // The columns must be set before the rows are read: FillPage() and FillSegStat() pad and align
    // each row up to the list's column count.
    SetHistoryColumns(page);
    // On the I/O page with no statistic ticked, the history and difference steps below are
    // skipped.
    const bool queried = page != spSegStat || !CheckedStatistics().isEmpty();
    try {
        FillPage(page);
    } catch (const platform::db::DatabaseError&) {
        qryStat->close();
        ShowPrivilegeWarning();
    }
    qryStat->close();
    if (!queried)
        return;
    // The saved values have to be in the cells before ApplyDifferences(), which works on the cell
    // texts.
    LoadHistoryValues(page);
    if (chkInc->isChecked())
        ApplyDifferences(page);
}

void TfrmPerform::FillPage(TStatPage page)
{
    const QString find = txtFind->text().toUpper();
    // A row is left out when its name does not contain the search text. Both sides are
    // upper-cased, so "parse" also finds "PARSE"; an empty search leaves nothing out.
    const auto skipped = [&](const QString& name) { return !find.isEmpty() && !name.toUpper().contains(find); };
    const auto addRow = [&](QStringList cells, const QString& markName) {
        TklListView* list = PageList(page);
        // Pads the row with empty cells for the history columns, which LoadHistoryValues() fills
        // later. With 6 columns on the system page, 4 cells are given and 2 added.
        while (cells.size() < list->columnCount())
            cells.append(QString());
        auto* row = new QTreeWidgetItem(list, cells);
        for (int c = ValueColumn(page); c < list->columnCount(); ++c)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        ShowMark(*row, markName);
    };
    switch (page) {
    case spSysStat:
        qryStat->setSql(performsql::SysStat());
        for (qryStat->open(); !qryStat->eof(); qryStat->next()) {
            const QString name = qryStat->field(2).asString();
            if (skipped(name))
                continue;
            // The number is padded to four places, so 7 becomes "   7". This padded text is part
            // of the row's key, so its width also matters for snapshots already saved.
            addRow({ QString::asprintf("%4d", int(qryStat->field(0).asString().toLongLong())),
                       performtexts::StatClassText(int(qryStat->field(1).asString().toLongLong())), name,
                       qryStat->field(3).asString() },
                name);
        }
        break;
    case spSGAStat:
        qryStat->setSql(performsql::SgaStat());
        for (qryStat->open(); !qryStat->eof(); qryStat->next()) {
            const QString pool = qryStat->field(0).asString();
            const QString name = qryStat->field(1).asString();
            // The search looks at the name alone, while the description is looked up by pool and
            // name together.
            if (!skipped(name))
                addRow({ pool, name, qryStat->field(2).asString() }, pool + u' ' + name);
        }
        break;
    case spPGAStat:
        qryStat->setSql(performsql::PgaStat());
        for (qryStat->open(); !qryStat->eof(); qryStat->next()) {
            const QString name = qryStat->field(0).asString();
            // The first cell stays empty to hold the mark, so the name is in column 1 and the
            // value in column 2.
            if (!skipped(name))
                addRow({ QString(), name, qryStat->field(1).asString() }, name);
        }
        break;
    case spSegStat:
        FillSegStat();
        break;
    }
}

void TfrmPerform::FillSegStat()
{
    // checkedId() can be -1 with no button checked; that counts as grouping 0, in line with
    // PageKind().
    const QString sql = performsql::SegStat(std::max(0, rdoGrouping->checkedId()), CheckedStatistics());
    // Without a statement nothing is opened, and the message about missing statistics is not shown
    // either.
    if (sql.isEmpty())
        return;
    // Switched on before the text is set, because OWNER, NAME and TBS are looked up by name right
    // after.
    qryStat->setParamCreation(true);
    qryStat->setSql(sql);
    qryStat->paramByName(QStringLiteral("OWNER")).setAsString(Pattern(*cmbSchema));
    qryStat->paramByName(QStringLiteral("NAME")).setAsString(Pattern(*cmbObjectName));
    qryStat->paramByName(QStringLiteral("TBS")).setAsString(Pattern(*cmbTableSpace));
    for (qryStat->open(); !qryStat->eof(); qryStat->next()) {
        QStringList cells;
        // The query's five fields fill the list's columns in order: object, type, tablespace,
        // statistic, value. The statistic in cells[3] is the name used for the mark.
        for (int c = 0; c < 5; ++c)
            cells.append(qryStat->field(c).asString());
        while (cells.size() < lstSegStat->columnCount())
            cells.append(QString());
        auto* row = new QTreeWidgetItem(lstSegStat, cells);
        for (int c = ValueColumn(spSegStat); c < lstSegStat->columnCount(); ++c)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        ShowMark(*row, cells[3]);
    }
    // Reload() cleared the list beforehand, so a count of 0 means that this query returned no
    // rows.
    if (lstSegStat->topLevelItemCount() == 0)
        ShowMessageBox(fperformmsg::NoStatistics, MB_OK | MB_ICONWARNING);
}

// Gives the list one column per snapshot file behind the value column, up to the number in
// txtLogCount. Only the headers are prepared here; LoadHistoryValues() reads the files once the
// rows exist.
void TfrmPerform::SetHistoryColumns(TStatPage page)
{
    TklListView* list = PageList(page);
    const int first = ValueColumn(page) + 1;
    const QStringList files
        = statsnapshots::Newest(statsnapshots::Files(PageKind(page), DatabaseName()), txtLogCount->ValueInt());
    const int needed = first + int(files.size());
    // Setting the count also takes away surplus columns left from a reload that had more
    // snapshots.
    list->setColumnCount(needed);
    QTreeWidgetItem* header = list->headerItem();
    for (int n = 0; n < files.size(); ++n) {
        const int column = first + n;
        // The files are laid out in reverse. With the value in column 3 and files A, B, C, the
        // column count becomes 7 and columns 4, 5 and 6 get C, B and A.
        const QString& file = files[files.size() - 1 - n];
        header->setText(column, file);
        header->setData(column, kPerformFileNameRole, file);
        header->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        list->setColumnWidth(column, list->columnWidth(ValueColumn(page)));
    }
}

void TfrmPerform::LoadHistoryValues(TStatPage page)
{
    TklListView* list = PageList(page);
    QStringList keys;
    // The keys are collected in row order, and the value at index r goes back to row r below, so
    // the rows must not be sorted or removed in between.
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        keys.append(RowKey(page, *list->topLevelItem(r)));
    QTreeWidgetItem* header = list->headerItem();
    for (int column = ValueColumn(page) + 1; column < list->columnCount(); ++column) {
        // The file name comes from the role, not from the header text, which is replaced by the
        // snapshot's date at the end of each pass.
        const QString file = header->data(column, kPerformFileNameRole).toString();
        const QStringList values = statsnapshots::MatchByKey(keys, statsnapshots::Read(file));
        for (int r = 0; r < values.size(); ++r)
            list->topLevelItem(r)->setText(column, values[r]);
        header->setText(column, FileNameToDate(file));
    }
}

// Hands each row's values, the current one first and then the snapshots from left to right, to
// statsnapshots::ApplyDifferences() and writes the result back to the same cells. With the value
// in column 3 and 6 columns, cells 3 to 5 become entries 0 to 2, so the list must keep its length.
void TfrmPerform::ApplyDifferences(TStatPage page)
{
    TklListView* list = PageList(page);
    const int first = ValueColumn(page);
    // Only the current value is there, so there is nothing to compare it with.
    if (list->columnCount() <= first + 1)
        return;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QTreeWidgetItem* row = list->topLevelItem(r);
        QStringList values;
        for (int c = first; c < list->columnCount(); ++c)
            values.append(row->text(c));
        statsnapshots::ApplyDifferences(values);
        for (int c = first; c < list->columnCount(); ++c)
            row->setText(c, values[c - first]);
    }
}

// Saves the active page as a snapshot. The lines are read from the list rather than from the
// database, so the list is first brought into a state fit for saving and reloaded. With AutoSave
// set, the question and the closing message are left out.
void TfrmPerform::SaveExecute(bool AutoSave)
{
    if (!AutoSave && ShowMessageBox(fperformmsg::AskSave, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const bool inc = chkInc->isChecked();
    // With differences on, the value column could hold an increase instead of the current value,
    // and that would end up in the snapshot.
    chkInc->setChecked(false);
    // A search text or condition would keep rows out of the list and so out of the file.
    txtFind->clear();
    cmbSchema->setEditText(QString());
    cmbTableSpace->setEditText(QString());
    cmbObjectName->setEditText(QString());
    Reload(this);
    const TStatPage page = ActivePage();
    TklListView* list = PageList(page);
    QList<statsnapshots::TSnapshotLine> lines;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem& row = *list->topLevelItem(r);
        // Only the key and the current value are stored; class texts and history columns are not.
        lines.append({ RowKey(page, row), row.text(ValueColumn(page)) });
    }
    // Puts the difference setting back and reads the page again. After a successful save this also
    // brings in the new snapshot as a history column. The search and condition boxes are not
    // refilled.
    const auto restore = [&] {
        chkInc->setChecked(inc);
        Reload(this);
    };
    try {
        statsnapshots::Save(PageKind(page), DatabaseName(), lines, QDateTime::currentDateTime());
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (!AutoSave)
        ShowMessageBox(fperformmsg::Saved, MB_OK | MB_ICONINFORMATION);
    // A save by hand sets this as well, so it also pushes back the next automatic save.
    PerformLastAutoSave = QDateTime::currentDateTime();
}

void TfrmPerform::actDeleteExecute()
{
    // Only the snapshots of the active page's kind are offered; on the I/O page that means those
    // of the chosen grouping.
    const QStringList files = statsnapshots::Files(PageKind(ActivePage()), DatabaseName());
    QStringList dates;
    for (const QString& file : files)
        dates.append(FileNameToDate(file));
    QList<bool> marked;
    if (!TfrmStatList::ShowWindow(MainWindowWidget(), dates, marked))
        return;
    // files, dates and marked share their positions: the tick at index i belongs to files[i]. The
    // second bound guards against an answer shorter than the file list.
    for (int i = 0; i < files.size() && i < marked.size(); ++i) {
        // The listed names carry no path, so the folder is put in front.
        if (marked[i])
            QFile::remove(statsnapshots::Folder() + files[i]);
    }
    Reload(actDelete);
}

void TfrmPerform::actExcelExecute()
{
    const TStatPage page = ActivePage();
    const QString file = AskExcelFileName(kPerformExcelNames[page]);
    // An empty name means there is nothing to write to; ExcelDir stays unchanged.
    if (file.isEmpty())
        return;
    {
        // The block ends the wait cursor and destroys the workbook object before the message is
        // shown.
        const TSqlWaitCursor wait;
        TklListView* list = PageList(page);
        // The PGA page's first column holds only the marks.
        const int skipped = page == spPGAStat ? 1 : 0;
        // Line breaks inside a cell become a space, so that each cell stays on one line.
        const auto clean = [](QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")); };
        platform::excel::NewWorkbook book(file, QStringLiteral("Sheet1"), true);
        // Sheet columns start at 0 whatever was skipped: on the PGA page list column 1 goes to
        // sheet column 0. The headers take sheet row 0, so list row r is written to row r + 1.
        // Values are written as text too, just as the list shows them.
        for (int c = skipped; c < list->columnCount(); ++c)
            book.write(0, c - skipped, platform::excel::CellValue::ofText(clean(list->headerItem()->text(c))));
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QTreeWidgetItem& row = *list->topLevelItem(r);
            for (int c = skipped; c < list->columnCount(); ++c)
                book.write(r + 1, c - skipped, platform::excel::CellValue::ofText(clean(row.text(c))));
        }
        book.save();
    }
    // Reached only if the save threw nothing, so a failed export does not change the remembered
    // folder.
    GlobalOption.ExcelDir = QFileInfo(file).absolutePath() + u'/';
    ShowWrittenWorkbook(fperformmsg::Written, file);
}

// Saves all visible pages for a connection when the settings ask for it and the last save is long
// enough ago. It works through a TfrmPerform window, since SaveExecute() takes its data from the
// lists.
void TfrmPerform::AutoSave(TfrmObject& AOwner)
{
    if (GlobalOption.PerformMode != pmSave || !AOwner.DBAMODE)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Day number 0 is treated as no save yet, as is an invalid time.
    const bool everSaved = PerformLastAutoSave.isValid() && PerformLastAutoSave != platform::registry::fromDayNumber(0);
    // With PerformDay 7 and a save on the 1st at 10:00, a call on the 8th at 10:00 still returns;
    // any later moment goes on. With 0 days, any time after the last save is enough.
    if (everSaved && now <= PerformLastAutoSave.addDays(GlobalOption.PerformDay))
        return;
    if (GlobalOption.PerformDialog) {
        // The text naming the number of days fits only if there was an earlier save and the
        // interval is not 0.
        const QString question = everSaved && GlobalOption.PerformDay != 0
            ? fperformmsg::AutoSaveDays.arg(GlobalOption.PerformDay)
            : fperformmsg::AutoSaveOn;
        const int answer = ShowMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
        // This stands outside the try, so the abort reaches the caller, whereas an EAbort raised
        // during the save ends quietly in the handler below. Answering No merely skips the save.
        if (answer == IDCANCEL)
            Abort();
        if (answer != IDYES)
            return;
    }
    try {
        const QString caption = Caption(Kind(), AOwner);
        TfrmPerform* window = nullptr;
        if (MainWindow()) {
            // An open window is recognised by its title, which is compared with the caption built
            // for AOwner. It is reused if found; otherwise a new one is created.
            for (QWidget* child : MainWindow()->MDIChildren()) {
                auto* found = qobject_cast<TfrmPerform*>(child);
                if (found && found->windowTitle() == caption)
                    window = found;
            }
        }
        if (!window)
            window = TklForm::Create<TfrmPerform>(&AOwner);
        const int logCount = window->txtLogCount->ValueInt();
        // The user's history count comes back on every way out, including an exception from a
        // save.
        const auto back = qScopeGuard([&] { window->txtLogCount->SetValueInt(logCount); });
        // A snapshot holds only current values, so the history columns are not needed while
        // saving.
        window->txtLogCount->SetValueInt(0);
        for (QWidget* page : { window->tabSysStat, window->tabSGASTAT, window->tabPGAStat, window->tabSegStat }) {
            // The PGA and I/O tabs are hidden for older databases, and their statistics are not
            // read then.
            if (!window->pagStat->isTabVisible(window->pagStat->indexOf(page)))
                continue;
            {
                // The save reads the page itself.
                const QSignalBlocker blocker(window->pagStat);
                window->pagStat->setCurrentWidget(page);
            }
            // Each call saves the page made current just above, so the tab has to be switched
            // first. An exception ends the loop, and pages saved before it keep their files.
            window->SaveExecute(true);
        }
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& error) {
        // The log-off or exit goes on; the user learns that nothing was saved.
        ShowException(error);
        return;
    }
    if (GlobalOption.PerformDialog)
        ShowMessageBox(fperformmsg::AutoSaved, MB_OK | MB_ICONINFORMATION);
}
