#include "admin/containers/fcontainer.h"

#include "admin/containers/containersql.h"
#include "admin/containers/fpdb.h"
#include "admin/containers/pdbdialogs.h"
#include "admin/database/sizeunits.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "shell/formattext.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace fcontainermsg {
const QString Title = QStringLiteral("コンテナDB情報");
const QString DbPage = QStringLiteral("データベース情報");
const QString DataFilePage = QStringLiteral("データファイル");
const QString Size = QStringLiteral("サイズ");
const QString ChangeMode = QStringLiteral("モード変更(&M)");
const QString Open = QStringLiteral("オープン(&O)");
const QString Close = QStringLiteral("クローズ(&C)");
const QString PlugIn = QStringLiteral("プラグイン(&I)");
const QString UnPlug = QStringLiteral("アンプラグ(&U)");
const QString Create = QStringLiteral("新規(&N)");
const QString Delete = QStringLiteral("削除(&D)");
const QString Clone = QStringLiteral("クローン作成(&L)");
const QString OpenCaption = QStringLiteral("PDBのオープン - ");
const QString ModeCaption = QStringLiteral("PDBのモード変更 - ");
const QString CloseQuestion = QStringLiteral(" をクローズしますか？");
const QString CloseImmediate = QStringLiteral("即時終了 オプション");
const QString DeleteQuestion = QStringLiteral(" を削除しますか？");
const QString DeleteFiles = QStringLiteral("データファイルも破棄");
const QString Opened = QStringLiteral("プラガブルDBをオープンしました。");
const QString Closed = QStringLiteral("プラガブルDBをクローズしました。");
const QString ModeChanged = QStringLiteral("プラガブルDBのモードを変更しました。");
const QString Unplugged = QStringLiteral("プラガブルDBをアンプラグしました。");
const QString Deleted = QStringLiteral("プラガブルDBが削除されました。");
const QString NoSize = QStringLiteral("-------");
const QString Restricted = QStringLiteral("RESTRICTED");
} // namespace fcontainermsg

