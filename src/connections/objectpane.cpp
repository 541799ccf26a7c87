#include "connections/objectpane.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/dberror.h"
#include "platform/db/statementlock.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kldatetimeformats.h"
#include "shell/settings/klmrulist.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace objectpanemsg {
const QString TreeUserFirst = QStringLiteral("ユーザー→オブジェクト順に表示");
const QString TreeKindFirst = QStringLiteral("オブジェクト→ユーザー順に表示");
const QString Level0 = QStringLiteral("データベース選択時にオブジェクト一覧を表示する");
const QString Level1 = QStringLiteral("ユーザー選択時に従属オブジェクトを表示する");
const QString Level1UserFirst = QStringLiteral("ユーザー選択時にオブジェクト一覧を表示する");
const QString Level1KindFirst = QStringLiteral("オブジェクトタイプ選択時にオブジェクト一覧を表示する");
const QString Where = QStringLiteral("オブジェクト名検索");
const QString TreeLabel = QStringLiteral("表示");
const QStringList TreeFilters
    = { QStringLiteral("すべてのユーザー"), QStringLiteral("ログインユーザー"), QStringLiteral("設定") };
} // namespace objectpanemsg

// Pictures of the main image list.
enum TPicture {
    picDatabase = 1,
    picUser = 2,
    picLoginUser = 3,
    picWhere = 23,
    picGrep = 24,
    picTree1 = 75,
    picTree2 = 76,
    picLevel0 = 94,
    picLevel1 = 95,
    picShowFragment = 122,
};
// The user filter's entry that asks for the chosen users.
constexpr int kChosenUsersFilter = 2;
constexpr int kSynonym = 60;
constexpr int kDatabaseLink = 64;
constexpr int kTreeChangeDelay = 50;
constexpr int kBusyRetryInterval = 300;
constexpr int kFindHistorySize = 20;
constexpr int kFillSliceMs = 50;

const QString kPublic = QStringLiteral("PUBLIC");
const QString kHistoryName = QStringLiteral("%");

// The connection window's settings key, which also holds the list's column widths.
const QString kColumnWidthSettings = QStringLiteral("OBJECT");

// The kinds of the tree in code order, each with the option that shows it.
struct TKindOption
{
    int Code;
    bool TklOption::*Shown;
};
const TKindOption kKindOptions[] = { { 45, &TklOption::ShowTable }, { 46, &TklOption::ShowIndex },
    { 47, &TklOption::ShowView }, { 48, &TklOption::ShowJavaS }, { 49, &TklOption::ShowJavaC },
    { 50, &TklOption::ShowJavaR }, { 51, &TklOption::ShowProc }, { 52, &TklOption::ShowFunc },
    { 53, &TklOption::ShowPack }, { 54, &TklOption::ShowPackB }, { 55, &TklOption::ShowType },
    { 56, &TklOption::ShowTypeB }, { 57, &TklOption::ShowTrigger }, { 58, &TklOption::ShowSeq },
    { 59, &TklOption::ShowCluster }, { 60, &TklOption::ShowSynonym }, { 61, &TklOption::ShowMView },
    { 62, &TklOption::ShowMViewlog }, { 63, &TklOption::ShowRefresh }, { 64, &TklOption::ShowDBLink },
    { 65, &TklOption::ShowLibrary }, { 66, &TklOption::ShowConst } };

// The kinds the options show on a database of the version: Java from 8.1, object types and libraries
// from 8.0.
QList<int> ShownKinds(int DBVer)
{
    QList<int> kinds;
    for (const TKindOption& kind : kKindOptions) {
        if (!(GlobalOption.*kind.Shown))
            continue;
        if (kind.Code >= 48 && kind.Code <= 50 && DBVer < 80100)
            continue;
        if ((kind.Code == 55 || kind.Code == 56 || kind.Code == 65) && DBVer < 80000)
            continue;
        kinds.append(kind.Code);
    }
    return kinds;
}

constexpr int kKindRole = Qt::UserRole;

void SetPicture(QTreeWidgetItem* node, int picture)
{
    node->setIcon(0, MainWindowPicture(picture));
    node->setData(0, kKindRole, picture);
}

TklTreeNode* AddNode(QTreeWidgetItem* parent, const QString& text, int picture)
{
    auto* node = new TklTreeNode(parent, text);
    SetPicture(node, picture);
    return node;
}

