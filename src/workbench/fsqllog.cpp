#include "workbench/fsqllog.h"

#include "controls/klcomctrls.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/klfindnext.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kldatetimeformats.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"
#include "workbench/fsqlstatement.h"
#include "workbench/sqlhistory.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace fsqllogmsg {
const QString Caption = QStringLiteral("SQL 一覧");
const QString Select = QStringLiteral("選択(&S)");
const QString Regist = QStringLiteral("登録(&R)");
const QString Del = QStringLiteral("削除(&D)");
const QString Exit = QStringLiteral("終了(&X)");
const QString Up = QStringLiteral("上に移動");
const QString Down = QStringLiteral("下に移動");
const QString Find = QStringLiteral("検索");
const QString Rename = QStringLiteral("名前の変更(&M)");
const QString HistoryTab = QStringLiteral("SQL履歴");
const QString FavouriteTab = QStringLiteral("お気に入りSQL");
const QString IssuedAt = QStringLiteral("発行日時");
const QString Statement = QStringLiteral("SQL文");
const QString Title = QStringLiteral("SQL名");
const QString Registered = QStringLiteral("お気に入りSQLに登録しました。");
const QString WriteFailed = QStringLiteral("ファイルの書き込みに失敗しました。");
const QString OneRowOnly = QStringLiteral("同時に複数行を移動する事は出来ません。１行だけ選択して下さい。");
} // namespace fsqllogmsg

const QString kSizeKey = QStringLiteral("\\Software\\Zentravik\\KL13\\GUI\\SQLLOG");
const QString kHistoryKey = QStringLiteral("\\Software\\Zentravik\\KL13\\GUI\\SQLLOGHIS");
const QString kFavouriteKey = QStringLiteral("\\Software\\Zentravik\\KL13\\GUI\\SQLLOGFAV");

// The first five lines of a text joined with blanks.
QString Summary(const QString& text)
{
    return SplitRunLines(text).mid(0, 5).join(u' ');
}

int FirstColumnWidth(const QString& key)
{
    TklRegistry reg;
    if (!reg.openKey(key, false))
        return 160;
    return reg.GetInteger(QStringLiteral("INDEX1"), 160);
}

} // namespace

QString TfrmSQLLog::ShowWindow(QWidget* AOwner)
{
    TfrmSQLLog form(AOwner);
    form.setWindowIcon(AOwner ? AOwner->windowIcon() : QIcon());
    TklRegistry reg;
    if (reg.openKey(kSizeKey, true))
        form.resize(reg.GetInteger(QStringLiteral("Width"), form.width()),
            reg.GetInteger(QStringLiteral("Height"), form.height()));
    if (AOwner)
        form.move(AOwner->mapToGlobal(QPoint(form.style()->pixelMetric(QStyle::PM_TitleBarHeight), 0)));
    form.FillList();
    ExecModal(form);
    const QString result
        = (form.HistoryShown() ? QStringLiteral("H") : QStringLiteral("F")) + QString::number(form.L_nChosen);
    if (reg.openKey(kSizeKey, true) && !form.isMaximized()) {
        reg.writeInteger(QStringLiteral("Width"), form.width());
        reg.writeInteger(QStringLiteral("Height"), form.height());
    }
    return result;
}

TfrmSQLLog::TfrmSQLLog(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSQLLog"));
    setWindowTitle(fsqllogmsg::Caption);
    resize(640, 480);
    setupUi();
}