constexpr int kRootPicture = 126;
constexpr int kOpenPicture = 127;
constexpr int kClosedPicture = 128;
constexpr int kMigratePicture = 132;
constexpr int kDeletePicture = 41;
constexpr int kDataFilePicture = 71;
constexpr int kTreeChangeDelay = 50;
const QStringList kSizeUnits
    = { QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B") };

// The picture of a PDB by its open mode: as the server gives it in the lists, in upper case in the tree.
int ModePicture(const QString& openMode)
{
    if (openMode == u"READ WRITE" || openMode == u"READ ONLY")
        return kOpenPicture;
    if (openMode == u"MIGRATE")
        return kMigratePicture;
    return kClosedPicture;
}

// A PDB's total size in GB; a closed PDB of no size shows "-------".
QString TotalSize(double bytes, bool open)
{
    const QString size = FormatText(QStringLiteral("%.2f"), { bytes / 1024 / 1024 / 1024 }) + QStringLiteral(" GB");
    return !open && size == u"0.00 GB" ? fcontainermsg::NoSize : size;
}

void SetColumns(TklListView& list, const QList<std::pair<QString, int>>& columns, int rightAligned = -1)
{
    list.setColumnCount(int(columns.size()));
    QStringList captions;
    for (const auto& column : columns)
        captions.append(column.first);
    list.setHeaderLabels(captions);
    for (int c = 0; c < columns.size(); ++c) {
        list.setColumnWidth(c, columns[c].second);
        list.headerItem()->setTextAlignment(c, (c == rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
}

// A question answered Yes or No (No the default) with one check box under it.
bool Confirm(const QString& question, const QString& box, bool& checked)
{
    return ShowMessageDialog(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, { { box, &checked } }) == IDYES;
}

TklListView* NewList(QWidget* page, const char* name)
{
    auto* list = new TklListView(page);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

} // namespace

const TToolWindowKind& TfrmContainer::Kind()
{
    static const TToolWindowKind kind { fcontainermsg::Title, QStringLiteral("CONTAINER"), kRootPicture };
    return kind;
}

TfrmContainer::TfrmContainer(QWidget* AOwner)
    : TfrmToolWindow(AOwner, Kind())
{
    setObjectName(QStringLiteral("frmContainer"));
    setupUi();
}

void TfrmContainer::setupUi()
{
    actChangePdbMode
        = NewCommand("actChangePdbMode", fcontainermsg::ChangeMode, {}, -1, [this] { actChangePdbModeExecute(); });
    actOpenPdb = NewCommand("actOpenPdb", fcontainermsg::Open, {}, kOpenPicture, [this] { actOpenPdbExecute(); });
    actClosePdb = NewCommand("actClosePdb", fcontainermsg::Close, {}, kClosedPicture, [this] { actClosePdbExecute(); });
    actPlugInPdb
        = NewCommand("actPlugInPdb", fcontainermsg::PlugIn, {}, -1, [this] { OpenPdbWindow(ppPlugin, QString()); });
    actUnPlugPdb = NewCommand("actUnPlugPdb", fcontainermsg::UnPlug, {}, -1, [this] { actUnPlugPdbExecute(); });
    actCreatePdb = NewCommand(
        "actCreatePdb", fcontainermsg::Create, {}, kOpenPicture, [this] { OpenPdbWindow(ppNomal, QString()); });
    actDeletePdb
        = NewCommand("actDeletePdb", fcontainermsg::Delete, {}, kDeletePicture, [this] { actDeletePdbExecute(); });
    actClonePdb
        = NewCommand("actClonePdb", fcontainermsg::Clone, {}, -1, [this] { OpenPdbWindow(ppClone, SelectedPdb()); });
    popDbTree = new QMenu(this);
    popDbTree->setObjectName(QStringLiteral("popDbTree"));
    popDbTree->addAction(actChangePdbMode);
    popDbTree->addSeparator();
    popDbTree->addActions({ actOpenPdb, actClosePdb });
    popDbTree->addSeparator();
    popDbTree->addActions({ actPlugInPdb, actUnPlugPdb });
    popDbTree->addSeparator();
    popDbTree->addActions({ actCreatePdb, actDeletePdb, actClonePdb });
    tolCmd->addActions({ actCreatePdb, actRefresh, actExit });
    pnlName->hide();

    splContainer = new QSplitter(this);
    splContainer->setObjectName(QStringLiteral("splContainer"));
    lstDbTree = new QTreeWidget(splContainer);
    lstDbTree->setObjectName(QStringLiteral("lstDbTree"));
    lstDbTree->setHeaderHidden(true);
    lstDbTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstDbTree->setContextMenuPolicy(Qt::CustomContextMenu);
    pagContainer = new QTabWidget(splContainer);
    pagContainer->setObjectName(QStringLiteral("pagContainer"));
    tabDB = new QWidget(pagContainer);
    tabDB->setObjectName(QStringLiteral("tabDB"));
    auto* db = new QVBoxLayout(tabDB);
    db->setContentsMargins(0, 0, 0, 0);
    lstDbInfo = NewList(tabDB, "lstDbInfo");
    db->addWidget(lstDbInfo);
    pagContainer->addTab(tabDB, fcontainermsg::DbPage);
    tabDataFile = new QWidget(pagContainer);
    tabDataFile->setObjectName(QStringLiteral("tabDataFile"));
    auto* files = new QVBoxLayout(tabDataFile);
    files->setContentsMargins(0, 0, 0, 0);
    pnlFind = new QWidget(tabDataFile);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    pnlFind->setFixedHeight(28);
    txtFind = new QLineEdit(pnlFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->hide();
    btnFind = new QToolButton(pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->hide();
    lblSize = new QLabel(fcontainermsg::Size, pnlFind);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    cmbSize = new QComboBox(pnlFind);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->addItems(kSizeUnits);
    cmbSize->setCurrentText(QStringLiteral("KB"));
    files->addWidget(pnlFind);
    lstDataFile = NewList(tabDataFile, "lstDataFile");
    files->addWidget(lstDataFile);
    pagContainer->addTab(tabDataFile, fcontainermsg::DataFilePage);
    pagContainer->setCurrentWidget(tabDB);
    splContainer->setStretchFactor(1, 1);
    layout()->addWidget(splContainer);
    qryContainer = new TklQuery(this);
    qryContainer->setObjectName(QStringLiteral("qryContainer"));
    qrySub = new TklQuery(this);
    qrySub->setObjectName(QStringLiteral("qrySub"));

    FTreeChangeDelay = new QTimer(this);
    FTreeChangeDelay->setSingleShot(true);
    FTreeChangeDelay->setInterval(kTreeChangeDelay);
    connect(FTreeChangeDelay, &QTimer::timeout, this, [this] { RunCommand([this] { ShowSelection(); }); });
    connect(lstDbTree, &QTreeWidget::currentItemChanged, FTreeChangeDelay, qOverload<>(&QTimer::start));
    connect(pagContainer, &QTabWidget::currentChanged, this, [this] { RunCommand([this] { ShowSelection(); }); });
    connect(cmbSize, &QComboBox::activated, this, [this] { RunCommand([this] { ShowSelection(); }); });
    connect(lstDbInfo, &QTreeWidget::itemSelectionChanged, this, &TfrmContainer::UpdateActions);
    connect(lstDbTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu acts on the node whose view is shown.
        if (lstDbTree->currentItem() && lstDbTree->currentItem()->text(0) != L_sLastSelPdb) {
            FTreeChangeDelay->stop();
            RunCommand([this] { ShowSelection(); });
        }
        UpdateActions();
        popDbTree->popup(lstDbTree->viewport()->mapToGlobal(at));
    });
    lstDbInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstDbInfo, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (lstDbInfo->property("containerView").toBool()) {
            UpdateActions();
            popDbTree->popup(lstDbInfo->viewport()->mapToGlobal(at));
        }
    });
    resize(1000, 560);
}

void TfrmContainer::resizeEvent(QResizeEvent* event)
{
    TfrmToolWindow::resizeEvent(event);
    FormResize();
}

void TfrmContainer::FormResize()
{
    constexpr int kMargin = 8;
    cmbSize->adjustSize();
    lblSize->adjustSize();
    const int top = (pnlFind->height() - cmbSize->height()) / 2;
    cmbSize->move(pnlFind->width() - kMargin - cmbSize->width(), top);
    lblSize->move(cmbSize->x() - kMargin - lblSize->width(), (pnlFind->height() - lblSize->height()) / 2);
}

void TfrmContainer::Reload(QObject* Sender)
{
    TfrmToolWindow::Reload(Sender);
    LoadTree();
    ShowSelection();
    FormResize();
}

void TfrmContainer::LoadTree()
{
    const TSqlWaitCursor cursor;
    FTreeChangeDelay->stop();
    const QSignalBlocker detached(lstDbTree);
    lstDbTree->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] {
        qryContainer->close();
        lstDbTree->setUpdatesEnabled(true);
    });
    lstDbTree->clear();
    auto* root = new QTreeWidgetItem(lstDbTree, { Connection().MainConnection().params().database() });
    root->setIcon(0, MainWindowPicture(kRootPicture));
    root->setData(0, Qt::UserRole, kRootPicture);
    lstDbTree->setCurrentItem(root);
    qryContainer->setSql(containersql::TreeLoad);
    for (qryContainer->open(); !qryContainer->eof(); qryContainer->next()) {
        auto* node = new QTreeWidgetItem(root, { qryContainer->field(0).asString() });
        const int picture = ModePicture(qryContainer->field(1).asString().toUpper());
        node->setIcon(0, MainWindowPicture(picture));
        node->setData(0, Qt::UserRole, picture);
    }
    root->setExpanded(true);
    if (!L_sLastSelPdb.isEmpty()) {
        for (QTreeWidgetItemIterator it(lstDbTree); *it; ++it) {
            if ((*it)->text(0) == L_sLastSelPdb) {
                lstDbTree->setCurrentItem(*it);
                break;
            }
        }
    }
}

void TfrmContainer::ShowSelection()
{
    FTreeChangeDelay->stop();
    QTreeWidgetItem* node = lstDbTree->currentItem();
    const bool root = node && !node->parent();
    if (pagContainer->currentWidget() == tabDB) {
        if (root)
            ShowContainerView();
        else if (node)
            ShowPdbView(node->text(0));
        else
            lstDbInfo->clear();
    } else {
        if (node)
            ShowDataFileView(*node);
        else
            lstDataFile->clear();
    }
    L_sLastSelPdb = node ? node->text(0) : QString();
    UpdateActions();
}

void TfrmContainer::ShowContainerView()
{
    const TSqlWaitCursor cursor;
    lstDbInfo->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] {
        qryContainer->close();
        qryContainer->setParamCreation(false);
        lstDbInfo->setUpdatesEnabled(true);
    });
    lstDbInfo->clear();
    lstDbInfo->setProperty("containerView", true);
    SetColumns(*lstDbInfo,
        { { QStringLiteral("ｺﾝﾃﾅID"), 60 }, { QStringLiteral("PDB名"), 200 }, { QStringLiteral("Openﾓｰﾄﾞ"), 90 },
            { QStringLiteral("RESTRICTED権限"), 120 }, { QStringLiteral("開始日時"), 160 },
            { QStringLiteral("合計ｻｲｽﾞ"), 140 } },
        5);
    qryContainer->setSql(containersql::ContainerView(Connection().DBVerEx));
    for (qryContainer->open(); !qryContainer->eof(); qryContainer->next()) {
        const QString mode = qryContainer->fieldByName(QStringLiteral("OPEN_MODE")).asString();
        const int picture = ModePicture(mode);
        auto* item = new QTreeWidgetItem(lstDbInfo,
            { qryContainer->fieldByName(QStringLiteral("CON_ID")).asString(),
                qryContainer->fieldByName(QStringLiteral("NAME")).asString(), mode,
                qryContainer->fieldByName(QStringLiteral("RESTRICTED")).asString() == u"YES" ? fcontainermsg::Restricted
                                                                                             : QString(),
                qryContainer->fieldByName(QStringLiteral("OPEN_TIME")).asString(),
                TotalSize(
                    qryContainer->fieldByName(QStringLiteral("TOTAL_SIZE")).asFloat(), picture != kClosedPicture) });
        item->setIcon(0, MainWindowPicture(picture));
        item->setData(0, Qt::UserRole, picture);
        item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrmContainer::ShowPdbView(const QString& name)
{
    const TSqlWaitCursor cursor;
    lstDbInfo->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] {
        qryContainer->close();
        qryContainer->setParamCreation(false);
        lstDbInfo->setUpdatesEnabled(true);
    });
    lstDbInfo->clear();
    lstDbInfo->setProperty("containerView", false);
    SetColumns(
        *lstDbInfo, { { QStringLiteral("No."), 60 }, { QStringLiteral("名称"), 200 }, { QStringLiteral("値"), 300 } });
    qryContainer->setParamCreation(true);
    qryContainer->setSql(containersql::PdbView(Connection().DBVerEx));
    qryContainer->paramByName(QStringLiteral("DB_NAME")).setAsWideString(name);
    qryContainer->open();
    if (qryContainer->eof())
        return;
    const auto field
        = [this](const char* column) { return qryContainer->fieldByName(QLatin1String(column)).asString(); };
    const QString mode = field("OPEN_MODE");
    QList<std::pair<QString, QString>> rows = { { QStringLiteral("コンテナID"), field("CON_ID") },
        { QStringLiteral("PDB識別子"), field("DBID") }, { QStringLiteral("PDB関連識別子"), field("CON_UID") },
        { QStringLiteral("PDBグローバル識別子"),
            QString::fromLatin1(qryContainer->fieldByName(QStringLiteral("GUID")).asBytes().toHex().toUpper()) },
        { QStringLiteral("PDB名"), field("NAME") }, { QStringLiteral("Openモード"), mode },
        { QStringLiteral("RESTRICTED権限"), field("RESTRICTED") }, { QStringLiteral("開始日時"), field("OPEN_TIME") },
        { QStringLiteral("システム変更番号"), field("CREATE_SCN") },
        { QStringLiteral("合計サイズ"),
            TotalSize(qryContainer->fieldByName(QStringLiteral("TOTAL_SIZE")).asFloat(),
                ModePicture(mode) == kOpenPicture) } };
    if (qryContainer->findField(QStringLiteral("BLOCK_SIZE"))) {
        rows += { { QStringLiteral("ブロック・サイズ"), field("BLOCK_SIZE") + QStringLiteral(" Byte") },
            { QStringLiteral("リカバリー状態"), field("RECOVERY_STATUS") },
            { QStringLiteral("スナップショット・クローン"), field("SNAPSHOT_PARENT_CON_ID") } };
    }
    for (int i = 0; i < rows.size(); ++i)
        new QTreeWidgetItem(lstDbInfo, { QString::number(i + 1).rightJustified(2), rows[i].first, rows[i].second });
}

