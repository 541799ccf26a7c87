#include "datamove/import/importselection.h"

#include "connections/fobject.h"
#include "datamove/import/impparameters.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

namespace importselectionmsg {
const QString ModeGroup = QStringLiteral(" インポート方法 ");
const QStringList Modes
    = { QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"), QStringLiteral("テーブル指定") };
const QString List = QStringLiteral("一覧");
const QString UserGroup = QStringLiteral(" 対象ユーザー指定 ");
const QString TableGroup = QStringLiteral(" 対象テーブル指定 ");
const QString Add = QStringLiteral("追加");
const QString Delete = QStringLiteral("取消");
const QString NoUser = QStringLiteral("ユーザー名を指定して下さい。");
const QString NoTable = QStringLiteral("テーブル名を指定して下さい。");
const QString NoChosenUser = QStringLiteral("対象ユーザーを選択して下さい。");
const QString NoChosenTable = QStringLiteral("対象テーブルを選択して下さい。");
} // namespace importselectionmsg

QListWidget* ImportSortedList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(true);
    return list;
}

QPushButton* ImportButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QStringList ImportListLines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines.append(list.item(i)->text());
    return lines;
}

void ImportRemoveSelected(QListWidget& list)
{
    for (int i = list.count() - 1; i >= 0; --i) {
        if (list.item(i)->isSelected())
            delete list.takeItem(i);
    }
}

} // namespace

TImportSelection::TImportSelection(QWidget& page, QVBoxLayout& layout, QLayout& fileRow)
    : QObject(&page)
{
    auto* modes = new QGroupBox(importselectionmsg::ModeGroup, &page);
    auto* modeRow = new QHBoxLayout(modes);
    rdoMode = new QButtonGroup(modes);
    rdoMode->setObjectName(QStringLiteral("rdoMode"));
    for (const QString& caption : importselectionmsg::Modes) {
        auto* button = new QRadioButton(caption, modes);
        rdoMode->addButton(button, rdoMode->buttons().size());
        modeRow->addWidget(button);
    }
    layout.addWidget(modes);
    btnList = ImportButton(&page, "btnList", importselectionmsg::List);
    fileRow.addWidget(btnList);
    layout.addLayout(&fileRow);

    grpUser = new QGroupBox(importselectionmsg::UserGroup, &page);
    grpUser->setObjectName(QStringLiteral("grpUser"));
    auto* users = new QGridLayout(grpUser);
    lstUser = ImportSortedList(grpUser, "lstUser");
    lstUser->setFont(QFont(QStringLiteral("monospace")));
    txtFromUser = new QLineEdit(grpUser);
    txtFromUser->setObjectName(QStringLiteral("txtFromUser"));
    connect(txtFromUser, &QLineEdit::textEdited, txtFromUser, [this](const QString& text) {
        const int at = txtFromUser->cursorPosition();
        txtFromUser->setText(text.toUpper());
        txtFromUser->setCursorPosition(at);
    });
    cmbToUser = new QComboBox(grpUser);
    cmbToUser->setObjectName(QStringLiteral("cmbToUser"));
    cmbToUser->setMinimumWidth(160);
    btnAddUser = ImportButton(grpUser, "btnAddUser", importselectionmsg::Add);
    btnDelUser = ImportButton(grpUser, "btnDelUser", importselectionmsg::Delete);
    users->addWidget(lstUser, 0, 0, 1, 5);
    users->addWidget(txtFromUser, 1, 0);
    users->addWidget(new QLabel(QStringLiteral("→"), grpUser), 1, 1);
    users->addWidget(cmbToUser, 1, 2);
    users->addWidget(btnAddUser, 1, 3);
    users->addWidget(btnDelUser, 1, 4);

    grpTable = new QGroupBox(importselectionmsg::TableGroup, &page);
    grpTable->setObjectName(QStringLiteral("grpTable"));
    auto* tables = new QGridLayout(grpTable);
    lstTable = ImportSortedList(grpTable, "lstTable");
    txtFromTable = new QPlainTextEdit(grpTable);
    txtFromTable->setObjectName(QStringLiteral("txtFromTable"));
    txtFromTable->setMaximumHeight(60);
    btnAddTable = ImportButton(grpTable, "btnAddTable", importselectionmsg::Add);
    btnDelTable = ImportButton(grpTable, "btnDelTable", importselectionmsg::Delete);
    tables->addWidget(lstTable, 0, 0, 1, 3);
    tables->addWidget(txtFromTable, 1, 0);
    tables->addWidget(btnAddTable, 1, 1, Qt::AlignTop);
    tables->addWidget(btnDelTable, 1, 2, Qt::AlignTop);

    auto* groups = new QHBoxLayout;
    groups->addWidget(grpUser);
    groups->addWidget(grpTable);
    layout.addLayout(groups, 1);

    connect(rdoMode, &QButtonGroup::idClicked, this, [this] { rdoModeClick(); });
    connect(btnAddUser, &QPushButton::clicked, this, [this] { btnAddUserClick(); });
    connect(btnDelUser, &QPushButton::clicked, this, [this] { btnDelUserClick(); });
    connect(lstUser, &QListWidget::itemClicked, this, [this] { lstUserClick(); });
    connect(cmbToUser, &QComboBox::activated, this, [this] { cmbToUserChange(); });
    connect(btnAddTable, &QPushButton::clicked, this, [this] { btnAddTableClick(); });
    connect(btnDelTable, &QPushButton::clicked, this, [this] { btnDelTableClick(); });
    SetMode(Tables);
    rdoModeClick();
}