void TfrmSQLLog::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    tolCmd = new QToolBar(this);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto add = [this](const QString& caption, int picture, void (TfrmSQLLog::*handler)()) {
        QAction* action = tolCmd->addAction(MainWindowPicture(picture), caption);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    btnSelect = add(fsqllogmsg::Select, 15, &TfrmSQLLog::btnSelectClick);
    btnRegist = add(fsqllogmsg::Regist, 103, &TfrmSQLLog::btnRegistClick);
    btnDel = add(fsqllogmsg::Del, 41, &TfrmSQLLog::btnDelClick);
    btnExit = tolCmd->addAction(MainWindowPicture(42), fsqllogmsg::Exit);
    connect(btnExit, &QAction::triggered, this, [this] {
        L_nChosen = -1;
        FIsSelect = true;
        close();
    });
    tolCmd->addSeparator();
    btnUp = add(fsqllogmsg::Up, 35, &TfrmSQLLog::btnUpClick);
    btnDown = add(fsqllogmsg::Down, 36, &TfrmSQLLog::btnDownClick);
    tolCmd->addSeparator();
    btnFind = add(fsqllogmsg::Find, 23, &TfrmSQLLog::btnFindClick);
    for (QAction* action : { btnUp, btnDown, btnFind }) {
        if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // the find box gives way, not the tool bar
    tolCmd->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    connect(txtFind, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = txtFind->cursorPosition();
        txtFind->setText(text.toUpper());
        txtFind->setCursorPosition(cursor);
    });
    connect(txtFind, &QLineEdit::returnPressed, this, &TfrmSQLLog::btnFindClick);
    bar->addWidget(tolCmd);
    bar->addWidget(txtFind, 1);
    layout->addLayout(bar);

    pagSQLList = new QTabBar(this);
    pagSQLList->setObjectName(QStringLiteral("pagSQLList"));
    pagSQLList->addTab(fsqllogmsg::HistoryTab);
    pagSQLList->addTab(fsqllogmsg::FavouriteTab);
    connect(pagSQLList, &QTabBar::currentChanged, this, &TfrmSQLLog::FillList);
    layout->addWidget(pagSQLList);

    auto* split = new QSplitter(Qt::Vertical, this);
    lstSQL = new TklListView(split);
    lstSQL->setObjectName(QStringLiteral("lstSQL"));
    lstSQL->setRootIsDecorated(false);
    lstSQL->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstSQL, &QTreeWidget::itemSelectionChanged, this, &TfrmSQLLog::ShowPreview);
    connect(lstSQL, &QTreeWidget::itemDoubleClicked, this, &TfrmSQLLog::btnSelectClick);
    connect(lstSQL, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!L_bFilling && column == 0 && !HistoryShown())
            RenameSelected(item->text(0));
    });
    auto* popup = new QMenu(this);
    mnuRename = popup->addAction(fsqllogmsg::Rename);
    mnuRename->setShortcut(QKeySequence(Qt::Key_F2));
    connect(mnuRename, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = lstSQL->currentItem())
            lstSQL->editItem(item, 0);
    });
    connect(lstSQL, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& pos) {
        mnuRename->setVisible(!HistoryShown());
        mnuRename->setEnabled(SelectedRow() >= 0);
        popup->popup(lstSQL->viewport()->mapToGlobal(pos));
    });
    txtSQL = new TklMemo(split);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setReadOnly(true);
    layout->addWidget(split, 1);
}

bool TfrmSQLLog::HistoryShown() const
{
    return pagSQLList->currentIndex() == 0;
}

QStringList& TfrmSQLLog::ShownList() const
{
    return HistoryShown() ? SQLLogHisList : SQLLogFavList;
}

QString TfrmSQLLog::EntryFile(int row) const
{
    const QString line = ShownList().value(row);
    return HistoryShown() ? line : sqlhistory::FavouriteFileName(line);
}

int TfrmSQLLog::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = lstSQL->selectedItems();
    if (selected.isEmpty())
        return -1;
    QTreeWidgetItem* current = lstSQL->currentItem();
    return lstSQL->indexOfTopLevelItem(current && current->isSelected() ? current : selected.first());
}

