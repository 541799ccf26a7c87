#include "datamove/export/exportselection.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/query.h"
#include "shell/forms/klabort.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klfindnext.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace exportselectionmsg {
const QString ModeGroup = QStringLiteral(" エクスポート方法 ");
const QStringList Modes = { QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"),
    QStringLiteral("テーブル指定"), QStringLiteral("表領域指定") };
const QString Chosen = QStringLiteral("対象オブジェクト");
const QString Available = QStringLiteral("選択可能オブジェクト");
const QStringList Columns = { QStringLiteral("所有者"), QStringLiteral("オブジェクト名") };
const QString InsAll = QStringLiteral("全て追加");
const QString Ins = QStringLiteral("追加");
const QString Del = QStringLiteral("削除");
const QString DelAll = QStringLiteral("全て削除");
const QString FindHint = QStringLiteral("選択可能オブジェクトを検索");
} // namespace exportselectionmsg

namespace exportselectionsql {
const QString Users = QStringLiteral("SELECT USERNAME FROM ALL_USERS");
const QString Tables = QStringLiteral("SELECT RTRIM(OWNER), OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'");
const QString NotInRecycleBin = QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
const QString Tablespaces = QStringLiteral("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1");
} // namespace exportselectionsql

} // namespace

TExportSelection::TExportSelection(
    QWidget& page, QVBoxLayout& layout, QLayout* fileRow, std::function<TfrmObject&()> connection)
    : QObject(&page)
    , FConnection(std::move(connection))
{
    auto* modes = new QGroupBox(exportselectionmsg::ModeGroup, &page);
    auto* modeRow = new QHBoxLayout(modes);
    rdoMode = new QButtonGroup(modes);
    rdoMode->setObjectName(QStringLiteral("rdoMode"));
    // no mode is chosen until the window sets one
    rdoMode->setExclusive(false);
    for (const QString& caption : exportselectionmsg::Modes) {
        auto* button = new QRadioButton(caption, modes);
        button->setAutoExclusive(false);
        rdoMode->addButton(button, rdoMode->buttons().size());
        modeRow->addWidget(button);
    }
    layout.addWidget(modes);
    if (fileRow)
        layout.addLayout(fileRow);

    const auto list = [&page](const char* name) {
        auto* view = new TklListView(&page);
        view->setObjectName(QLatin1String(name));
        view->setRootIsDecorated(false);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setHeaderLabels(exportselectionmsg::Columns);
        view->setColumnWidth(0, 120);
        view->setColumnWidth(1, 160);
        view->setSortingEnabled(true);
        view->sortByColumn(0, Qt::AscendingOrder);
        return view;
    };
    lstSelect = list("lstSelect");
    lstAll = list("lstAll");
    const auto button = [&page](const char* name, const QString& hint, int picture) {
        auto* b = new QToolButton(&page);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(MainWindowPicture(picture));
        return b;
    };
    btnInsAll = button("btnInsAll", exportselectionmsg::InsAll, 31);
    btnIns = button("btnIns", exportselectionmsg::Ins, 32);
    btnDel = button("btnDel", exportselectionmsg::Del, 33);
    btnDelAll = button("btnDelAll", exportselectionmsg::DelAll, 34);
    btnFind = button("btnFind", exportselectionmsg::FindHint, 23);
    txtFind = new QLineEdit(&page);
    txtFind->setObjectName(QStringLiteral("txtFind"));

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(exportselectionmsg::Chosen, &page), 0, 0);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(exportselectionmsg::Available, &page));
    findRow->addWidget(txtFind);
    findRow->addWidget(btnFind);
    lists->addLayout(findRow, 0, 2);
    lists->addWidget(lstSelect, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QToolButton* b : { btnInsAll, btnIns, btnDel, btnDelAll })
        moves->addWidget(b);
    moves->addStretch();
    lists->addLayout(moves, 1, 1);
    lists->addWidget(lstAll, 1, 2);
    layout.addLayout(lists, 1);

    connect(rdoMode, &QButtonGroup::idClicked, this, [this](int id) {
        SetMode(id);
        RunCommand([this] { rdoModeClick(); });
    });
    connect(btnInsAll, &QToolButton::clicked, this, [this] { btnInsAllClick(); });
    connect(btnIns, &QToolButton::clicked, this, [this] { btnInsClick(); });
    connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
    connect(btnDelAll, &QToolButton::clicked, this, [this] { btnDelAllClick(); });
    connect(lstAll, &QTreeWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(lstSelect, &QTreeWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
    connect(btnFind, &QToolButton::clicked, this, [this] { RunCommand([this] { btnFindClick(); }); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { RunCommand([this] { btnFindClick(); }); });
}

int TExportSelection::Mode() const
{
    for (QAbstractButton* b : rdoMode->buttons()) {
        if (b->isChecked())
            return rdoMode->id(b);
    }
    return -1;
}

void TExportSelection::SetMode(int mode)
{
    for (QAbstractButton* b : rdoMode->buttons())
        b->setChecked(rdoMode->id(b) == mode);
}

void TExportSelection::Refill()
{
    if (Mode() >= 0)
        rdoModeClick();
}

void TExportSelection::Open(int mode, const QString& items)
{
    SetMode(mode);
    Refill();
    Choose(items.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts));
}

void TExportSelection::rdoModeClick()
{
    TfrmObject& connection = FConnection();
    const TSqlWaitCursor wait;
    lstSelect->setUpdatesEnabled(false);
    lstAll->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] {
        lstSelect->setUpdatesEnabled(true);
        lstAll->setUpdatesEnabled(true);
    });
    lstSelect->clear();
    lstAll->clear();
    const int mode = Mode();
    const bool tables = mode == Tables;
    for (TklListView* view : { lstSelect, lstAll }) {
        view->setColumnHidden(1, !tables);
        view->setColumnWidth(0, tables ? 120 : std::max(120, view->width() - 25));
    }
    QString sql;
    if (mode == Users)
        sql = exportselectionsql::Users;
    else if (tables)
        sql = exportselectionsql::Tables + (connection.DBVer > 99999 ? exportselectionsql::NotInRecycleBin : QString());
    else if (mode == Tablespaces)
        sql = exportselectionsql::Tablespaces;
    if (sql.isEmpty())
        return;
    platform::db::Query& query = connection.OpenSQL(sql);
    for (; !query.eof(); query.next())
        new QTreeWidgetItem(lstAll, { query.field(0).asString(), tables ? query.field(1).asString() : QString() });
    query.close();
}