void TfrmContainer::ShowDataFileView(const QTreeWidgetItem& node)
{
    const TSqlWaitCursor cursor;
    lstDataFile->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] {
        qryContainer->close();
        qryContainer->setParamCreation(false);
        lstDataFile->setUpdatesEnabled(true);
    });
    lstDataFile->clear();
    SetColumns(*lstDataFile,
        { { QStringLiteral("ﾌｧｲﾙ名"), 680 }, { QStringLiteral("PDB名"), 120 }, { QStringLiteral("表領域名"), 120 },
            { QStringLiteral("ﾌｧｲﾙｻｲｽﾞ"), 140 }, { QStringLiteral("状態"), 100 }, { QStringLiteral("ｱｸｾｽ方法"), 100 },
            { QStringLiteral("作成日時"), 160 } },
        3);
    const bool root = !node.parent();
    const QString unit = cmbSize->currentText();
    const double divisor = double(sizeunits::Bytes(unit));
    const QString format = unit == u"B" ? QStringLiteral("%.0n") : QStringLiteral("%.2n");
    qryContainer->setParamCreation(!root);
    qryContainer->setSql(containersql::DataFiles(root));
    if (!root)
        qryContainer->paramByName(QStringLiteral("DB_NAME")).setAsWideString(node.text(0));
    for (qryContainer->open(); !qryContainer->eof(); qryContainer->next()) {
        auto* item = new QTreeWidgetItem(lstDataFile,
            { qryContainer->fieldByName(QStringLiteral("F_FILE_NAME")).asString(),
                qryContainer->fieldByName(QStringLiteral("F_PDB_NAME")).asString(),
                qryContainer->fieldByName(QStringLiteral("F_TBS_NAME")).asString(),
                FormatText(format, { qryContainer->fieldByName(QStringLiteral("F_FILE_SIZE")).asFloat() / divisor }),
                qryContainer->fieldByName(QStringLiteral("STATUS")).asString(),
                qryContainer->fieldByName(QStringLiteral("ENABLED")).asString(),
                qryContainer->fieldByName(QStringLiteral("CREATION_TIME"))
                    .asDateTime()
                    .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) });
        item->setIcon(0, MainWindowPicture(kDataFilePicture));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
}