void TfrmSQLLog::FillList()
{
    L_bFilling = true;
    lstSQL->clear();
    txtSQL->SetText(QString());
    const bool history = HistoryShown();
    lstSQL->setHeaderLabels(history ? QStringList { fsqllogmsg::IssuedAt, fsqllogmsg::Statement }
                                    : QStringList { fsqllogmsg::Title, fsqllogmsg::Statement });
    lstSQL->setColumnWidth(0, FirstColumnWidth(history ? kHistoryKey : kFavouriteKey));
    lstSQL->header()->setStretchLastSection(true);
    const QStringList& list = ShownList();
    for (const QString& line : list) {
        const QString file = history ? line : sqlhistory::FavouriteFileName(line);
        const std::optional<QString> text = sqlhistory::ReadEntry(GlobalOption.TempDir, file);
        if (history && !text) {
            ShowMessageBox(QStringLiteral("%1 を読み込めません。").arg(file), MB_OK | MB_ICONERROR);
            break;
        }
        auto* item = new QTreeWidgetItem(lstSQL);
        item->setText(0,
            history ? QFileInfo(QDir(GlobalOption.TempDir).filePath(file))
                          .lastModified()
                          .toString(FormatSettings.ShortDateFormat + u' ' + FormatSettings.LongTimeFormat)
                    : sqlhistory::FavouriteTitle(line));
        item->setText(1, Summary(text.value_or(QString())));
        if (!history)
            item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    L_bFilling = false;
    UpdateButtons();
}

void TfrmSQLLog::UpdateButtons()
{
    const bool selected = SelectedRow() >= 0;
    for (QAction* action : { btnSelect, btnDel, btnUp, btnDown })
        action->setEnabled(selected);
    btnRegist->setEnabled(selected && HistoryShown());
}

void TfrmSQLLog::ShowPreview()
{
    const int row = SelectedRow();
    txtSQL->SetText(
        row < 0 ? QString() : sqlhistory::ReadEntry(GlobalOption.TempDir, EntryFile(row)).value_or(QString()));
    txtSQL->ClearUndo();
    txtSQL->SetRowCol(0, 0);
    UpdateButtons();
}

void TfrmSQLLog::btnSelectClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    L_nChosen = row;
    FIsSelect = true;
    close();
}

void TfrmSQLLog::btnRegistClick()
{
    QList<int> rows;
    for (QTreeWidgetItem* item : lstSQL->selectedItems())
        rows.append(lstSQL->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    for (auto i = rows.size() - 1; i >= 0; --i) {
        if (!sqlhistory::AddFavourite(SQLLogFavList, GlobalOption.TempDir, SQLLogHisList.value(rows[i]))) {
            ShowMessageBox(fsqllogmsg::WriteFailed, MB_OK | MB_ICONERROR);
            return;
        }
    }
    ShowMessageBox(fsqllogmsg::Registered, MB_OK | MB_ICONINFORMATION);
}

void TfrmSQLLog::btnDelClick()
{
    QList<int> rows;
    for (QTreeWidgetItem* item : lstSQL->selectedItems())
        rows.append(lstSQL->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    QStringList& list = ShownList();
    for (auto i = rows.size() - 1; i >= 0; --i) {
        list.removeAt(rows[i]);
        delete lstSQL->takeTopLevelItem(rows[i]);
    }
    txtSQL->SetText(QString());
    UpdateButtons();
}

void TfrmSQLLog::Move(int by)
{
    if (lstSQL->selectedItems().size() > 1) {
        ShowMessageBox(fsqllogmsg::OneRowOnly, MB_OK | MB_ICONWARNING);
        return;
    }
    const int row = SelectedRow();
    const int target = row + by;
    if (row < 0 || target < 0 || target >= lstSQL->topLevelItemCount())
        return;
    ShownList().swapItemsAt(row, target);
    L_bFilling = true;
    QTreeWidgetItem* item = lstSQL->takeTopLevelItem(row);
    lstSQL->insertTopLevelItem(target, item);
    L_bFilling = false;
    lstSQL->setCurrentItem(item);
    item->setSelected(true);
    lstSQL->setFocus();
}

void TfrmSQLLog::btnUpClick()
{
    Move(-1);
}

void TfrmSQLLog::btnDownClick()
{
    Move(1);
}

void TfrmSQLLog::btnFindClick()
{
    if (!txtFind->text().trimmed().isEmpty())
        FindNextInListView(*txtFind, *lstSQL);
}

void TfrmSQLLog::RenameSelected(const QString& title)
{
    const int row = SelectedRow();
    if (row < 0 || HistoryShown())
        return;
    SQLLogFavList[row] = sqlhistory::FavouriteLine(sqlhistory::FavouriteFileName(SQLLogFavList[row]), title);
}

void TfrmSQLLog::keyPressEvent(QKeyEvent* event)
{
    if (lstSQL->hasFocus() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        btnSelectClick();
        return;
    }
    if (lstSQL->hasFocus() && event->key() == Qt::Key_Delete) {
        btnDelClick();
        return;
    }
    if (lstSQL->hasFocus() && event->key() == Qt::Key_F2 && !HistoryShown()) {
        mnuRename->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}
