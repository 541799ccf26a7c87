#include "tableeditors/editor/rcross.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/forms/klforms.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace {

namespace rcrossmsg {
const QString KindGroup = QStringLiteral(" 表示対象オブジェクト ");
const QString ReferencesHeading = QStringLiteral(" 【 参　照 】");
const QString ReferencedByHeading = QStringLiteral(" 【 被参照 】");
const QString OpenObject = QStringLiteral("オブジェクト情報を表示");
const QString ExpandOne = QStringLiteral("開く");
const QString CollapseOne = QStringLiteral("閉じる");
const QString ExpandAll = QStringLiteral("全て開く");
const QString CollapseAll = QStringLiteral("全て閉じる");
} // namespace rcrossmsg

struct KindButton
{
    const char* name;
    QString hint;
    int picture;
    QList<int> kinds;
};

const std::array<KindButton, TfraCross::kKindButtons>& kindButtons()
{
    static const std::array<KindButton, TfraCross::kKindButtons> buttons { {
        { "btnTree1Table", QStringLiteral("テーブル"), 45, { 45 } },
        { "btnTree1Index", QStringLiteral("インデックス"), 46, { 46 } },
        { "btnTree1View", QStringLiteral("ビュー"), 47, { 47 } },
        { "btnTree1Proc", QStringLiteral("プロシージャ"), 51, { 51 } },
        { "btnTree1Func", QStringLiteral("ファンクション"), 52, { 52 } },
        { "btnTree1Pack", QStringLiteral("パッケージ"), 53, { 53, 54 } },
        { "btnTree1Type", QStringLiteral("タイプ"), 55, { 55, 56 } },
        { "btnTree1Trigger", QStringLiteral("トリガー"), 57, { 57 } },
        { "btnTree1Seq", QStringLiteral("シーケンス"), 58, { 58 } },
        { "btnTree1Cluster", QStringLiteral("クラスタ"), 59, { 59 } },
        { "btnTree1Synonym", QStringLiteral("シノニム"), 60, { 60 } },
        { "btnTree1Mview", QStringLiteral("マテリアライズドビュー"), 61, { 61 } },
    } };
    return buttons;
}

constexpr int kOpenPicture = 17;
constexpr int kPackage = 53;
constexpr int kPackageBody = 54;
constexpr int kCodeRole = Qt::UserRole;

namespace rcrosssql {

// SYS.OBJ$.TYPE# as the kind names of the dictionary views.
QString objectKind(const QString& column)
{
    static const std::pair<int, const char*> kinds[]
        = { { 0, "NEXT OBJECT" }, { 1, "INDEX" }, { 2, "TABLE" }, { 3, "CLUSTER" }, { 4, "VIEW" }, { 5, "SYNONYM" },
              { 6, "SEQUENCE" }, { 7, "PROCEDURE" }, { 8, "FUNCTION" }, { 9, "PACKAGE" }, { 10, "NON-EXISTENT" },
              { 11, "PACKAGE BODY" }, { 12, "TRIGGER" }, { 13, "TYPE" }, { 14, "TYPE BODY" }, { 28, "JAVA SOURCE" },
              { 29, "JAVA CLASS" }, { 42, "MATERIALIZED VIEW" }, { 56, "JAVA DATA" } };
    QString text = QStringLiteral("DECODE(") + column;
    for (const auto& [number, name] : kinds)
        text += QStringLiteral(", %1, '%2'").arg(number).arg(QLatin1String(name));
    return text + QStringLiteral(", 'UNDEFINED')");
}

// The dependencies as ALL_DEPENDENCIES gives them, read from the SYS tables or the view.
QString dependencies(bool sysTables)
{
    if (!sysTables)
        return QStringLiteral("ALL_DEPENDENCIES");
    return QStringLiteral("(SELECT U1.NAME OWNER, O1.NAME NAME, %1 TYPE, U2.NAME REFERENCED_OWNER, O2.NAME "
                          "REFERENCED_NAME, %2 REFERENCED_TYPE FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1, "
                          "SYS.OBJ$ O2, SYS.USER$ U2 WHERE D.D_OBJ# = O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = "
                          "O2.OBJ# AND O2.OWNER# = U2.USER#)")
        .arg(objectKind(QStringLiteral("O1.TYPE#")), objectKind(QStringLiteral("O2.TYPE#")));
}

QString references(bool sysTables)
{
    return QStringLiteral("SELECT A.REFERENCED_OWNER, A.REFERENCED_NAME, A.REFERENCED_TYPE, A.TYPE, A.NAME FROM ( "
                          "SELECT OWNER, NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM %1 WHERE "
                          "OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE UNION SELECT TABLE_OWNER OWNER, "
                          "TABLE_NAME NAME, TABLE_TYPE TYPE, OWNER REFERENCED_OWNER, INDEX_NAME REFERENCED_NAME, "
                          "'INDEX' REFERENCED_TYPE FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME "
                          "AND TABLE_TYPE = :TYPE ) A ORDER BY A.REFERENCED_OWNER, A.REFERENCED_NAME")
        .arg(dependencies(sysTables));
}

QString referencedBy(bool sysTables)
{
    return QStringLiteral("SELECT DISTINCT OWNER, NAME, TYPE FROM %1 WHERE REFERENCED_OWNER = :OWNER AND "
                          "REFERENCED_NAME = :TABLE_NAME AND REFERENCED_TYPE = :TYPE ORDER BY OWNER, NAME")
        .arg(dependencies(sysTables));
}

const QString PackageBody = QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND "
                                           "OBJECT_NAME = :NAME AND OBJECT_TYPE = 'PACKAGE BODY'");
