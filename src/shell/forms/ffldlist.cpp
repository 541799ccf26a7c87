#include "shell/forms/ffldlist.h"

#include "shell/forms/klmodal.h"
#include "shell/klfindnext.h"
#include "shell/klsub.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString ffldlistSettingsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\FIELDLIST");
}

// Moves the item at row from one list to the end of the other, unselected.
void moveItem(QListWidget& from, int row, QListWidget& to)
{
    QListWidgetItem* item = from.takeItem(row);
    to.addItem(item);
    item->setSelected(false);
}

void moveSelected(QListWidget& from, QListWidget& to)
{
    for (int i = 0; i < from.count();) {
        if (from.item(i)->isSelected())
            moveItem(from, i, to);
        else
            ++i;
    }
}

void moveAll(QListWidget& from, QListWidget& to)
{
    while (from.count() > 0)
        moveItem(from, 0, to);
}

} // namespace

TfrmFieldList::TfrmFieldList(QWidget* owner)
    : QDialog(owner)
{
    setupUi();
}

void TfrmFieldList::setupUi()
{
    setObjectName(QStringLiteral("frmFieldList"));
    setWindowTitle(QStringLiteral("項目一覧"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto side = [this, lists](const QString& caption, const QString& hint, QLineEdit*& search, QListWidget*& list) {
        auto* column = new QVBoxLayout;
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(caption, this));
        search = new QLineEdit(this);
        bar->addWidget(search, 1);
        auto* find = new QToolButton(this);
        find->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
        find->setToolTip(hint);
        bar->addWidget(find);
        column->addLayout(bar);
        list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        column->addWidget(list, 1);
        lists->addLayout(column, 1);
        connect(find, &QToolButton::clicked, this, [search, list] { FindNextInListBox(*search, *list); });
        connect(search, &QLineEdit::returnPressed, this, [search, list] { FindNextInListBox(*search, *list); });
    };
    side(QStringLiteral(" 表示する項目"), QStringLiteral("表示する項目を検索"), txtSelect, lstSelect);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    const std::pair<const char*, void (TfrmFieldList::*)()> moves[]
        = { { "全て追加", &TfrmFieldList::AddAll }, { "追加", &TfrmFieldList::Add }, { "削除", &TfrmFieldList::Remove },
              { "全て削除", &TfrmFieldList::RemoveAll } };
    for (const auto& [text, slot] : moves) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(text));
        connect(b, &QToolButton::clicked, this, slot);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    lists->insertLayout(1, buttons);
    side(QStringLiteral("選択可能な項目"), QStringLiteral("選択可能な項目を検索"), txtAll, lstAll);
    layout->addLayout(lists, 1);
    connect(lstAll, &QListWidget::itemDoubleClicked, this, &TfrmFieldList::Add);
    connect(lstSelect, &QListWidget::itemDoubleClicked, this, &TfrmFieldList::Remove);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* ok = new QPushButton(QStringLiteral("選択(&S)"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる(&X)"), this);
    bottom->addWidget(ok);
    bottom->addWidget(close);
    bottom->addStretch();
    layout->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(484, 395);
}

void TfrmFieldList::Fill(const QStringList& tableColumns, const QStringList& chosen)
{
    lstSelect->clear();
    lstAll->clear();
    for (const QString& column : tableColumns) {
        const bool picked = chosen.contains(column, Qt::CaseInsensitive)
            || chosen.contains(QuoteIdentifier(column), Qt::CaseInsensitive);
        (picked ? lstSelect : lstAll)->addItem(column);
    }
    if (lstAll->count() == 0)
        RemoveAll();
}

QStringList TfrmFieldList::Chosen() const
{
    QStringList names;
    for (int i = 0; i < lstSelect->count(); ++i)
        names << lstSelect->item(i)->text();
    return names;
}

void TfrmFieldList::Add()
{
    moveSelected(*lstAll, *lstSelect);
}

void TfrmFieldList::Remove()
{
    moveSelected(*lstSelect, *lstAll);
}

void TfrmFieldList::AddAll()
{
    moveAll(*lstAll, *lstSelect);
}

void TfrmFieldList::RemoveAll()
{
    moveAll(*lstSelect, *lstAll);
}

void TfrmFieldList::LoadSettings()
{
    TklRegistry& registry = GlobalRegistry();
    if (!registry.openKey(ffldlistSettingsKey(), false))
        return;
    if (registry.GetInteger(QStringLiteral("WindowState"), 0) == 2) {
        setWindowState(Qt::WindowMaximized);
    } else {
        resize(registry.GetInteger(QStringLiteral("Width"), width()),
            registry.GetInteger(QStringLiteral("Height"), height()));
    }
    registry.closeKey();
}

void TfrmFieldList::SaveSettings()
{
    TklRegistry& registry = GlobalRegistry();
    if (!registry.openKey(ffldlistSettingsKey(), true))
        return;
    const bool maximized = windowState() & Qt::WindowMaximized;
    registry.writeInteger(QStringLiteral("WindowState"), maximized ? 2 : 0);
    if (!maximized) {
        registry.writeInteger(QStringLiteral("Width"), width());
        registry.writeInteger(QStringLiteral("Height"), height());
    }
    registry.closeKey();
}

void TfrmFieldList::ShowWindow(QWidget* connectionWindow, platform::db::Connection& connection, const QString& schema,
    const QString& table, QStringList& columns)
{
    platform::db::Query query(&connection);
    query.setSql(QStringLiteral(
        "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID"));
    query.paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
    query.paramByName(QStringLiteral("NAME")).setAsWideString(table);
    query.open();
    QStringList tableColumns;
    for (; !query.eof(); query.next())
        tableColumns << query.field(0).asString();
    ShowWindow(connectionWindow, connection.params().database(), schema, table, tableColumns, columns);
}

void TfrmFieldList::ShowWindow(QWidget* connectionWindow, const QString& database, const QString& schema,
    const QString& table, const QStringList& tableColumns, QStringList& columns)
{
    TfrmFieldList form(connectionWindow);
    form.setWindowTitle(QStringLiteral("項目一覧 - ") + schema + u'.' + table + QStringLiteral(" @ ") + database);
    struct SaveAtEnd
    {
        TfrmFieldList& form;
        ~SaveAtEnd() { form.SaveSettings(); }
    } save { form };
    form.Fill(tableColumns, columns);
    form.LoadSettings();
    if (ExecModal(form) == QDialog::Accepted && form.lstSelect->count() > 0)
        columns = form.Chosen();
}
