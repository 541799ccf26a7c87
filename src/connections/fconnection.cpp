#include "connections/fconnection.h"

#include "connections/logonhistory.h"
#include "controls/klcomctrls.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klregistry.h"
#include "shell/settings/klsavedpassword.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace fconnectionmsg {
const QString Caption = QStringLiteral("接続先リスト取込");
const QString Label = QStringLiteral(" 異なるバージョンのKelvaraに登録された接続先リストを取り込みます");
const QString Import = QStringLiteral("取込(&I)");
const QString Exit = QStringLiteral("終了(&X)");
const QString SelectAll = QStringLiteral("すべて選択");
const QString Imported = QStringLiteral("接続情報を取り込みました。");
const QString NothingFound = QStringLiteral("取込可能な接続情報が見つかりません。");
} // namespace fconnectionmsg

// The earlier versions: their settings key and the uninstall entry that tells they are installed. The entries of
// versions 7 and 8 are their product names; the product codes under which the installers of the later versions
// registered are not known here, so those versions are never seen as installed (nullptr).
struct TGuidList
{
    const char* Version;
    const char* GUID;
};
const TGuidList kGuidList[]
    = { { "KL7", "Kelvara" }, { "KL8", "KELVARA 8" }, { "KL8", "Kelvara Ver.8" }, { "KL8R", nullptr },
          { "KL9", nullptr }, { "KL9R", nullptr }, { "KL10", nullptr }, { "KL10R", nullptr }, { "KL11", nullptr },
          { "KL11R", nullptr }, { "KL12", nullptr }, { "KL12R", nullptr }, { "KL13", nullptr }, { "KL13R", nullptr } };

constexpr int kThisVersion = 13;
const QString kUninstallKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
const QString kSettingsKey = QStringLiteral("CONNECTION");

// Sub items of a listed connection.
enum { colUserID = 1, colDatabase, colComment, colPassword, colMode, colOS, colAccessPoint };

QString ConnectionsKeyOf(const QString& version)
{
    if (version == QLatin1String("KL7"))
        return QStringLiteral("\\Software\\ZKL\\DATABASE\\");
    return QStringLiteral("\\Software\\Zentravik\\") + version + QStringLiteral("\\DATABASE");
}

int VersionNumber(const QString& version)
{
    QString digits = version.mid(2);
    if (digits.endsWith(u'R'))
        digits.chop(1);
    return digits.toInt();
}

} // namespace

TfrmConnection::TfrmConnection(QWidget* parent)
    : QDialog(parent)
{
    setupUi();
}

void TfrmConnection::setupUi()
{
    setObjectName(QStringLiteral("frmConnection"));
    setWindowTitle(fconnectionmsg::Caption);
    setWindowIcon(MainWindowPicture(8));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(fconnectionmsg::Label, this));
    lstUserID = new TklListView(this);
    lstUserID->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetColumns(*lstUserID,
        { { QStringLiteral("バージョン"), 90 }, { QStringLiteral("ユーザーID"), 100 },
            { QStringLiteral("データベース"), 150 }, { QStringLiteral("コメント"), 172 } });
    layout->addWidget(lstUserID);
    actImport = new QAction(MainWindowPicture(28), fconnectionmsg::Import, this);
    actExit = new QAction(MainWindowPicture(42), fconnectionmsg::Exit, this);
    actSelAll = new QAction(fconnectionmsg::SelectAll, this);
    actSelAll->setShortcut(QKeySequence::SelectAll);
    lstUserID->addAction(actSelAll);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction* action : { actImport, actExit }) {
        auto* button = new QPushButton(action->icon(), action->text(), this);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    actImport->setEnabled(false);
    connect(lstUserID, &QTreeWidget::itemSelectionChanged, this,
        [this] { actImport->setEnabled(!lstUserID->selectedItems().isEmpty()); });
    connect(actImport, &QAction::triggered, this, &QDialog::accept);
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    connect(actSelAll, &QAction::triggered, this, [this] {
        lstUserID->selectAll();
        lstUserID->setFocus();
    });
}

void TfrmConnection::LoadFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(TklForm::FormSettingsKey(kSettingsKey), false))
        return;
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    const int defaults[] = { 90, 120, 260 };
    for (int i = 0; i < 3; ++i)
        lstUserID->setColumnWidth(i, reg.GetInteger(QStringLiteral("Col") + QString::number(i), defaults[i]));
    reg.closeKey();
}

void TfrmConnection::SaveFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(TklForm::FormSettingsKey(kSettingsKey), true))
        return;
    reg.writeInteger(QStringLiteral("Width"), width());
    reg.writeInteger(QStringLiteral("Height"), height());
    for (int i = 0; i < 3; ++i)
        reg.writeInteger(QStringLiteral("Col") + QString::number(i), lstUserID->columnWidth(i));
    reg.closeKey();
}