int TImportSelection::Mode() const
{
    return rdoMode->checkedId();
}

void TImportSelection::SetMode(int mode)
{
    if (QAbstractButton* button = rdoMode->button(mode))
        button->setChecked(true);
}

void TImportSelection::rdoModeClick()
{
    ClearLists();
    const int mode = Mode();
    grpUser->setVisible(mode == Users || mode == Tables);
    grpTable->setVisible(mode == Tables);
    btnList->setEnabled(mode == Users || mode == Tables);
    emit ModeChanged();
}

void TImportSelection::ClearLists()
{
    lstUser->clear();
    lstTable->clear();
}

void TImportSelection::FillTargetUsers(TfrmObject& connection)
{
    QStringList users;
    connection.GetUser(users, true);
    cmbToUser->clear();
    cmbToUser->addItems(users);
    cmbToUser->setCurrentIndex(-1);
}

void TImportSelection::AddUserLine(const QString& line)
{
    const QString source = MappingSource(line);
    for (int i = 0; i < lstUser->count(); ++i) {
        if (MappingSource(lstUser->item(i)->text()) == source) {
            lstUser->item(i)->setText(line);
            return;
        }
    }
    lstUser->addItem(line);
}

void TImportSelection::btnAddUserClick()
{
    const QString source = txtFromUser->text().trimmed();
    if (source.isEmpty()) {
        ShowMessageBox(importselectionmsg::NoUser, MB_OK | MB_ICONWARNING);
        txtFromUser->setFocus();
        return;
    }
    const QString target = cmbToUser->currentText().trimmed();
    AddUserLine(UserMappingLine(txtFromUser->text(), target.isEmpty() ? source : target));
}

void TImportSelection::btnDelUserClick()
{
    ImportRemoveSelected(*lstUser);
}

void TImportSelection::lstUserClick()
{
    const QListWidgetItem* item = lstUser->currentItem();
    if (!item)
        return;
    txtFromUser->setText(MappingSource(item->text()));
    cmbToUser->setCurrentIndex(cmbToUser->findText(MappingTarget(item->text()), Qt::MatchFixedString));
}

void TImportSelection::cmbToUserChange()
{
    const QString source = txtFromUser->text().trimmed();
    for (int i = 0; i < lstUser->count(); ++i) {
        if (MappingSource(lstUser->item(i)->text()) == source) {
            const QString target = cmbToUser->currentText().trimmed();
            lstUser->item(i)->setText(UserMappingLine(source, target.isEmpty() ? source : target));
            return;
        }
    }
}

void TImportSelection::btnAddTableClick()
{
    const QString typed = txtFromTable->toPlainText();
    if (typed.trimmed().isEmpty()) {
        ShowMessageBox(importselectionmsg::NoTable, MB_OK | MB_ICONWARNING);
        txtFromTable->setFocus();
        return;
    }
    for (int i = 0; i < lstTable->count(); ++i) {
        if (lstTable->item(i)->text().trimmed() == typed.trimmed())
            return;
    }
    for (const QString& line : typed.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts))
        lstTable->addItem(line);
}

void TImportSelection::btnDelTableClick()
{
    ImportRemoveSelected(*lstTable);
}

void TImportSelection::ChooseUsers(const QStringList& users)
{
    lstUser->clear();
    for (const QString& user : users)
        lstUser->addItem(UserMappingLine(user, user.trimmed()));
}

void TImportSelection::ChooseTables(const QStringList& entries)
{
    lstUser->clear();
    lstTable->clear();
    QStringList owners;
    QStringList tables;
    for (const QString& entry : entries) {
        const QString owner = entry.section(u'.', 0, 0).trimmed();
        const QString table = entry.section(u'.', 1).trimmed();
        if (!owners.contains(owner))
            owners.append(owner);
        if (!tables.contains(table))
            tables.append(table);
    }
    lstTable->addItems(tables);
    for (const QString& owner : std::as_const(owners))
        lstUser->addItem(UserMappingLine(owner, owner));
}

QWidget* TImportSelection::MissingChoice(QString& warning) const
{
    const int mode = Mode();
    if (mode != Full && lstUser->count() == 0) {
        warning = importselectionmsg::NoChosenUser;
        return lstUser;
    }
    if (mode == Tables && lstTable->count() == 0) {
        warning = importselectionmsg::NoChosenTable;
        return lstTable;
    }
    return nullptr;
}

void TImportSelection::StoreLines(QString& users, QString& tables) const
{
    users = UserLines().join(QStringLiteral("\r\n"));
    tables = TableLines().join(QStringLiteral("\r\n"));
}

QStringList TImportSelection::UserLines() const
{
    return ImportListLines(*lstUser);
}

QStringList TImportSelection::TableLines() const
{
    return ImportListLines(*lstTable);
}

void TImportSelection::ShowLines(const QString& users, const QString& tables)
{
    const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    ClearLists();
    lstUser->addItems(users.split(lineBreak, Qt::SkipEmptyParts));
    lstTable->addItems(tables.split(lineBreak, Qt::SkipEmptyParts));
}
