/*
 * Builds a widget that shows two column lists side by side, with a search field above the right
 * one and a strip of buttons between them. The constructor lays everything out; the owner then
 * calls AddButton for each button it needs and connects it, since no columns are moved here. Enter
 * and the search button run the same search over the right list.
 */
#include "tableeditors/editor/columnpicker.h"

#include "shell/klfindnext.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace columnpickermsg {
const QString FindHint = QStringLiteral("テーブルの列項目を検索");
} // namespace columnpickermsg

constexpr int kFindPicture = 23;

} // namespace

TColumnPicker::TColumnPicker(const QString& chosenCaption, const QString& tableCaption, QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(chosenCaption, this), 0, 0);
    grid->addWidget(new QLabel(tableCaption, this), 0, 2);
    lstIdxCol = new QListWidget(this);
    lstIdxCol->setObjectName(QStringLiteral("lstIdxCol"));
    lstTabCol = new QListWidget(this);
    lstTabCol->setObjectName(QStringLiteral("lstTabCol"));
    for (QListWidget* list : { lstIdxCol, lstTabCol })
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* find = new QHBoxLayout;
    txtTFind = new QLineEdit(this);
    txtTFind->setObjectName(QStringLiteral("txtTFind"));
    txtTFind->setToolTip(columnpickermsg::FindHint);
    btnTFind = new QToolButton(this);
    btnTFind->setObjectName(QStringLiteral("btnTFind"));
    btnTFind->setIcon(MainWindowPicture(kFindPicture));
    btnTFind->setToolTip(columnpickermsg::FindHint);
    find->addWidget(txtTFind, 1);
    find->addWidget(btnTFind);
    const auto search = [this] { FindNextInListBox(*txtTFind, *lstTabCol); };
    connect(txtTFind, &QLineEdit::returnPressed, this, search);
    connect(btnTFind, &QToolButton::clicked, this, search);

    FButtons = new QVBoxLayout;
    // The two stretches keep the buttons centred vertically; AddButton relies on the second one
    // staying last.
    FButtons->addStretch(1);
    FButtons->addStretch(1);
    grid->addWidget(lstIdxCol, 1, 0, 2, 1);
    grid->addLayout(FButtons, 1, 1, 2, 1);
    grid->addLayout(find, 1, 2);
    grid->addWidget(lstTabCol, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

QPushButton* TColumnPicker::AddButton(const QString& caption, int picture)
{
    auto* button = new QPushButton(MainWindowPicture(picture), caption, this);
    // Inserting before the closing stretch puts each button below the earlier ones. With two
    // stretches the first button goes to index 1, the next, with a count of 3, to index 2.
    FButtons->insertWidget(FButtons->count() - 1, button);
    return button;
}