const QString DbaTablesProbe = QStringLiteral("SELECT * FROM SYS.USER$ WHERE ROWNUM = 1");

} // namespace rcrosssql

struct DependencyRow
{
    QString owner;
    QString name;
    QString type;
};

// Every row of a query on the connection window's shared query, read before the next query runs.
QList<DependencyRow> readRows(TfrmObject& owner, const QString& text, const QStringList& params)
{
    platform::db::Query& query = owner.OpenSQL(text, params);
    QList<DependencyRow> rows;
    for (; !query.eof(); query.next())
        rows.append({ query.field(0).asString(), query.field(1).asString(), query.field(2).asString() });
    query.close();
    return rows;
}

bool hasRow(TfrmObject& owner, const QString& text, const QStringList& params)
{
    platform::db::Query& query = owner.OpenSQL(text, params);
    const bool found = !query.eof();
    query.close();
    return found;
}

QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int code)
{
    auto* node = new TklTreeNode(parent, text);
    node->setData(0, kCodeRole, code);
    if (code >= 0)
        node->setIcon(0, MainWindowPicture(code));
    return node;
}

QTreeWidgetItem* addRoot(TklTreeView* tree, const QString& text, int code)
{
    auto* node = new TklTreeNode(tree, text);
    node->setData(0, kCodeRole, code);
    node->setIcon(0, MainWindowPicture(code));
    return node;
}

void setExpandedBelow(QTreeWidgetItem* node, bool expanded)
{
    node->setExpanded(expanded);
    for (int i = 0; i < node->childCount(); ++i)
        setExpandedBelow(node->child(i), expanded);
}

QWidget* headedPanel(QWidget* parent, const QString& heading, TklTreeView* tree)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(heading, panel);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    layout->addWidget(label);
    layout->addWidget(tree, 1);
    return panel;
}

} // namespace

TfraCross::TfraCross(QWidget* AOwner)
    : QWidget(AOwner)
{
    setupUi();
}