void TfrmConnection::ListEarlierConnections()
{
    lstUserID->clear();
    const TklRegistry machine(platform::registry::RootKey::LocalMachine);
    for (int version = 7; version <= kThisVersion; ++version) {
        for (const TGuidList& row : kGuidList) {
            const QString name = QLatin1String(row.Version);
            if (name == QLatin1String("KL13") || VersionNumber(name) != version)
                continue;
            if (!row.GUID || !machine.keyExists(kUninstallKey + QLatin1String(row.GUID)))
                continue;
            TklRegistry reg;
            if (!reg.openKey(ConnectionsKeyOf(name), false))
                continue;
            const QString base = ConnectionsKeyOf(name);
            const QStringList entries = reg.getKeyNames();
            reg.closeKey();
            for (const QString& entry : entries) {
                TklRegistry key;
                if (!key.openKey(base + u'\\' + entry, false))
                    continue;
                const QString user = key.GetString(QStringLiteral("UserID"), {});
                const int mode = version == 7 ? (user == QLatin1String("SYS") || user == QLatin1String("SYSTEM"))
                                              : key.GetInteger(QStringLiteral("Mode"), 0);
                const bool withComment = name == QLatin1String("KL13R");
                auto* item = new QTreeWidgetItem(lstUserID,
                    { name, user, key.GetString(QStringLiteral("Database"), {}),
                        withComment ? key.GetString(QStringLiteral("Comment"), {}) : QString(),
                        ReadSavedPassword(key, QStringLiteral("Password"), TklOldPasswordForm::Scrambled),
                        QString::number(mode),
                        version >= 11 ? key.GetString(QStringLiteral("OS"), QStringLiteral("0")) : QStringLiteral("0"),
                        QString::number(withComment ? key.GetInteger(QStringLiteral("AccessPoint"), 0) : 0) });
                Q_UNUSED(item)
                key.closeKey();
            }
        }
    }
    if (lstUserID->topLevelItemCount() == 0) {
        ShowMessageBox(fconnectionmsg::NothingFound, MB_OK | MB_ICONINFORMATION);
        Abort();
    }
}

void TfrmConnection::ImportSelected(TklListView& AList)
{
    if (lstUserID->selectedItems().isEmpty())
        Abort();
    TklRegistry reg;
    QStringList order;
    if (reg.openKey(SavedLogonsKey(), true)) {
        order = reg.GetString(QStringLiteral("Sort"), {}).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        reg.closeKey();
    }
    for (int i = 0; i < lstUserID->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstUserID->topLevelItem(i);
        if (!item->isSelected())
            continue;
        item->setSelected(false);
        const QString user = item->text(colUserID);
        const QString database = item->text(colDatabase);
        bool duplicate = false;
        for (int j = 0; j < AList.topLevelItemCount() && !duplicate; ++j)
            duplicate = AList.topLevelItem(j)->text(0) == user && AList.topLevelItem(j)->text(1) == database;
        if (duplicate)
            continue;
        new QTreeWidgetItem(&AList, { user, database, item->text(colComment) });
        int number = 0;
        while (order.contains(SavedLogonKeyName(number), Qt::CaseInsensitive))
            ++number;
        const QString keyName = SavedLogonKeyName(number);
        TklRegistry key;
        if (!key.openKey(SavedLogonsKey() + u'\\' + keyName, true))
            continue;
        key.writeString(QStringLiteral("UserID"), user);
        key.writeString(QStringLiteral("Database"), database);
        key.writeString(QStringLiteral("Comment"), item->text(colComment));
        key.writeInteger(QStringLiteral("Mode"), item->text(colMode).toInt());
        key.writeString(QStringLiteral("OS"), item->text(colOS));
        key.writeInteger(QStringLiteral("AccessPoint"), item->text(colAccessPoint).toInt());
        WriteSavedPassword(key, QStringLiteral("Password"), item->text(colPassword));
        key.closeKey();
        order.append(keyName);
    }
    if (reg.openKey(SavedLogonsKey(), true)) {
        reg.writeString(QStringLiteral("Sort"),
            order.isEmpty() ? QString() : order.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        reg.closeKey();
    }
    ShowPasswordNotices();
}

bool TfrmConnection::ShowWindow(TklListView& AList)
{
    TfrmConnection dialog(MainWindow() ? MainWindow()->Widget() : nullptr);
    dialog.LoadFormSettings();
    dialog.ListEarlierConnections();
    const int result = ExecModal(dialog);
    dialog.SaveFormSettings();
    if (result != QDialog::Accepted)
        return false;
    dialog.ImportSelected(AList);
    ShowMessageBox(fconnectionmsg::Imported, MB_OK | MB_ICONINFORMATION);
    return true;
}
