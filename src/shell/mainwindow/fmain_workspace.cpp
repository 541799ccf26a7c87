#include "shell/mainwindow/fmain.h"

#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/klworkspace.h"
#include "shell/mainwindow/workspacelist.h"
#include "shell/settings/kloption.h"
#include "shell/shellhooks.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QScopeGuard>

#include <algorithm>

namespace {

namespace fmainworkspacemsg {
const QString OpenDefine = QStringLiteral("定義情報を開く(&O)");
const QString OpenSource = QStringLiteral("ソースを開く(&S)");
const QString OpenData = QStringLiteral("データを開く(&T)");
const QString OpenDataTop = QStringLiteral("データを開く(件数指定)(&M)");
const QString Exec = QStringLiteral("実行(&E)");
const QString Rename = QStringLiteral("名前の変更(&R)");
const QString Delete = QStringLiteral("ワークスペースからオブジェクトを削除する(&D)");
const QString Align = QStringLiteral("表示位置(&A)");
const QString Sides[]
    = { QStringLiteral("上(&T)"), QStringLiteral("下(&B)"), QStringLiteral("左(&L)"), QStringLiteral("右(&R)") };
const QString Styles[] = { QStringLiteral("表示 - アイコン(&I)"), QStringLiteral("表示 - 小アイコン(&U)"),
    QStringLiteral("表示 - 一覧(&L)"), QStringLiteral("表示 - 詳細(&V)") };
const QString RowCount = QStringLiteral("レコード件数");
const QString MakeDefault = QStringLiteral("既定値にする");
} // namespace fmainworkspacemsg

bool opensData(int kind)
{
    return kind == 45 || kind == 47 || kind == 61;
}

bool isStoredProgram(int kind)
{
    return kind >= 51 && kind <= 54;
}

} // namespace

void TfrmMain::setupWorkSpaceMenu()
{
    popWorkSpace = new QMenu(this);
    popWorkSpace->setObjectName(QStringLiteral("popWorkSpace"));
    const auto command = [](auto handler) { return [handler] { RunCommand(handler); }; };
    const auto addItem = [this, &command](const QString& caption, auto handler) {
        QAction* item = popWorkSpace->addAction(caption);
        connect(item, &QAction::triggered, this, command(handler));
        return item;
    };
    mnuWorkSpaceOpenDefine = addItem(fmainworkspacemsg::OpenDefine, [this] { OpenWorkSpaceObjects(omDefine); });
    mnuWorkSpaceOpenSource = addItem(fmainworkspacemsg::OpenSource, [this] { OpenWorkSpaceObjects(omSource); });
    mnuWorkSpaceOpenData = addItem(fmainworkspacemsg::OpenData, [this] { OpenWorkSpaceObjects(omData); });
    mnuWorkSpaceOpenDataTop = addItem(fmainworkspacemsg::OpenDataTop, [this] { mnuWorkSpaceOpenDataTopClick(); });
    popWorkSpace->addSeparator();
    mnuWorkSpaceExec = addItem(fmainworkspacemsg::Exec, [this] { mnuWorkSpaceExecClick(); });
    popWorkSpace->addSeparator();
    mnuWorkSpaceRename = addItem(fmainworkspacemsg::Rename, [this] { mnuWorkSpaceRenameClick(); });
    mnuWorkSpaceDelete = addItem(fmainworkspacemsg::Delete, [this] { mnuWorkSpaceDeleteClick(); });
    popWorkSpace->addSeparator();

    mnuWorkSpaceAlign = popWorkSpace->addMenu(fmainworkspacemsg::Align);
    auto* sides = new QActionGroup(this);
    for (int i = 0; i < 4; ++i) {
        QAction* item = mnuWorkSpaceAlign->addAction(fmainworkspacemsg::Sides[i]);
        item->setCheckable(true);
        sides->addAction(item);
        connect(item, &QAction::triggered, this, command([this, i] { mnuWorkSpaceAlignClick(i + 1); }));
        mnuWorkSpaceSides.append(item);
    }
    auto* styles = new QActionGroup(this);
    for (int i = 0; i < 4; ++i) {
        QAction* item = popWorkSpace->addAction(fmainworkspacemsg::Styles[i]);
        item->setCheckable(true);
        styles->addAction(item);
        connect(item, &QAction::triggered, this, command([this, i] { mnuWorkSpaceStyleClick(i); }));
        mnuWorkSpaceStyles.append(item);
    }

    lstWorkSpace->CanDrop = [this](const QObject* source) { return lstWorkSpaceDragOver(source); };
    lstWorkSpace->OnDrop = [this](const QObject* source) { RunCommand([this, source] { lstWorkSpaceDrop(source); }); };
    lstWorkSpace->OnOpen = [this] { RunCommand([this] { OpenWorkSpaceObjects(GlobalOption.OpenMode); }); };
    lstWorkSpace->OnDelete = [this] { RunCommand([this] { mnuWorkSpaceDeleteClick(); }); };
    lstWorkSpace->OnRename = [this](const TklWorkSpace& before, const QString& title) {
        RunCommand([&] { lstWorkSpaceRenamed(before, title); });
    };
    connect(lstWorkSpace, &QTreeWidget::itemDoubleClicked, this,
        [this] { RunCommand([this] { OpenWorkSpaceObjects(GlobalOption.OpenMode); }); });
    connect(lstWorkSpace, &QWidget::customContextMenuRequested, this, &TfrmMain::popWorkSpacePopup);
}