void TfraCross::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(rcrossmsg::KindGroup, this);
    pnlTop = group;
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(4, 0, 4, 0);
    pnlTree1Obj = new QToolBar(group);
    pnlTree1Obj->setObjectName(QStringLiteral("pnlTree1Obj"));
    for (int i = 0; i < kKindButtons; ++i) {
        const KindButton& button = kindButtons()[size_t(i)];
        QAction* action = pnlTree1Obj->addAction(MainWindowPicture(button.picture), button.hint);
        action->setObjectName(QLatin1String(button.name));
        action->setToolTip(button.hint);
        action->setCheckable(true);
        action->setChecked(true);
        btnTree1[size_t(i)] = action;
    }
    groupLayout->addWidget(pnlTree1Obj);
    groupLayout->addStretch();
    layout->addWidget(group);

    splTree = new QSplitter(Qt::Horizontal, this);
    lstTree1 = new TklTreeView(splTree);
    lstTree1->setObjectName(QStringLiteral("lstTree1"));
    lstTree2 = new TklTreeView(splTree);
    lstTree2->setObjectName(QStringLiteral("lstTree2"));
    pnlTree1 = headedPanel(splTree, rcrossmsg::ReferencesHeading, lstTree1);
    pnlTree2 = headedPanel(splTree, rcrossmsg::ReferencedByHeading, lstTree2);
    splTree->addWidget(pnlTree1);
    splTree->addWidget(pnlTree2);
    splTree->setChildrenCollapsible(false);
    layout->addWidget(splTree, 1);

    popTree = new QMenu(this);
    mnuOpenObject = popTree->addAction(MainWindowPicture(kOpenPicture), rcrossmsg::OpenObject);
    connect(mnuOpenObject, &QAction::triggered, this, &TfraCross::OpenSelectedObject);
    popTree->addSeparator();
    connect(
        popTree->addAction(rcrossmsg::ExpandOne), &QAction::triggered, this, [this] { ExpandSelected(true, false); });
    connect(popTree->addAction(rcrossmsg::CollapseOne), &QAction::triggered, this,
        [this] { ExpandSelected(false, false); });
    connect(
        popTree->addAction(rcrossmsg::ExpandAll), &QAction::triggered, this, [this] { ExpandSelected(true, true); });
    connect(
        popTree->addAction(rcrossmsg::CollapseAll), &QAction::triggered, this, [this] { ExpandSelected(false, true); });

    for (TklTreeView* tree : { lstTree1, lstTree2 }) {
        tree->setHeaderHidden(true);
        tree->setIndentation(19);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint& at) { popTree->popup(tree->viewport()->mapToGlobal(at)); });
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelectedObject(); });
    }
}

void TfraCross::SplitWidth()
{
    const int half = (width() - splTree->handleWidth()) / 2;
    splTree->setSizes({ half, width() - splTree->handleWidth() - half });
}

void TfraCross::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SplitWidth();
}

void TfraCross::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    SplitWidth();
}

bool TfraCross::KindShown(int code) const
{
    for (int i = 0; i < kKindButtons; ++i) {
        if (kindButtons()[size_t(i)].kinds.contains(code))
            return btnTree1[size_t(i)]->isChecked();
    }
    return true;
}

bool TfraCross::ProbeDbaTables() const
{
    try {
        platform::db::Query probe(&FOwnerForm->dbsMain);
        probe.setSql(rcrosssql::DbaTablesProbe);
        probe.open();
        probe.close();
        return true;
    } catch (const platform::db::DatabaseError&) {
        return false;
    }
}

QString TfraCross::ShowData(const QString& Schema, const QString& ObjName)
{
    auto* host = HoldingForm(this);
    if (!host)
        return {};
    auto* connection = qobject_cast<TfrmObject*>(host->OwnerForm());
    if (!connection)
        return {};
    return ShowData(*connection, host->ObjType(), Schema, ObjName);
}

QString TfraCross::ShowData(TfrmObject& connection, int objType, const QString& Schema, const QString& ObjName)
{
    FOwnerForm = &connection;
    FObjType = objType;
    L_bAccessDbaTable = ProbeDbaTables();

    const TSqlWaitCursor cursor;
    struct TRedrawAtEnd
    {
        TfraCross& frame;
        ~TRedrawAtEnd()
        {
            frame.lstTree1->setUpdatesEnabled(true);
            frame.lstTree2->setUpdatesEnabled(true);
        }
    } redraw { *this };
    lstTree1->setUpdatesEnabled(false);
    lstTree2->setUpdatesEnabled(false);
    lstTree1->clear();
    lstTree2->clear();

    const QString rootText = Schema + u'.' + ObjName;
    QTreeWidgetItem* left = addRoot(lstTree1, rootText, FObjType);
    AddReferences(left, 0, Schema, ObjName, FObjType);
    setExpandedBelow(left, true);

    QString last;
    QTreeWidgetItem* right = addRoot(lstTree2, rootText, FObjType);
    AddReferencingObjects(right, 0, Schema, ObjName, FObjType, last);
    setExpandedBelow(right, true);
    return last;
}

