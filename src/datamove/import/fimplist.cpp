#include "datamove/import/fimplist.h"

#include "datamove/import/importselection.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klregistry.h"

#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

namespace fimplistmsg {
const QString Caption = QStringLiteral("インポート可能オブジェクト一覧");
const QString Select = QStringLiteral("選択(&S)");
const QString Refresh = QStringLiteral("最新(&R)");
const QString Exit = QStringLiteral("終了(&X)");
const QString ReadQuestion = QStringLiteral("全DBを出力した場合など、Dumpファイルのサイズにより、\r\n"
                                            "一覧表示まで数分～数十分かかる場合があります。よろしいですか？");
} // namespace fimplistmsg

const QString kImpListKey = QStringLiteral("\\Software\\Zentravik\\KL13\\GUI\\IMPLIST");
const QString kImpdpListKey = QStringLiteral("\\Software\\Zentravik\\KL13\\GUI\\IMPDPLIST");
constexpr int kImpListButtonWidth = 78;

} // namespace

bool ConfirmDumpRead()
{
    return ShowMessageBox(fimplistmsg::ReadQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

TfrmImpList::TfrmImpList(QWidget& AOwner, TImportSelection& selection, TReread reread, const QString& settingsKey)
    : QDialog(&AOwner,
        Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
            | Qt::WindowMinMaxButtonsHint)
    , FSelection(selection)
    , FReread(std::move(reread))
    , FSettingsKey(settingsKey)
{
    setObjectName(QStringLiteral("frmImpList"));
    setWindowTitle(fimplistmsg::Caption);
    setWindowIcon(AOwner.windowIcon());
    resize(320, 400);
    setupUi();
    ReadSettings();
    FillList();
}

void TfrmImpList::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnSelect = tolCmd->addAction(MainWindowPicture(15), fimplistmsg::Select);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnRefresh = tolCmd->addAction(MainWindowPicture(16), fimplistmsg::Refresh);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnExit = tolCmd->addAction(MainWindowPicture(42), fimplistmsg::Exit);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QAction* action : tolCmd->actions()) {
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(kImpListButtonWidth);
    }
    layout->addWidget(tolCmd);
    lstObject = new QListWidget(this);
    lstObject->setObjectName(QStringLiteral("lstObject"));
    lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lstObject);

    connect(btnSelect, &QAction::triggered, this, [this] { RunCommand([this] { btnSelectClick(); }); });
    connect(lstObject, &QListWidget::itemDoubleClicked, this, [this] { RunCommand([this] { btnSelectClick(); }); });
    connect(btnRefresh, &QAction::triggered, this, [this] { RunCommand([this] { btnRefreshClick(); }); });
    connect(btnExit, &QAction::triggered, this, &QDialog::reject);
}

template <class List> int TfrmImpList::Show(QWidget& AOwner, TImportSelection& selection, TReread reread)
{
    if (selection.Mode() != TImportSelection::Users && selection.Mode() != TImportSelection::Tables)
        return QDialog::Rejected;
    List list(AOwner, selection, std::move(reread));
    const int caption = list.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    list.move(AOwner.mapToGlobal(QPoint(caption, 0)));
    return ExecModal(list);
}

void TfrmImpList::ShowWindow(QWidget& AOwner, TImportSelection& selection, TReread reread)
{
    struct PlainList : TfrmImpList
    {
        PlainList(QWidget& owner, TImportSelection& s, TReread r)
            : TfrmImpList(owner, s, std::move(r), kImpListKey)
        {
        }
    };
    Show<PlainList>(AOwner, selection, std::move(reread));
}

void TfrmImpList::FillList()
{
    lstObject->clear();
    lstObject->addItems(
        FSelection.Mode() == TImportSelection::Users ? FSelection.Contents.Users : FSelection.Contents.Tables);
}

void TfrmImpList::btnSelectClick()
{
    QStringList chosen;
    for (int i = 0; i < lstObject->count(); ++i) {
        if (lstObject->item(i)->isSelected())
            chosen.append(lstObject->item(i)->text());
    }
    if (FSelection.Mode() == TImportSelection::Users)
        FSelection.ChooseUsers(chosen);
    else
        FSelection.ChooseTables(chosen);
    accept();
}

void TfrmImpList::btnRefreshClick()
{
    if (!ConfirmReread())
        return;
    if (!FReread) {
        done(kRereadResult);
        return;
    }
    FReread();
    FillList();
}

void TfrmImpList::done(int result)
{
    WriteSettings();
    QDialog::done(result);
}

void TfrmImpList::ReadSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FSettingsKey, false))
        return;
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
}

void TfrmImpList::WriteSettings()
{
    TklRegistry reg;
    if (isMaximized() || !reg.openKey(FSettingsKey, true))
        return;
    reg.writeInteger(QStringLiteral("Width"), width());
    reg.writeInteger(QStringLiteral("Height"), height());
}

TfrmImpdpList::TfrmImpdpList(QWidget& AOwner, TImportSelection& selection, TReread reread)
    : TfrmImpList(AOwner, selection, std::move(reread), kImpdpListKey)
{
    setObjectName(QStringLiteral("frmImpdpList"));
}

bool TfrmImpdpList::ShowWindow(QWidget& AOwner, TImportSelection& selection)
{
    return Show<TfrmImpdpList>(AOwner, selection, {}) == kRereadResult;
}

bool TfrmImpdpList::ConfirmReread()
{
    return ConfirmDumpRead();
}