int Level(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

// A field as the list shows it: dates in the program's date and time formats.
QString FieldText(const platform::db::Field& field)
{
    if (field.type() == platform::db::FieldType::DateTime && !field.isNull()) {
        return field.asDateTime().toString(
            FormatSettings.ShortDateFormat + QLatin1Char(' ') + FormatSettings.LongTimeFormat);
    }
    return field.asString();
}

} // namespace

TObjectPane::TObjectPane(TfrmObject& owner, QWidget* parent)
    : QWidget(parent)
    , FOwner(owner)
{
    setupUi();
    OnTreeChange = [this] { ShowObject(false); };
    OnObjectChange = [] {
        if (TMainWindowAccess* main = MainWindow())
            main->SetDefMessage();
    };
}

TObjectPane::~TObjectPane() = default;

void TObjectPane::setupUi()
{
    const auto toolButton = [](QWidget* parent, int picture, const QString& hint, bool checkable) {
        auto* button = new QToolButton(parent);
        button->setIcon(MainWindowPicture(picture));
        button->setToolTip(hint);
        button->setCheckable(checkable);
        button->setAutoRaise(true);
        return button;
    };

    pnlTree = new QWidget(this);
    auto* treeBar = new QHBoxLayout;
    treeBar->setContentsMargins(0, 0, 0, 0);
    treeBar->setSpacing(1);
    btnTree1 = toolButton(pnlTree, picTree1, objectpanemsg::TreeUserFirst, true);
    btnTree2 = toolButton(pnlTree, picTree2, objectpanemsg::TreeKindFirst, true);
    btnTree1->setAutoExclusive(true);
    btnTree2->setAutoExclusive(true);
    btnTree1->setChecked(true);
    btnLevel0 = toolButton(pnlTree, picLevel0, objectpanemsg::Level0, true);
    btnLevel1 = toolButton(pnlTree, picLevel1, objectpanemsg::Level1, true);
    btnLevel0->setChecked(true);
    btnLevel1->setChecked(true);
    auto* label = new QLabel(objectpanemsg::TreeLabel, pnlTree);
    cmbTree = new QComboBox(pnlTree);
    cmbTree->addItems(objectpanemsg::TreeFilters);
    cmbTree->setMaxVisibleItems(20);
    label->setBuddy(cmbTree);
    for (QWidget* w : std::initializer_list<QWidget*> { btnTree1, btnTree2, btnLevel0, btnLevel1, label, cmbTree })
        treeBar->addWidget(w);
    treeBar->addStretch();

    lstTree = new TklTreeView(pnlTree);
    lstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTree->setSelectionMode(QAbstractItemView::SingleSelection);
    lstTree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* treeLayout = new QVBoxLayout(pnlTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(1);
    treeLayout->addLayout(treeBar);
    treeLayout->addWidget(lstTree);

    auto* listPanel = new QWidget(this);
    pnlFind = new QWidget(listPanel);
    pnlFind->setVisible(false);
    auto* findBox = new TklComboBox(pnlFind);
    findBox->setEditable(true);
    findBox->SetWantReturns(false); // Enter lists the objects
    cmbFind = findBox;
    cmbFind->setMaxVisibleItems(20);
    cmbFind->setCompleter(nullptr);
    cmbFind->setInsertPolicy(QComboBox::NoInsert);
    cmbFind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnWhere = toolButton(pnlFind, picWhere, objectpanemsg::Where, false);
    btnGrep = toolButton(pnlFind, picGrep, {}, false);
    auto* findLayout = new QHBoxLayout(pnlFind);
    findLayout->setContentsMargins(0, 0, 0, 0);
    findLayout->setSpacing(1);
    findLayout->addWidget(cmbFind);
    findLayout->addWidget(btnWhere);
    findLayout->addWidget(btnGrep);
    btnShowFragment = toolButton(pnlTree, picShowFragment, {}, true);
    treeBar->addWidget(btnShowFragment);

    lstObject = new TklListView(listPanel);
    lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstObject->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstObject->setDragEnabled(true);
    lstObject->setDragDropMode(QAbstractItemView::DragOnly);
    lstObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    lstObject->setColumnCount(0);
    lstObject->header()->setStretchLastSection(false);
    auto* listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(1);
    listLayout->addWidget(pnlFind);
    listLayout->addWidget(lstObject);

    spl1 = new QSplitter(Qt::Horizontal, this);
    spl1->addWidget(pnlTree);
    spl1->addWidget(listPanel);
    spl1->setStretchFactor(1, 1);
    spl1->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spl1);

    FTreeChangeTimer = new QTimer(this);
    FTreeChangeTimer->setSingleShot(true);
    FTreeChangeTimer->setInterval(kTreeChangeDelay);
    connect(FTreeChangeTimer, &QTimer::timeout, this, [this] {
        if (OnTreeChange)
            RunCommand(OnTreeChange);
    });
    FBusyRetryTimer = new QTimer(this);
    FBusyRetryTimer->setSingleShot(true);
    FBusyRetryTimer->setInterval(kBusyRetryInterval);
    connect(FBusyRetryTimer, &QTimer::timeout, this, [this] {
        if (platform::db::StatementsIdle(FOwner.dbsMain))
            FTreeChangeTimer->start();
        else
            FBusyRetryTimer->start();
    });
    const auto command
        = [this](auto handler) { return [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); }; };
    connect(btnTree1, &QToolButton::clicked, this, command(&TObjectPane::btnTreeClick));
    connect(btnTree2, &QToolButton::clicked, this, command(&TObjectPane::btnTreeClick));
    connect(btnLevel0, &QToolButton::clicked, this, [](bool down) { GlobalOption.ShowLevel0 = down; });
    connect(btnLevel1, &QToolButton::clicked, this, [](bool down) { GlobalOption.ShowLevel1 = down; });
    connect(cmbTree, &QComboBox::activated, this, command(&TObjectPane::cmbTreeChange));
    connect(btnWhere, &QToolButton::clicked, this, command(&TObjectPane::FindObjects));
    connect(cmbFind->lineEdit(), &QLineEdit::returnPressed, this, command(&TObjectPane::FindObjects));
    connect(lstTree, &QTreeWidget::itemSelectionChanged, this, &TObjectPane::lstTreeChanged);
    connect(lstObject, &QTreeWidget::itemSelectionChanged, this, &TObjectPane::lstObjectChanged);
    connect(lstObject, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OnOpen)
            RunCommand(OnOpen);
    });
}