int TfrmContainer::SelectionState() const
{
    const QList<QTreeWidgetItem*> rows = lstDbInfo->selectedItems();
    if (!rows.isEmpty() && rows.first()->data(0, Qt::UserRole).isValid())
        return rows.first()->data(0, Qt::UserRole).toInt();
    const QTreeWidgetItem* node = lstDbTree->currentItem();
    return node ? node->data(0, Qt::UserRole).toInt() : -1;
}

QString TfrmContainer::SelectedPdb() const
{
    const QList<QTreeWidgetItem*> rows = lstDbInfo->selectedItems();
    if (!rows.isEmpty() && rows.first()->data(0, Qt::UserRole).isValid())
        return rows.first()->text(1);
    const QTreeWidgetItem* node = lstDbTree->currentItem();
    return node ? node->text(0) : QString();
}

void TfrmContainer::UpdateActions()
{
    const int state = SelectionState();
    actOpenPdb->setEnabled(state == kClosedPicture);
    actClosePdb->setEnabled(state == kOpenPicture || state == kMigratePicture);
    actChangePdbMode->setEnabled(state == kOpenPicture || state == kClosedPicture);
    actUnPlugPdb->setEnabled(state == kClosedPicture);
    actDeletePdb->setEnabled(state == kClosedPicture);
}