void TfraCross::AddReferences(QTreeWidgetItem* node, int level, const QString& owner, const QString& name, int code)
{
    const bool sysTables = FOwnerForm->DBAMODE && L_bAccessDbaTable;
    const QList<DependencyRow> rows
        = readRows(*FOwnerForm, rcrosssql::references(sysTables), { owner, name, ObjectTypeName(code) });
    const int childLevel = level + 1;
    for (const DependencyRow& row : rows) {
        const int rowCode = ObjectTypeCode(row.type);
        const QString text = row.owner + u'.' + row.name;
        if (!KindShown(rowCode))
            continue;
        if (rowCode == kPackage && node->data(0, kCodeRole).toInt() == kPackageBody && node->text(0) == text)
            continue;
        if (text.toUpper() == QLatin1String("SYS.STANDARD"))
            continue;
        QTreeWidgetItem* child = addNode(node, text, rowCode);
        if (rowCode == kPackage && hasRow(*FOwnerForm, rcrosssql::PackageBody, { row.owner, row.name })) {
            QTreeWidgetItem* body = addNode(child, text, kPackageBody);
            if (childLevel + 1 < GlobalOption.CrossLevel)
                AddReferences(body, childLevel + 1, row.owner, row.name, kPackageBody);
            setExpandedBelow(body, true);
        }
        if (childLevel < GlobalOption.CrossLevel)
            AddReferences(child, childLevel, row.owner, row.name, rowCode);
        setExpandedBelow(child, true);
    }
}

void TfraCross::AddReferencingObjects(
    QTreeWidgetItem* node, int level, const QString& owner, const QString& name, int code, QString& last)
{
    const bool sysTables = FOwnerForm->DBAMODE && L_bAccessDbaTable;
    const QList<DependencyRow> rows
        = readRows(*FOwnerForm, rcrosssql::referencedBy(sysTables), { owner, name, ObjectTypeName(code) });
    const int childLevel = level + 1;
    for (const DependencyRow& row : rows) {
        const int rowCode = ObjectTypeCode(row.type);
        if (!KindShown(rowCode))
            continue;
        last = row.owner + u'.' + row.name;
        QTreeWidgetItem* child = addNode(node, last, rowCode);
        if (childLevel <= GlobalOption.CrossLevel)
            AddReferencingObjects(child, childLevel, row.owner, row.name, rowCode, last);
        setExpandedBelow(child, true);
    }
}

TklTreeView* TfraCross::ActiveTree() const
{
    for (TklTreeView* tree : { lstTree1, lstTree2 }) {
        if (tree->hasFocus())
            return tree;
    }
    return nullptr;
}

void TfraCross::OpenSelectedObject()
{
    TklTreeView* tree = ActiveTree();
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!node || !FOwnerForm)
        return;
    const QString text = node->text(0);
    const qsizetype dot = text.indexOf(u'.');
    FOwnerForm->OpenObject(
        node->data(0, kCodeRole).toInt(), text.left(dot), text.mid(dot + 1), GlobalOption.OpenMode, true, 0);
}

void TfraCross::ExpandSelected(bool expanded, bool allLevels)
{
    TklTreeView* tree = ActiveTree();
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!node)
        return;
    if (allLevels)
        setExpandedBelow(node, expanded);
    else
        node->setExpanded(expanded);
}

QString TfraCross::TreeText(const TklTreeView& tree)
{
    QStringList lines;
    const std::function<void(const QTreeWidgetItem*, int)> add = [&](const QTreeWidgetItem* node, int depth) {
        lines.append(QString(depth, QChar(0x3000)) + node->text(0));
        for (int i = 0; i < node->childCount(); ++i)
            add(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        add(tree.topLevelItem(i), 0);
    return lines.join(u'\n');
}