void TObjectPane::btnTreeClick()
{
    const bool usersFirst = btnTree1->isChecked();
    GlobalOption.TreeSort = usersFirst ? 0 : 1;
    btnLevel1->setToolTip(usersFirst ? objectpanemsg::Level1UserFirst : objectpanemsg::Level1KindFirst);
    ShowTree();
}

void TObjectPane::cmbTreeChange()
{
    const int chosen = cmbTree->currentIndex();
    lstTree->setFocus();
    if (chosen == kChosenUsersFilter && ChooseUsers && !ChooseUsers()) {
        const QSignalBlocker blocker(cmbTree);
        cmbTree->setCurrentIndex(FOwner.Disp);
        return;
    }
    FOwner.Disp = chosen;
    ShowTree();
}

void TObjectPane::FindObjects()
{
    ShowObject(false);
}

void TObjectPane::lstTreeChanged()
{
    if (FTreeChangeAttached)
        FTreeChangeTimer->start();
}

void TObjectPane::lstObjectChanged()
{
    if (FObjectChangeAttached && OnObjectChange)
        OnObjectChange();
}

QString TObjectPane::LoginUser() const
{
    return FOwner.LoginUserName();
}

QStringList ChosenTreeUsers(const QString& database)
{
    TklRegistry reg;
    if (!reg.openKey(ObjectTreeKey(database), false))
        return {};
    const QString text = reg.GetString(QStringLiteral("Schema"), {});
    reg.closeKey();
    QStringList users = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    users.removeAll(QString());
    return users;
}

void TObjectPane::AddKindNodes(QTreeWidgetItem* parent, const QList<int>& kinds) const
{
    for (const int kind : kinds)
        AddNode(parent, ObjectTypeName(kind), kind);
}

void TObjectPane::SelectLoginNode(QTreeWidgetItem* node)
{
    node->setExpanded(true);
    lstTree->setCurrentItem(node);
}

