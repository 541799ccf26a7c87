#include "workbench/tools/ffield.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/sqlformatter.h"
#include "workbench/tools/objectkindbuttons.h"
#include "workbench/tools/toolwindowplacement.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ffieldmsg {
const QString CaptionFormat = QStringLiteral("表・列 - %1 @ %2");
const QString Find = QStringLiteral("検索");
const QString Copy = QStringLiteral("コピー(&C)");
const QString CopyHint = QStringLiteral("コピー");
const QString Exit = QStringLiteral("終了(&X)");
const QString CopySelect = QStringLiteral("SELECT文生成");
const QString CopyInsert = QStringLiteral("INSERT文生成");
const QString CopyUpdate = QStringLiteral("UPDATE文生成");
const QString ColumnName = QStringLiteral("名前");
const QString ColumnType = QStringLiteral("型");
const QString AliasCaption = QStringLiteral("別名の指定");
const QString AliasPrompt = QStringLiteral(" の別名を指定して下さい。");
} // namespace ffieldmsg

namespace ffieldconst {
const QString SettingsName = QStringLiteral("FIELD");
constexpr int SynonymKind = 60;
constexpr int KeyPicture = 46;
constexpr int KindRole = Qt::UserRole;
constexpr int CommentRole = Qt::UserRole + 1;

QString trimmedAlias(const QString& text)
{
    QString alias = text;
    while (!alias.isEmpty() && QStringLiteral(" \t\r\n").contains(alias.front()))
        alias.remove(0, 1);
    while (!alias.isEmpty() && QStringLiteral(" \t\r\n").contains(alias.back()))
        alias.chop(1);
    return alias;
}
} // namespace ffieldconst