bool TfrmContainer::StillApplies(const QAction& command)
{
    UpdateActions();
    return command.isEnabled();
}

void TfrmContainer::OpenPdbWindow(TPdbProcMode mode, const QString& source)
{
    // The list shows the PDB the window makes as soon as it is made.
    if (TfrmPdb* window = TfrmPdb::Create(Connection(), mode, source))
        connect(window, &TfrmPdb::Created, this, [this] { Reload(this); });
}

void TfrmContainer::RunStatements(const QStringList& statements, const QString& message)
{
    {
        const TSqlWaitCursor cursor;
        for (const QString& statement : statements) {
            qrySub->setSql(statement);
            qrySub->execSql();
        }
    }
    ShowMessageBox(message, MB_OK | MB_ICONINFORMATION);
    Reload(this);
}

void TfrmContainer::actOpenPdbExecute()
{
    if (!StillApplies(*actOpenPdb))
        return;
    const QString name = SelectedPdb();
    TPdbOpenOption option;
    if (!ShowPdbOpenDialog(fcontainermsg::OpenCaption + name, true, option))
        return;
    RunStatements({ containersql::Open(name, option.sOpenMode, option.bRestricted) }, fcontainermsg::Opened);
}

void TfrmContainer::actClosePdbExecute()
{
    if (!StillApplies(*actClosePdb))
        return;
    const QString name = SelectedPdb();
    bool immediate = false;
    if (!Confirm(name + fcontainermsg::CloseQuestion, fcontainermsg::CloseImmediate, immediate))
        return;
    RunStatements({ containersql::Close(name, immediate) }, fcontainermsg::Closed);
}