void TObjectPane::ShowTree()
{
    const QScopedValueRollback<bool> detached(FTreeChangeAttached, false);
    FTreeChangeTimer->stop();
    QStringList users;
    FOwner.GetUser(users, false);
    std::sort(users.begin(), users.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QString login = LoginUser();
    if (GlobalOption.UserFirst && users.contains(login)) {
        users.removeOne(login);
        users.prepend(login);
    }
    const QStringList chosen = ChosenTreeUsers(FOwner.dbsMain.params().database());
    const int disp = FOwner.Disp;
    const auto passes = [&](const QString& user) {
        return disp == 0 || (disp == 1 && user == login) || (disp == 2 && (chosen.isEmpty() || chosen.contains(user)));
    };
    const QList<int> kinds = ShownKinds(FOwner.DBVer);

    lstTree->setUpdatesEnabled(false);
    lstTree->clear();
    QString rootText = FOwner.dbsMain.params().database();
    const QString instance = FOwner.dbsMain.params().value(QStringLiteral("Instance"));
    if (!instance.isEmpty())
        rootText += QLatin1Char('(') + instance + QLatin1Char(')');
    auto* root = new TklTreeNode(lstTree, rootText);
    QTreeWidgetItem* loginNode = nullptr;
    if (btnTree2->isChecked()) {
        for (const int kind : kinds) {
            TklTreeNode* kindNode = AddNode(root, ObjectTypeName(kind), kind);
            for (const QString& user : users) {
                if (passes(user))
                    AddNode(kindNode, user, user == login ? picLoginUser : picUser);
            }
            if ((kind == kSynonym || kind == kDatabaseLink) && chosen.contains(kPublic))
                AddNode(kindNode, kPublic, picUser);
        }
        root->setExpanded(true);
        lstTree->setCurrentItem(root);
    } else {
        for (const QString& user : users) {
            if (!passes(user))
                continue;
            TklTreeNode* userNode = AddNode(root, user, user == login ? picLoginUser : picUser);
            AddKindNodes(userNode, kinds);
            if (user == login && !loginNode)
                loginNode = userNode;
        }
        if (disp == 0 || (disp == 2 && chosen.contains(kPublic))) {
            TklTreeNode* publicNode = AddNode(root, kPublic, picUser);
            QList<int> publicKinds;
            for (const int kind : { kSynonym, kDatabaseLink }) {
                if (kinds.contains(kind))
                    publicKinds.append(kind);
            }
            AddKindNodes(publicNode, publicKinds);
        }
        root->setExpanded(true);
        if (loginNode)
            SelectLoginNode(loginNode);
    }
    SetPicture(root, picDatabase);
    lstTree->setUpdatesEnabled(true);
    if (loginNode)
        lstTree->scrollToItem(loginNode, QAbstractItemView::PositionAtTop);
    if (lstTree->Selected())
        FTreeChangeTimer->start();
}

bool TObjectPane::NodeListing(QTreeWidgetItem* node, TObjectListingParams& params) const
{
    const bool usersFirst = !btnTree2->isChecked();
    const QString everyOrLogin = FOwner.Disp == 1 ? LoginUser() : QStringLiteral("%");
    switch (Level(node)) {
    case 0:
        if (!GlobalOption.ShowLevel0)
            return false;
        params.Kind = QStringLiteral("%");
        params.Owner = everyOrLogin;
        break;
    case 1:
        if (!GlobalOption.ShowLevel1)
            return false;
        params.Kind = usersFirst ? QStringLiteral("%") : node->text(0);
        params.Owner = usersFirst ? node->text(0) : everyOrLogin;
        break;
    default:
        params.Kind = usersFirst ? node->text(0) : node->parent()->text(0);
        params.Owner = usersFirst ? node->parent()->text(0) : node->text(0);
        break;
    }
    return true;
}

void TObjectPane::ShowObject(bool IsGrep)
{
    // asked for again while the list is being filled (the Esc test lets other work run): listed after the fill
    if (FFilling) {
        FTreeChangeTimer->start();
        return;
    }
    // this listing is of the node now selected: a change of node still waiting for its delay is listed with it,
    // and must not list it again later, replacing the list and its selection under the user
    FTreeChangeTimer->stop();
    const TSqlWaitCursor cursor;
    const auto listed = qScopeGuard([this] {
        if (OnListed)
            OnListed();
    });
    SaveColumnWidths();
    {
        const QScopedValueRollback<bool> detached(FObjectChangeAttached, false);
        FOwner.qryObject->setSql(QString());
        lstObject->clear();
        lstObject->setColumnCount(0);
    }
    TObjectListingParams params;
    QTreeWidgetItem* node = lstTree->Selected();
    if (!node || !NodeListing(node, params)) {
        if (TMainWindowAccess* main = MainWindow())
            main->SetDefMessage();
        return;
    }
    params.Disp = FOwner.Disp;
    params.ChosenUsers = ChosenTreeUsers(FOwner.dbsMain.params().database());
    params.FindText = cmbFind->currentText();
    params.Find = GlobalOption.Find;
    params.FindAuto = GlobalOption.FindAuto;
    params.IsGrep = IsGrep;
    params.DBVer = FOwner.DBVer;
    params.DBVerEx = FOwner.DBVerEx;
    params.DBAMODE = FOwner.DBAMODE;
    params.TreeData = GlobalOption.TreeData;
    params.ShowFragment = btnShowFragment->isChecked();
    const TObjectListing listing = BuildObjectListing(params);
    if (FindTextApplies(params))
        UpdateFindHistory();
    FViewType = listing.ViewType;
    ShowColumns(listing);
    FBusyRetryTimer->stop();
    try {
        Fill(listing);
    } catch (const platform::db::DatabaseError& error) {
        if (!platform::db::IsConnectionBusy(error))
            throw;
        // A listing cut short by another window's statement is not shown in part, nor is the user told to try
        // again: it comes whole by itself once that statement ends.
        lstObject->clear();
        FBusyRetryTimer->start();
    }
}

void TObjectPane::UpdateFindHistory()
{
    const QString text = cmbFind->currentText();
    QStringList history;
    for (int i = 0; i < cmbFind->count(); ++i)
        history.append(cmbFind->itemText(i));
    const auto at = history.indexOf(text);
    if (at >= 0)
        history.removeAt(at);
    history.prepend(text);
    history = history.mid(0, kFindHistorySize);
    cmbFind->clear();
    cmbFind->addItems(history);
    cmbFind->setCurrentIndex(0);
    SaveMruList(kHistoryName, kHistoryName, history);
}

void TObjectPane::ShowColumns(const TObjectListing& listing)
{
    TklRegistry reg;
    const bool open = reg.openKey(TklForm::FormSettingsKey(kColumnWidthSettings), true);
    QList<TklColumn> columns;
    for (const TObjectListColumn& column : listing.Columns) {
        columns.append(
            { column.Caption, open ? reg.GetInteger(column.WidthName, column.DefaultWidth) : column.DefaultWidth,
                column.RightAligned ? Qt::AlignRight : Qt::AlignLeft });
    }
    if (open)
        reg.closeKey();
    SetColumns(*lstObject, columns);
    SetObjectListReport(FReport);
}

void TObjectPane::Fill(const TObjectListing& listing)
{
    const QScopedValueRollback<bool> detached(FObjectChangeAttached, false);
    const QScopedValueRollback<bool> filling(FFilling, true);
    const TLoopMessage loopMessage;
    loopMessage.Show(0, 0);
    const bool progress = GlobalOption.Progress;
    QList<QTreeWidgetItem*> items;
    const auto finish = qScopeGuard([&] {
        lstObject->addTopLevelItems(items);
        lstObject->setUpdatesEnabled(true);
        FOwner.qryObject->close();
    });
    if (!progress)
        lstObject->setUpdatesEnabled(false);
    FOwner.qryObject->setSql(listing.SQL);
    FOwner.qryObject->open();
    QHash<int, QIcon> pictures;
    QElapsedTimer sinceBreak;
    sinceBreak.start();
    while (!FOwner.qryObject->eof()) {
        // now and then: the Esc test and, with the progress display, the rows read so far shown
        if (sinceBreak.elapsed() >= kFillSliceMs) {
            if (progress) {
                lstObject->addTopLevelItems(std::exchange(items, {}));
                window()->repaint();
            }
            if (EscapePressed())
                break;
            sinceBreak.restart();
        }
        items.append(NewItem(listing, pictures));
        FOwner.qryObject->next();
    }
    lstObject->addTopLevelItems(std::exchange(items, {}));
    lstObject->CustomSort();
}

QTreeWidgetItem* TObjectPane::NewItem(const TObjectListing& listing, QHash<int, QIcon>& pictures) const
{
    platform::db::Query& query = *FOwner.qryObject;
    const int fieldCount = query.fieldCount();
    QStringList texts;
    texts.reserve(fieldCount - 1);
    texts.append(query.field(1).asString());
    for (int i = 2; i < fieldCount; ++i) {
        if (i != listing.FragmentField)
            texts.append(FieldText(query.field(i)));
        else if (listing.FragmentShown)
            texts.append(QString());
    }
    auto* item = new QTreeWidgetItem(texts);
    const int kind = ObjectTypeCode(query.field(0).asString());
    if (kind >= 0) {
        auto picture = pictures.find(kind);
        if (picture == pictures.end())
            picture = pictures.insert(kind, MainWindowPicture(kind));
        item->setIcon(0, *picture);
    }
    item->setData(0, kKindRole, kind);
    return item;
}

void TObjectPane::SaveColumnWidths()
{
    if (lstObject->columnCount() == 0 || FViewType.isEmpty())
        return;
    TklRegistry reg;
    if (!reg.openKey(TklForm::FormSettingsKey(kColumnWidthSettings), true))
        return;
    for (int i = 0; i < lstObject->columnCount(); ++i) {
        // a plain list hides the columns: their widths stay as they were stored
        if (!lstObject->isColumnHidden(i))
            reg.writeInteger(FViewType + QString::number(i), lstObject->columnWidth(i));
    }
    reg.closeKey();
}

void TObjectPane::InitTree()
{
    (GlobalOption.TreeSort == 1 ? btnTree2 : btnTree1)->setChecked(true);
    {
        const QSignalBlocker blocker(cmbTree);
        cmbTree->setCurrentIndex(FOwner.Disp);
    }
    ShowTree();
}

void TObjectPane::InitList()
{
    btnLevel0->setChecked(GlobalOption.ShowLevel0);
    btnLevel1->setChecked(GlobalOption.ShowLevel1);
    SetObjectListReport(!MainWindow() || MainWindow()->ObjectListsAsReport());
    pnlFind->setVisible(GlobalOption.Find);
    static_cast<TklComboBox*>(cmbFind)->SetCharCase(GlobalOption.UseLowerName ? ecNormal : ecUpperCase);
    lstObject->setSelectionBehavior(
        GlobalOption.RowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    btnShowFragment->setChecked(GlobalOption.ShowFragment);
    QStringList history;
    LoadMruList(kHistoryName, kHistoryName, history);
    const QSignalBlocker blocker(cmbFind);
    cmbFind->clear();
    cmbFind->addItems(history);
    cmbFind->setCurrentIndex(-1);
    cmbFind->clearEditText();
}

QList<TObjectPane::TSelectedObject> TObjectPane::SelectedObjects() const
{
    QList<TSelectedObject> objects;
    for (int i = 0; i < lstObject->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstObject->topLevelItem(i);
        if (item->isSelected())
            objects.append({ item, ItemKind(item), item->text(1), item->text(0) });
    }
    return objects;
}

int TObjectPane::ObjectCount() const
{
    return lstObject->topLevelItemCount();
}

int TObjectPane::SelectedObjectCount() const
{
    // the items' own flags: the view's list of selected items costs time by the square of a long list's length
    int count = 0;
    for (int i = 0; i < lstObject->topLevelItemCount(); ++i)
        count += lstObject->topLevelItem(i)->isSelected() ? 1 : 0;
    return count;
}

void TObjectPane::SetObjectListReport(bool report)
{
    FReport = report;
    lstObject->setHeaderHidden(!report);
    for (int i = 1; i < lstObject->columnCount(); ++i)
        lstObject->setColumnHidden(i, !report);
}

int TObjectPane::ItemKind(const QTreeWidgetItem* item)
{
    if (!item)
        return -1;
    const QVariant kind = item->data(0, kKindRole);
    return kind.isValid() ? kind.toInt() : -1;
}

QString ObjectTreeKey(const QString& database)
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\OBJECTTREE\\") + database;
}