void TfrmMain::ShowWorkSpace(QWidget* EraseForm)
{
    QStringList openConnections;
    for (int i = 0; i < cmbDBName->count(); ++i) {
        if (cmbDBName->itemData(i).value<QObject*>() != EraseForm)
            openConnections.append(cmbDBName->itemText(i));
    }
    lstWorkSpace->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { lstWorkSpace->setUpdatesEnabled(true); });
    lstWorkSpace->clear();
    LoadWorkSpace();
    QList<TklWorkSpace> shown;
    std::copy_if(WorkSpaceList.cbegin(), WorkSpaceList.cend(), std::back_inserter(shown),
        [&](const TklWorkSpace& entry) { return openConnections.contains(entry.Connect); });
    std::stable_sort(shown.begin(), shown.end(),
        [](const TklWorkSpace& a, const TklWorkSpace& b) { return QString::localeAwareCompare(a.Title, b.Title) < 0; });
    lstWorkSpace->Fill(shown, [this](int kind) { return Picture(kind); });
}

QList<TklWorkSpace> TfrmMain::DraggedWorkSpaceEntries(const QObject* source) const
{
    if (source != lstWorkSpace)
        return {};
    return lstWorkSpace->SelectedEntries();
}

bool TfrmMain::lstWorkSpaceDragOver(const QObject* source) const
{
    const auto& draggedObjects = shellHooks().draggedObjects;
    if (!draggedObjects)
        return false;
    const QWidget* connection = draggedObjects(source).connectionWindow;
    return connection && HasConnection(connection);
}

void TfrmMain::lstWorkSpaceDrop(const QObject* source)
{
    if (!lstWorkSpaceDragOver(source))
        return;
    ShellHooks::TDraggedObjects dragged = shellHooks().draggedObjects(source);
    const QString connect = [&] {
        for (int i = 0; i < cmbDBName->count(); ++i) {
            if (cmbDBName->itemData(i).value<QObject*>() == dragged.connectionWindow)
                return cmbDBName->itemText(i);
        }
        return QString();
    }();
    for (TklWorkSpace& object : dragged.objects)
        object.Connect = connect;
    if (!AppendWorkSpaceObjects(dragged.objects))
        return;
    SaveWorkSpace();
    ShowWorkSpace(nullptr);
}