void TfrmContainer::actChangePdbModeExecute()
{
    if (!StillApplies(*actChangePdbMode))
        return;
    const QString name = SelectedPdb();
    const int state = SelectionState();
    TPdbOpenOption option;
    {
        const auto done = qScopeGuard([this] {
            qrySub->close();
            qrySub->setParamCreation(false);
        });
        qrySub->setParamCreation(true);
        qrySub->setSql(containersql::OpenMode);
        qrySub->paramByName(QStringLiteral("DB_NAME")).setAsString(name);
        qrySub->open();
        if (!qrySub->eof()) {
            option.sOpenMode = qrySub->field(0).asString();
            option.bRestricted = qrySub->field(1).asString() == u"YES";
        }
    }
    if (!ShowPdbOpenDialog(fcontainermsg::ModeCaption + name, state == kClosedPicture, option))
        return;
    RunStatements({ containersql::ChangeMode(name, option.sOpenMode, option.bRestricted, state == kOpenPicture) },
        fcontainermsg::ModeChanged);
}

void TfrmContainer::actUnPlugPdbExecute()
{
    if (!StillApplies(*actUnPlugPdb))
        return;
    const QString name = SelectedPdb();
    TUnPlugOption option;
    if (!ShowPdbUnplugDialog(name, option))
        return;
    // The PDB stays unplugged when the drop that follows fails; the error says why.
    QStringList statements { containersql::Unplug(name, option.sOutPutXML) };
    if (option.bDropPdb)
        statements.append(containersql::Drop(name, false));
    RunStatements(statements, fcontainermsg::Unplugged);
}

void TfrmContainer::actDeletePdbExecute()
{
    if (!StillApplies(*actDeletePdb))
        return;
    const QString name = SelectedPdb();
    bool includingFiles = false;
    if (!Confirm(name + fcontainermsg::DeleteQuestion, fcontainermsg::DeleteFiles, includingFiles))
        return;
    RunStatements({ containersql::Drop(name, includingFiles) }, fcontainermsg::Deleted);
}