void TExportSelection::Choose(const QStringList& lines)
{
    const int mode = Mode();
    if (mode != Users && mode != Tables)
        return;
    for (const QString& line : lines) {
        QString owner = line.trimmed();
        QString table;
        if (mode == Tables) {
            const qsizetype dot = line.indexOf(u'.');
            if (dot <= 0)
                continue;
            owner = line.left(dot);
            table = line.mid(dot + 1);
        }
        QTreeWidgetItem* available = nullptr;
        for (Qt::CaseSensitivity cs : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
            for (int i = 0; i < lstAll->topLevelItemCount() && !available; ++i) {
                QTreeWidgetItem* item = lstAll->topLevelItem(i);
                if (item->text(0).compare(owner, cs) == 0 && item->text(1).compare(table, cs) == 0)
                    available = item;
            }
        }
        if (available) {
            owner = available->text(0);
            table = available->text(1);
            delete available;
        }
        new QTreeWidgetItem(lstSelect, { owner, table });
    }
}

QList<std::pair<QString, QString>> TExportSelection::Objects() const
{
    QList<std::pair<QString, QString>> objects;
    for (int i = 0; i < lstSelect->topLevelItemCount(); ++i)
        objects.append({ lstSelect->topLevelItem(i)->text(0), lstSelect->topLevelItem(i)->text(1) });
    return objects;
}

int TExportSelection::ChosenCount() const
{
    return lstSelect->topLevelItemCount();
}

void TExportSelection::Move(TklListView& from, TklListView& to, bool all)
{
    for (int i = from.topLevelItemCount() - 1; i >= 0; --i) {
        if (all || from.topLevelItem(i)->isSelected())
            to.addTopLevelItem(from.takeTopLevelItem(i));
    }
}

void TExportSelection::btnInsAllClick()
{
    Move(*lstAll, *lstSelect, true);
}

void TExportSelection::btnInsClick()
{
    Move(*lstAll, *lstSelect, false);
}

void TExportSelection::btnDelClick()
{
    Move(*lstSelect, *lstAll, false);
}

void TExportSelection::btnDelAllClick()
{
    Move(*lstSelect, *lstAll, true);
}

void TExportSelection::btnFindClick()
{
    FindNextInListView(*txtFind, *lstAll);
}