TfrmField* TfrmField::ShowWindow(TfrmObject* AOwner, const QString& TableSchema, const QString& TableName)
{
    const TSqlWaitCursor wait;
    auto* window = qobject_cast<TfrmField*>(AOwner->FieldWindow.data());
    if (!window) {
        window = new TfrmField(AOwner);
        AOwner->FieldWindow = window;
    }
    const QString login = AOwner->dbsMain.params().userName();
    QStringList users;
    AOwner->GetUser(users, true);
    if (!users.contains(QStringLiteral("PUBLIC")))
        users.append(QStringLiteral("PUBLIC"));
    users.sort();
    window->cmbOwner->clear();
    window->cmbOwner->addItems(users);
    window->cmbOwner->setCurrentIndex(window->cmbOwner->findText(login, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (!TableSchema.isEmpty() && TableSchema != window->cmbOwner->currentText())
        window->cmbOwner->setCurrentIndex(
            window->cmbOwner->findText(TableSchema, Qt::MatchExactly | Qt::MatchCaseSensitive));
    const TEditCharCase findCase = GlobalOption.UseLowerName ? ecNormal : ecUpperCase;
    window->txtFindTable->SetCharCase(findCase);
    window->txtFindColumn->SetCharCase(findCase);
    window->FillTableList();
    if (!TableName.isEmpty() && !window->SelectTable(TableName)) {
        window->cmbOwner->setCurrentIndex(
            window->cmbOwner->findText(QStringLiteral("PUBLIC"), Qt::MatchExactly | Qt::MatchCaseSensitive));
        window->FillTableList();
        if (!window->SelectTable(TableName)) {
            window->cmbOwner->setCurrentIndex(
                window->cmbOwner->findText(login, Qt::MatchExactly | Qt::MatchCaseSensitive));
            window->FillTableList();
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
    window->lstTable->setFocus();
    if (QListWidgetItem* current = window->lstTable->currentItem()) {
        current->setSelected(true);
        window->FillColumnList();
    }
    return window;
}

TfrmField::TfrmField(TfrmObject* AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , FOwner(AOwner)
    , FDictionary(*AOwner)
{
    setObjectName(QStringLiteral("frmField"));
    resize(484, 385);
    setupUi();
    const platform::db::ConnectionParams& params = AOwner->dbsMain.params();
    setWindowTitle(ffieldmsg::CaptionFormat.arg(params.userName(), params.database()));
    setWindowIcon(MainWindowPicture(12));
    ReadSettings();
}

TfrmField::~TfrmField()
{
    WriteSettings();
}

void TfrmField::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto* topLayout = new QGridLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);

    popField = new QMenu(this);
    popField->setObjectName(QStringLiteral("popField"));
    mnuCopy = popField->addAction(MainWindowPicture(21), ffieldmsg::Copy);
    mnuCopy->setStatusTip(ffieldmsg::CopyHint);
    if (TMainWindowAccess* main = MainWindow())
        if (const QAction* copy = main->Widget()->findChild<QAction*>(QStringLiteral("actEditCopy")))
            mnuCopy->setShortcut(copy->shortcut());
    addAction(mnuCopy);
    popField->addSeparator();
    mnuCopySelect = popField->addAction(ffieldmsg::CopySelect);
    mnuCopyInsert = popField->addAction(ffieldmsg::CopyInsert);
    mnuCopyUpdate = popField->addAction(ffieldmsg::CopyUpdate);
    const auto bind = [this](QAction* action, void (TfrmField::*slot)()) {
        connect(action, &QAction::triggered, this, [this, slot] { RunCommand([this, slot] { (this->*slot)(); }); });
    };
    bind(mnuCopy, &TfrmField::mnuCopyClick);
    bind(mnuCopySelect, &TfrmField::mnuCopySelectClick);
    bind(mnuCopyInsert, &TfrmField::mnuCopyInsertClick);
    bind(mnuCopyUpdate, &TfrmField::mnuCopyUpdateClick);

    tolCmd = new QToolBar(top);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCopy = new QToolButton(tolCmd);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setDefaultAction(mnuCopy);
    btnCopy->setMenu(popField);
    btnCopy->setPopupMode(QToolButton::MenuButtonPopup);
    btnCopy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addWidget(btnCopy);
    btnExit = tolCmd->addAction(MainWindowPicture(42), ffieldmsg::Exit, this, &QWidget::close);
    tolOption = new QToolBar(top);
    const TObjectKindButtons kinds = AddObjectKindButtons(*tolOption, [this] { FillTableList(); });
    btnTable = kinds.Table;
    btnView = kinds.View;
    btnSynonym = kinds.Synonym;
    cmbOwner = new TklComboBox(top);
    cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    cmbOwner->SetCharCase(ecUpperCase);
    cmbOwner->setMaxVisibleItems(20);
    connect(cmbOwner, &QComboBox::activated, this, [this] { RunCommand([this] { FillTableList(); }); });
    txtFindTable = new TklStrEdit(top);
    txtFindTable->setObjectName(QStringLiteral("txtFindTable"));
    txtFindColumn = new TklStrEdit(top);
    txtFindColumn->setObjectName(QStringLiteral("txtFindColumn"));
    for (TklStrEdit* edit : { txtFindTable, txtFindColumn })
        edit->installEventFilter(this);
    topLayout->addWidget(new QLabel(ffieldmsg::Find, top), 0, 0);
    topLayout->addWidget(tolCmd, 0, 1);
    topLayout->addWidget(cmbOwner, 0, 2);
    topLayout->addWidget(tolOption, 0, 3);
    topLayout->addWidget(txtFindTable, 1, 0, 1, 2);
    topLayout->addWidget(txtFindColumn, 1, 2, 1, 2);
    layout->addWidget(top);

    spl1 = new QSplitter(this);
    spl1->setObjectName(QStringLiteral("spl1"));
    lstTable = new QListWidget(spl1);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTable->setSortingEnabled(true);
    lstTable->setMinimumWidth(30);
    connect(spl1, &QSplitter::splitterMoved, this, [this] { FTableWidth = lstTable->width(); });
    lstTable->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* pnlColumn = new QWidget(spl1);
    pnlColumn->setObjectName(QStringLiteral("pnlColumn"));
    auto* columnLayout = new QVBoxLayout(pnlColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    lstColumn = new TklListView(pnlColumn);
    lstColumn->setObjectName(QStringLiteral("lstColumn"));
    lstColumn->setColumnCount(2);
    lstColumn->setHeaderLabels({ ffieldmsg::ColumnName, ffieldmsg::ColumnType });
    lstColumn->setRootIsDecorated(false);
    lstColumn->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstColumn->setContextMenuPolicy(Qt::CustomContextMenu);
    lstColumn->header()->resizeSection(0, 111);
    lstColumn->header()->resizeSection(1, 112);
    columnLayout->addWidget(lstColumn);
    spl1->setSizes({ 217, 267 });
    layout->addWidget(spl1, 1);

    for (QWidget* list : { static_cast<QWidget*>(lstTable), static_cast<QWidget*>(lstColumn) })
        connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { popField->popup(list->mapToGlobal(at)); });
    connect(lstTable, &QListWidget::itemSelectionChanged, this, [this] { RunCommand([this] { FillColumnList(); }); });
    connect(lstColumn, &QTreeWidget::itemClicked, this, [this] { lstColumnClick(); });
}

bool TfrmField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == txtFindTable)
                RunCommand([this] { FillTableList(); });
            else if (watched == txtFindColumn)
                RunCommand([this] { FillColumnList(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmField::FillTableList()
{
    const TSqlWaitCursor wait;
    const QSignalBlocker block(lstTable);
    lstTable->setUpdatesEnabled(false);
    lstColumn->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] {
        lstTable->setUpdatesEnabled(true);
        lstColumn->setUpdatesEnabled(true);
    });
    lstTable->clear();
    lstColumn->clear();
    const QString find = txtFindTable->text();
    const TFieldDictionary::TObjectKinds kinds { btnTable->isChecked(), btnView->isChecked(), btnSynonym->isChecked() };
    for (const auto& entry : FDictionary.ReadObjects(cmbOwner->currentText(), kinds)) {
        if (!find.trimmed().isEmpty() && !entry.Name.contains(find))
            continue;
        const int kind = ObjectTypeCode(entry.Type);
        auto* item = new QListWidgetItem(MainWindowPicture(kind), entry.Name);
        item->setData(ffieldconst::KindRole, kind);
        lstTable->addItem(item);
    }
}

bool TfrmField::SelectTable(const QString& name)
{
    for (int i = 0; i < lstTable->count(); ++i) {
        if (lstTable->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker block(lstTable);
            lstTable->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

QStringList TfrmField::SelectedTables() const
{
    QStringList tables;
    for (int i = 0; i < lstTable->count(); ++i)
        if (lstTable->item(i)->isSelected())
            tables.append(lstTable->item(i)->text());
    return tables;
}

QStringList TfrmField::SelectedColumns() const
{
    QStringList columns;
    for (int i = 0; i < lstColumn->topLevelItemCount(); ++i)
        if (lstColumn->topLevelItem(i)->isSelected())
            columns.append(lstColumn->topLevelItem(i)->text(0));
    return columns;
}

void TfrmField::FillColumnList()
{
    QList<const QListWidgetItem*> selected;
    for (int i = 0; i < lstTable->count(); ++i)
        if (lstTable->item(i)->isSelected())
            selected.append(lstTable->item(i));
    if (selected.isEmpty())
        return;
    const TSqlWaitCursor wait;
    lstColumn->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { lstColumn->setUpdatesEnabled(true); });
    lstColumn->clear();
    const QString find = txtFindColumn->text();
    for (const QListWidgetItem* table : std::as_const(selected)) {
        const bool synonym = table->data(ffieldconst::KindRole).toInt() == ffieldconst::SynonymKind;
        for (const auto& column : FDictionary.ReadColumns(cmbOwner->currentText(), table->text(), synonym)) {
            if (!find.trimmed().isEmpty() && !column.Name.contains(find))
                continue;
            const QString caption = selected.size() > 1 ? table->text() + u'.' + column.Name : column.Name;
            auto* item = new QTreeWidgetItem(lstColumn, { caption, column.TypeText });
            if (column.Key)
                item->setIcon(0, MainWindowPicture(ffieldconst::KeyPicture));
            item->setData(0, ffieldconst::CommentRole, column.Comment);
        }
    }
    mnuCopyInsert->setEnabled(selected.size() == 1);
    mnuCopyUpdate->setEnabled(selected.size() == 1);
}

void TfrmField::lstColumnClick()
{
    const QTreeWidgetItem* item = lstColumn->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString comment = item->data(0, ffieldconst::CommentRole).toString();
    if (!comment.isEmpty())
        setToolTip(comment);
}

bool TfrmField::AskAliases(QList<TFieldTable>& tables) const
{
    tables.clear();
    const QStringList names = SelectedTables();
    for (const QString& name : names) {
        QString alias = name;
        if (names.size() > 1 && !InputDialog(ffieldmsg::AliasCaption, name + ffieldmsg::AliasPrompt, alias, false))
            return false;
        tables.append({ name, names.size() > 1 ? ffieldconst::trimmedAlias(alias) : QString() });
    }
    return true;
}

QString TfrmField::OwnerPrefix() const
{
    const QString owner = cmbOwner->currentText();
    return FOwner->dbsMain.params().userName() != owner ? QuoteIdentifier(owner) + u'.' : QString();
}

void TfrmField::CopyFormatted(const QString& text) const
{
    QApplication::clipboard()->setText(FormatSQL(text));
}

void TfrmField::mnuCopyClick()
{
    if (lstTable->hasFocus()) {
        QStringList quoted;
        for (const QString& table : SelectedTables())
            quoted.append(QuoteIdentifier(table));
        QApplication::clipboard()->setText(quoted.join(u','));
        return;
    }
    if (!lstColumn->hasFocus())
        return;
    QList<TFieldTable> tables;
    if (!AskAliases(tables))
        return;
    QApplication::clipboard()->setText(FieldColumnEntries(SelectedColumns(), tables).join(u','));
}

void TfrmField::mnuCopySelectClick()
{
    if (SelectedTables().isEmpty())
        return;
    QList<TFieldTable> tables;
    if (!AskAliases(tables))
        return;
    CopyFormatted(SelectSkeleton(OwnerPrefix(), tables, FieldColumnEntries(SelectedColumns(), tables)));
}

void TfrmField::mnuCopyInsertClick()
{
    if (SelectedTables().size() != 1 || !lstTable->currentItem())
        return;
    CopyFormatted(InsertSkeleton(OwnerPrefix(), lstTable->currentItem()->text(), SelectedColumns()));
}

void TfrmField::mnuCopyUpdateClick()
{
    if (SelectedTables().size() != 1 || !lstTable->currentItem())
        return;
    CopyFormatted(UpdateSkeleton(OwnerPrefix(), lstTable->currentItem()->text(), SelectedColumns()));
}

void TfrmField::ReadSettings()
{
    TklRegistry reg;
    if (!RestoreToolWindowPlacement(*this, reg, ffieldconst::SettingsName, TPlacementOrigin::AtCursor))
        return;
    const int tableWidth = std::max(30, reg.GetInteger(QStringLiteral("TableWidth"), lstTable->width()));
    spl1->setSizes({ tableWidth, std::max(width() - tableWidth, 1) });
    FTableWidth = tableWidth;
}

void TfrmField::hideEvent(QHideEvent* event)
{
    FTableWidth = lstTable->width();
    QWidget::hideEvent(event);
}

void TfrmField::WriteSettings()
{
    TklRegistry reg;
    if (StoreToolWindowPlacement(*this, reg, ffieldconst::SettingsName) && FTableWidth > 0)
        reg.writeInteger(QStringLiteral("TableWidth"), FTableWidth);
}