void TfrmMain::popWorkSpacePopup(const QPoint& pos)
{
    const QTreeWidgetItem* selected = lstWorkSpace->currentItem();
    if (selected && !selected->isSelected())
        selected = lstWorkSpace->selectedItems().value(0);
    const int kind = selected ? TklWorkSpaceView::EntryOf(selected).ObjectType : 0;
    for (QAction* item : { mnuWorkSpaceOpenDefine, mnuWorkSpaceOpenSource, mnuWorkSpaceRename, mnuWorkSpaceDelete })
        item->setEnabled(selected != nullptr);
    mnuWorkSpaceOpenData->setEnabled(selected && opensData(kind));
    mnuWorkSpaceOpenDataTop->setEnabled(selected && opensData(kind));
    mnuWorkSpaceExec->setEnabled(selected && isStoredProgram(kind));
    mnuWorkSpaceAlign->setEnabled(WorkSpaceVisible());
    for (int i = 0; i < 4; ++i) {
        mnuWorkSpaceSides[i]->setChecked(WorkSpaceAlign() == i + 1);
        mnuWorkSpaceStyles[i]->setChecked(WorkSpaceStyle() == i);
    }
    popWorkSpace->popup(lstWorkSpace->viewport()->mapToGlobal(pos));
}

void TfrmMain::OpenWorkSpaceObjects(TOpenMode mode)
{
    for (const TklWorkSpace& entry : lstWorkSpace->SelectedEntries()) {
        if (QWidget* connection = GetDBForm(entry.Connect); connection && shellHooks().openObject)
            shellHooks().openObject(connection, entry, mode, 0);
    }
}

void TfrmMain::mnuWorkSpaceOpenDataTopClick()
{
    for (const TklWorkSpace& entry : lstWorkSpace->SelectedEntries()) {
        QWidget* connection = GetDBForm(entry.Connect);
        if (!connection)
            continue;
        QString text = QString::number(GlobalOption.DefTopRecord);
        bool makeDefault = false;
        if (!InputDialog(ApplicationTitle, fmainworkspacemsg::RowCount, text, true,
                { { fmainworkspacemsg::MakeDefault, &makeDefault } }))
            return;
        const int rowCount = text.isEmpty() ? 0 : text.toInt();
        if (makeDefault && rowCount > 0)
            GlobalOption.DefTopRecord = rowCount;
        if (shellHooks().openObject)
            shellHooks().openObject(connection, entry, omData, rowCount);
    }
}

void TfrmMain::mnuWorkSpaceExecClick()
{
    for (const TklWorkSpace& entry : lstWorkSpace->SelectedEntries()) {
        if (QWidget* connection = GetDBForm(entry.Connect); connection && shellHooks().runStoredProgram)
            shellHooks().runStoredProgram(connection, entry);
    }
}

void TfrmMain::mnuWorkSpaceRenameClick()
{
    if (QTreeWidgetItem* item = lstWorkSpace->currentItem(); item && item->isSelected())
        lstWorkSpace->editItem(item, 0);
}

void TfrmMain::lstWorkSpaceRenamed(const TklWorkSpace& before, const QString& title)
{
    const qsizetype index = IndexOfWorkSpace(before);
    if (index < 0)
        return;
    WorkSpaceList[index].Title = title;
    SaveWorkSpace();
}

void TfrmMain::mnuWorkSpaceDeleteClick()
{
    for (const TklWorkSpace& entry : lstWorkSpace->SelectedEntries()) {
        if (const qsizetype index = IndexOfWorkSpace(entry); index >= 0)
            WorkSpaceList.removeAt(index);
    }
    SaveWorkSpace();
    ShowWorkSpace(nullptr);
}

void TfrmMain::mnuWorkSpaceAlignClick(int align)
{
    if (!WorkSpaceVisible())
        return;
    SetWorkSpaceAlign(align);
    if (!mdiArea->subWindowList().isEmpty())
        ShowWorkSpace(nullptr);
}

void TfrmMain::mnuWorkSpaceStyleClick(int style)
{
    SetWorkSpaceStyle(style);
}
