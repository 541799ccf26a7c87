#include "datamove/objectlists.h"

#include "controls/klcomctrls.h"
#include "shell/forms/klabort.h"
#include "shell/klfindnext.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
namespace {

namespace objectlistsmsg {
const QString Chosen = QStringLiteral("対象オブジェクト");
const QString Available = QStringLiteral("選択可能オブジェクト");
const QStringList Columns = { QStringLiteral("所有者"), QStringLiteral("オブジェクト名") };
const QString InsAll = QStringLiteral("全て追加");
const QString Ins = QStringLiteral("追加");
const QString Del = QStringLiteral("削除");
const QString DelAll = QStringLiteral("全て削除");
const QString FindHint = QStringLiteral("選択可能オブジェクトを検索");
} // namespace objectlistsmsg

// Runs a command on a key of a list: Enter in the available list, Delete in the chosen one.
class TObjectListKey : public QObject
{
public:
    TObjectListKey(QObject* parent, int key, std::function<void()> command)
        : QObject(parent)
        , FKey(key)
        , FCommand(std::move(command))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == FKey) {
            FCommand();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int FKey;
    std::function<void()> FCommand;
};

} // namespace

TObjectLists::TObjectLists(QWidget& page)
    : QObject(&page)
{
    const auto list = [&page](const char* name) {
        auto* view = new TklListView(&page);
        view->setObjectName(QLatin1String(name));
        view->setRootIsDecorated(false);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setHeaderLabels(objectlistsmsg::Columns);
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
    btnInsAll = button("btnInsAll", objectlistsmsg::InsAll, 31);
    btnIns = button("btnIns", objectlistsmsg::Ins, 32);
    btnDel = button("btnDel", objectlistsmsg::Del, 33);
    btnDelAll = button("btnDelAll", objectlistsmsg::DelAll, 34);
    btnFind = button("btnFind", objectlistsmsg::FindHint, 23);
    txtFind = new QLineEdit(&page);
    txtFind->setObjectName(QStringLiteral("txtFind"));

    FLayout = new QGridLayout;
    FLayout->addWidget(new QLabel(objectlistsmsg::Chosen, &page), 0, 0);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(objectlistsmsg::Available, &page));
    findRow->addWidget(txtFind);
    findRow->addWidget(btnFind);
    FLayout->addLayout(findRow, 0, 2);
    FLayout->addWidget(lstSelect, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QToolButton* b : { btnInsAll, btnIns, btnDel, btnDelAll })
        moves->addWidget(b);
    moves->addStretch();
    FLayout->addLayout(moves, 1, 1);
    FLayout->addWidget(lstAll, 1, 2);

    connect(btnInsAll, &QToolButton::clicked, this, [this] { btnInsAllClick(); });
    connect(btnIns, &QToolButton::clicked, this, [this] { btnInsClick(); });
    connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
    connect(btnDelAll, &QToolButton::clicked, this, [this] { btnDelAllClick(); });
    connect(lstAll, &QTreeWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(lstSelect, &QTreeWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
    lstAll->installEventFilter(new TObjectListKey(this, Qt::Key_Return, [this] { btnInsClick(); }));
    lstSelect->installEventFilter(new TObjectListKey(this, Qt::Key_Delete, [this] { btnDelClick(); }));
    connect(btnFind, &QToolButton::clicked, this, [this] { RunCommand([this] { btnFindClick(); }); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { RunCommand([this] { btnFindClick(); }); });
}

void TObjectLists::Clear(bool tables)
{
    lstSelect->clear();
    lstAll->clear();
    for (TklListView* view : { lstSelect, lstAll }) {
        view->setColumnHidden(1, !tables);
        view->setColumnWidth(0, tables ? 120 : std::max(120, view->width() - 25));
    }
}

void TObjectLists::AddAvailable(const QString& owner, const QString& table)
{
    new QTreeWidgetItem(lstAll, { owner, table });
}

void TObjectLists::ChooseLines(const QStringList& lines, bool tables)
{
    for (const QString& line : lines) {
        QString owner = line.trimmed();
        QString table;
        if (tables) {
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

QList<std::pair<QString, QString>> TObjectLists::Objects() const
{
    QList<std::pair<QString, QString>> objects;
    for (int i = 0; i < lstSelect->topLevelItemCount(); ++i)
        objects.append({ lstSelect->topLevelItem(i)->text(0), lstSelect->topLevelItem(i)->text(1) });
    return objects;
}

int TObjectLists::ChosenCount() const
{
    return lstSelect->topLevelItemCount();
}

void TObjectLists::Move(TklListView& from, TklListView& to, bool all)
{
    for (int i = from.topLevelItemCount() - 1; i >= 0; --i) {
        if (all || from.topLevelItem(i)->isSelected())
            to.addTopLevelItem(from.takeTopLevelItem(i));
    }
}

void TObjectLists::btnInsAllClick()
{
    Move(*lstAll, *lstSelect, true);
}

void TObjectLists::btnInsClick()
{
    Move(*lstAll, *lstSelect, false);
}

void TObjectLists::btnDelClick()
{
    Move(*lstSelect, *lstAll, false);
}

void TObjectLists::btnDelAllClick()
{
    Move(*lstSelect, *lstAll, true);
}

void TObjectLists::btnFindClick()
{
    FindNextInListView(*txtFind, *lstAll);
}
