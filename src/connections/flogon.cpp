#include "connections/flogon.h"

#include "connections/connectionshooks.h"
#include "connections/fnewpassword.h"
#include "connections/fobject.h"
#include "connections/oracleclient.h"
#include "controls/klcomctrls.h"
#include "controls/klcontrolkeys.h"
#include "controls/klstdctl.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/klcmdline.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klregistry.h"
#include "shell/settings/klsavedpassword.h"

#include <QAction>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace texts {
const char* const caption = "ログオン";
const char* const colUserID = "ユーザーID";
const char* const colDatabase = "データベース";
const char* const colComment = "コメント";
const char* const os = "OS認証";
const char* const userID = "ユーザーＩＤ";
const char* const password = "パスワード";
const char* const database = "データベース";
const char* const comment = "コメント";
const char* const mode = "接続モード";
const char* const characterSet = "文字コード";
const char* const accessPoint = "接続先";
const char* const save = "接続先リストに登録する";
const char* const ok = "接続";
const char* const cancel = "キャンセル";
const char* const up = "上へ移動";
const char* const down = "下へ移動";
const char* const del = "削除";
const char* const import = "接続先リストの取込";
const char* const enterValue = "%sを入力して下さい。";
const char* const userName = "ユーザー名";
const char* const databaseName = "データベース";
const char* const savedPassword = "（保存されたパスワード）";
} // namespace texts

QString tr8(const char* text)
{
    return QString::fromUtf8(text);
}

const QStringList kModes = { QStringLiteral("NORMAL"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER") };
const QStringList kAccessPoints = { QStringLiteral("通常接続"), QStringLiteral("AMAZON RDS への接続") };
const QStringList kCharacterSets = { "UTF8", "AR8ISO8859P6", "AR8MSWIN1256", "BLT8ISO8859P13", "BLT8MSWIN1257",
    "CL8ISO8859P5", "CL8MSWIN1251", "EE8ISO8859P2", "EE8MSWIN1250", "EL8ISO8859P7", "EL8MSWIN1253", "IW8ISO8859P8",
    "IW8MSWIN1255", "JA16EUC", "JA16EUCTILDE", "JA16SJIS", "JA16SJISTILDE", "KO16MSWIN949", "NE8ISO8859P10",
    "NEE8ISO8859P4", "TH8TISASCII", "TR8MSWIN1254", "VN8MSWIN1258", "WE8ISO8859P15", "WE8ISO8859P9", "WE8MSWIN1252",
    "ZHS16GBK", "ZHT16HKSCS", "ZHT16MSWIN950", "ZHT32EUC" };

constexpr int kTextLimit = 255;
constexpr int kPasswordExpired = 28001;
constexpr int kMinimumHeight = 420;
constexpr int kDatabaseListRows = 20;
const auto kSettingsName = QStringLiteral("LOGON");

// The parts of a saved connection a list item keeps beside its three columns.
enum ItemRole {
    ModeRole = Qt::UserRole,
    OSRole,
    CharSetRole,
    AccessPointRole,
    KeyNameRole,
};

TklStrEdit* limitedEdit(QWidget* parent)
{
    auto* edit = new TklStrEdit(parent);
    edit->setMaxLength(kTextLimit);
    return edit;
}

TklComboBox* dropDownList(const QStringList& items, QWidget* parent)
{
    auto* combo = new TklComboBox(parent);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    return combo;
}

// ORA-12154: the net service name typed is unknown; the next logon dialog starts in the database box.
constexpr int kUnresolvedService = 12154;
bool g_retryInDatabase = false;

// Opens the logon: on success the history is stored with the last values and the result is true; a silent abort gives
// false; any other error is shown after the dialog is gone, and the result is retry's.
bool CompleteLogon(
    std::unique_ptr<TfrmLogon> dialog, const std::function<void()>& open, const std::function<bool()>& retry)
{
    try {
        if (!CheckOracleClientFor(dialog->Values().Database))
            return false;
        open();
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& error) {
        dialog.reset();
        ShowException(error);
        const auto* database = dynamic_cast<const platform::db::DatabaseError*>(&error);
        g_retryInDatabase = database && database->code() == kUnresolvedService;
        return retry();
    }
    dialog->SaveHistory(true);
    return true;
}

// The password expired: the new one is asked for and set by a logon that changes it; cancelling reports the
// expiry as the logon's error.
QString ChangeExpiredPasswordOf(const TLogonValues& typed, const platform::db::DatabaseError& expired)
{
    const std::optional<QString> newPassword = TfrmNewPassword::ShowWindow(typed.UserID);
    if (!newPassword)
        throw expired;
    platform::db::ConnectionParams logon;
    AddLogonLines(logon, typed.Database, typed.UserID, typed.Password, AuthModeLine(typed.Mode), typed.CharSet);
    ChangeExpiredPassword(logon, *newPassword);
    return *newPassword;
}

} // namespace

void FirstLogon(const TCommandLine& cmd)
{
    RunCommand([&cmd] {
        if (cmd.User.isEmpty())
            TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0);
        else
            TfrmLogon::ShowWindow(
                cmd.Database, cmd.User, cmd.Password, cmd.ConnectMode, cmd.CharSet, false, true, cmd.AccessPoint);
    });
}

TfrmLogon::TfrmLogon(QWidget* AOwner)
    : QDialog(AOwner)
{
    setupUi();
    setupActions();
    UpdateActions();
}

TfrmLogon::~TfrmLogon() = default;

void TfrmLogon::setupUi()
{
    setObjectName(QStringLiteral("frmLogon"));
    setWindowTitle(tr8(texts::caption));
    setMinimumHeight(kMinimumHeight);
    resize(480, kMinimumHeight + 40);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(setupList(), 1);
    layout->addWidget(setupFields());
}

QWidget* TfrmLogon::setupList()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    lstUserID = new TklListView(panel);
    lstUserID->setObjectName(QStringLiteral("lstUserID"));
    SetColumns(*lstUserID,
        { { tr8(texts::colUserID), 85 }, { tr8(texts::colDatabase), 100 }, { tr8(texts::colComment), -1 } });
    lstUserID->header()->setStretchLastSection(true);
    lstUserID->setSelectionMode(QAbstractItemView::SingleSelection);
    lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstUserID->installEventFilter(this);
    row->addWidget(lstUserID, 1);

    actUp = new QAction(MainWindowPicture(35), tr8(texts::up), this);
    actDown = new QAction(MainWindowPicture(36), tr8(texts::down), this);
    actDel = new QAction(MainWindowPicture(41), tr8(texts::del), this);
    actImport = new QAction(MainWindowPicture(8), tr8(texts::import), this);
    auto* buttons = new QVBoxLayout;
    for (QAction* action : { actUp, actDown, actDel, actImport }) {
        auto* button = new QToolButton(panel);
        button->setDefaultAction(action);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    row->addLayout(buttons);
    return panel;
}

QWidget* TfrmLogon::setupFields()
{
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);

    chkOS = new TklCheckBox(tr8(texts::os), panel);
    form->addRow(QString(), chkOS);
    txtUserID = limitedEdit(panel);
    form->addRow(tr8(texts::userID), txtUserID);
    txtPassword = limitedEdit(panel);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    form->addRow(tr8(texts::password), txtPassword);
    cmbDatabase = new TklComboBox(panel);
    cmbDatabase->setEditable(true);
    cmbDatabase->SetCharCase(ecUpperCase);
    cmbDatabase->lineEdit()->setMaxLength(kTextLimit);
    cmbDatabase->setInsertPolicy(QComboBox::NoInsert);
    cmbDatabase->setMaxVisibleItems(kDatabaseListRows);
    cmbDatabase->installEventFilter(this);
    form->addRow(tr8(texts::database), cmbDatabase);
    txtComment = limitedEdit(panel);
    form->addRow(tr8(texts::comment), txtComment);
    cmbMode = dropDownList(kModes, panel);
    form->addRow(tr8(texts::mode), cmbMode);
    cmbCharacterSet = dropDownList(kCharacterSets, panel);
    form->addRow(tr8(texts::characterSet), cmbCharacterSet);
    cmbAccessPoint = dropDownList(kAccessPoints, panel);
    form->addRow(tr8(texts::accessPoint), cmbAccessPoint);
    chkSave = new TklCheckBox(tr8(texts::save), panel);
    form->addRow(QString(), chkSave);

    actOk = new QAction(tr8(texts::ok), this);
    actCancel = new QAction(tr8(texts::cancel), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction* action : { actOk, actCancel }) {
        auto* button = new QPushButton(action->text(), panel);
        button->setDefault(action == actOk);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
    }
    form->addRow(buttons);
    return panel;
}

void TfrmLogon::setupActions()
{
    const auto command = [this](QAction* action, void (TfrmLogon::*execute)()) {
        connect(action, &QAction::triggered, this,
            [this, execute] { RunCommand([this, execute] { (this->*execute)(); }); });
    };
    command(actOk, &TfrmLogon::actOkExecute);
    command(actUp, &TfrmLogon::actUpExecute);
    command(actDown, &TfrmLogon::actDownExecute);
    command(actDel, &TfrmLogon::actDelExecute);
    command(actImport, &TfrmLogon::actImportExecute);
    connect(actCancel, &QAction::triggered, this, &QDialog::reject);

    connect(lstUserID, &QTreeWidget::itemSelectionChanged, this, [this] {
        lstUserIDSelectItem();
        UpdateActions();
    });
    connect(lstUserID, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { actOkExecute(); }); });
    QAbstractItemModel* rows = lstUserID->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &TfrmLogon::UpdateActions);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &TfrmLogon::UpdateActions);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &TfrmLogon::UpdateActions);
    connect(chkOS, &QCheckBox::toggled, this, &TfrmLogon::chkOSClick);
    connect(txtUserID, &QLineEdit::textChanged, this, &TfrmLogon::UpdateActions);
    connect(txtPassword, &QLineEdit::textChanged, this, &TfrmLogon::UpdateActions);
    // a saved password stands in only for the saved connection it belongs to, and only until one is typed
    connect(txtPassword, &QLineEdit::textEdited, this, &TfrmLogon::ForgetSavedPassword);
    connect(txtUserID, &QLineEdit::textEdited, this, &TfrmLogon::ForgetSavedPassword);
    connect(cmbDatabase->lineEdit(), &QLineEdit::textEdited, this, &TfrmLogon::ForgetSavedPassword);
}

bool TfrmLogon::ShowWindow(const QString& DBName, const QString& UserID, const QString& Password, int Mode,
    const QString& i_sCharSet, bool OS, bool AutoPass, int p_nAcsPoint)
{
    auto dialog = std::make_unique<TfrmLogon>(MainWindowWidget());
    QString charSet;
    if (!UserID.isEmpty() || OS) {
        dialog->txtUserID->setText(UserID.trimmed());
        dialog->cmbDatabase->setEditText(DBName.trimmed());
        dialog->txtPassword->setText(Password.trimmed());
        dialog->chkOS->setChecked(OS);
        dialog->cmbMode->setCurrentIndex(Mode);
        dialog->cmbAccessPoint->setCurrentIndex(p_nAcsPoint);
        charSet = i_sCharSet;
    } else if (const std::optional<TLastLogon> last = ReadLastLogon()) {
        dialog->txtUserID->setText(last->UserID);
        dialog->cmbDatabase->setEditText(last->Database);
        dialog->chkOS->setChecked(last->OS);
        dialog->cmbAccessPoint->setCurrentIndex(last->AccessPoint);
        charSet = last->CharSet;
    }
    dialog->LoadHistory();
    if (AutoPass) {
        dialog->cmbMode->setCurrentIndex(Mode);
        dialog->cmbAccessPoint->setCurrentIndex(p_nAcsPoint);
    }
    dialog->SelectCharSet(charSet);
    dialog->PlaceFirstFocus();
    if (!dialog->Ask(AutoPass))
        return false;

    TLogonValues typed = dialog->Values();
    TklStrEdit* password = dialog->txtPassword;
    return CompleteLogon(
        std::move(dialog),
        [&typed, password] {
            try {
                TfrmObject::Create(MainWindowWidget(), typed.Database, typed.UserID, typed.Password, typed.Mode,
                    typed.CharSet, typed.AccessPoint);
            } catch (const platform::db::DatabaseError& error) {
                if (error.code() != kPasswordExpired || typed.OS)
                    throw;
                typed.Password = ChangeExpiredPasswordOf(typed, error);
                // the history stores what the logon used
                password->setText(typed.Password);
                TfrmObject::Create(MainWindowWidget(), typed.Database, typed.UserID, typed.Password, typed.Mode,
                    typed.CharSet, typed.AccessPoint);
            }
        },
        [&typed] {
            return ShowWindow(typed.Database, typed.UserID, typed.Password, typed.Mode, typed.CharSet, typed.OS, false,
                typed.AccessPoint);
        });
}

bool TfrmLogon::ShowWindow(platform::db::Connection& DB, bool AutoConnect, int p_nAcsPoint)
{
    auto dialog = std::make_unique<TfrmLogon>(MainWindowWidget());
    const platform::db::ConnectionParams& params = DB.params();
    dialog->txtUserID->setText(params.userName());
    dialog->cmbDatabase->setEditText(params.database());
    dialog->txtPassword->setText(params.password());
    dialog->cmbMode->setCurrentIndex(1);
    dialog->cmbMode->setEnabled(false);
    dialog->cmbAccessPoint->setCurrentIndex(p_nAcsPoint);
    dialog->LoadHistory();
    if (!dialog->Ask(AutoConnect))
        return false;

    const TLogonValues typed = dialog->Values();
    return CompleteLogon(
        std::move(dialog),
        [&DB, &typed] {
            platform::db::ConnectionParams& target = DB.params();
            target.setValue(QStringLiteral("Database"), typed.Database);
            target.setValue(QStringLiteral("User_Name"), typed.UserID);
            target.setValue(QStringLiteral("Password"), typed.Password);
            target.setValue(QStringLiteral("AuthMode"), QStringLiteral("SysDBA"));
            DB.open();
        },
        [&DB, p_nAcsPoint] { return ShowWindow(DB, false, p_nAcsPoint); });
}

bool TfrmLogon::Ask(bool connectAtOnce)
{
    LoadFormSettings();
    EnableCompletion();
    if (!connectAtOnce && ExecModal(*this) != QDialog::Accepted)
        return false;
    SaveFormSettings();
    return true;
}

void TfrmLogon::LoadHistory()
{
    QStringList names;
    if (!GetNetServiceNames(names))
        Abort();
    const QString database = cmbDatabase->currentText();
    cmbDatabase->clear();
    cmbDatabase->addItems(names);
    cmbDatabase->setEditText(database);

    lstUserID->clear();
    const QList<TSavedLogon> logons = ReadSavedLogons();
    for (const TSavedLogon& logon : logons)
        AddLogonItem(logon);

    const int match = FindSavedLogon(logons, txtUserID->text(), cmbDatabase->currentText());
    if (match < 0)
        return;
    const TSavedLogon& logon = logons.at(match);
    txtComment->setText(logon.Comment);
    // a password given on the command line or typed wins over the saved one
    if (txtPassword->text().isEmpty())
        UseSavedPassword(logon.KeyName);
    if (cmbMode->isEnabled())
        cmbMode->setCurrentIndex(logon.Mode);
    SelectCharSet(logon.CharSet);
    if (cmbAccessPoint->isEnabled())
        cmbAccessPoint->setCurrentIndex(logon.AccessPoint);
}

void TfrmLogon::SaveHistory(bool WriteLast)
{
    SaveLogonHistory(ListedLogons(), Values(), WriteLast, chkSave->isChecked());
    ShowPasswordNotices();
}

void TfrmLogon::LoadFormSettings()
{
    TklRegistry& reg = GlobalRegistry();
    if (!reg.openKey(TklForm::FormSettingsKey(kSettingsName), true))
        return;
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    reg.closeKey();
}

void TfrmLogon::SaveFormSettings()
{
    TklRegistry& reg = GlobalRegistry();
    if (!reg.openKey(TklForm::FormSettingsKey(kSettingsName), true))
        return;
    reg.writeInteger(QStringLiteral("Width"), width());
    reg.writeInteger(QStringLiteral("Height"), height());
    reg.closeKey();
}

TLogonValues TfrmLogon::Values() const
{
    TLogonValues values;
    values.UserID = txtUserID->text();
    values.Database = cmbDatabase->currentText();
    values.Password = txtPassword->text();
    if (values.Password.isEmpty() && !FSavedPasswordKey.isEmpty()) {
        if (!FResolvedPassword)
            FResolvedPassword = ReadSavedLogonPassword(FSavedPasswordKey);
        values.Password = *FResolvedPassword;
    }
    values.Comment = txtComment->text();
    values.Mode = cmbMode->currentIndex();
    values.OS = chkOS->isChecked();
    values.CharSet = cmbCharacterSet->currentText();
    values.AccessPoint = cmbAccessPoint->currentIndex();
    return values;
}

TSavedLogon TfrmLogon::ItemLogon(const QTreeWidgetItem& item)
{
    TSavedLogon logon;
    logon.UserID = item.text(0);
    logon.Database = item.text(1);
    logon.Comment = item.text(2);
    logon.Mode = item.data(0, ModeRole).toInt();
    if (const QVariant os = item.data(0, OSRole); os.isValid())
        logon.OS = os.toString();
    if (const QVariant charSet = item.data(0, CharSetRole); charSet.isValid())
        logon.CharSet = charSet.toString();
    logon.AccessPoint = item.data(0, AccessPointRole).toInt();
    logon.KeyName = item.data(0, KeyNameRole).toString();
    return logon;
}

void TfrmLogon::AddLogonItem(const TSavedLogon& logon)
{
    auto* item = new QTreeWidgetItem(lstUserID, { logon.UserID, logon.Database, logon.Comment });
    item->setData(0, ModeRole, logon.Mode);
    item->setData(0, OSRole, logon.OS);
    item->setData(0, CharSetRole, logon.CharSet);
    item->setData(0, AccessPointRole, logon.AccessPoint);
    item->setData(0, KeyNameRole, logon.KeyName);
}

QList<TSavedLogon> TfrmLogon::ListedLogons() const
{
    QList<TSavedLogon> logons;
    for (int row = 0; row < lstUserID->topLevelItemCount(); ++row)
        logons.append(ItemLogon(*lstUserID->topLevelItem(row)));
    return logons;
}

void TfrmLogon::actOkExecute()
{
    txtUserID->setText(txtUserID->text().trimmed());
    txtPassword->setText(txtPassword->text().trimmed());
    cmbDatabase->setEditText(cmbDatabase->currentText().trimmed());
    if (!chkOS->isChecked() && txtUserID->text().isEmpty()) {
        ShowMessageBoxFmt(tr8(texts::enterValue), { tr8(texts::userName) }, MB_OK | MB_ICONWARNING);
        return;
    }
    if (cmbDatabase->currentText().isEmpty()) {
        ShowMessageBoxFmt(tr8(texts::enterValue), { tr8(texts::databaseName) }, MB_OK | MB_ICONWARNING);
        return;
    }
    accept();
}

void TfrmLogon::actUpExecute()
{
    MoveSelected(-1);
}

void TfrmLogon::actDownExecute()
{
    MoveSelected(1);
}

void TfrmLogon::MoveSelected(int step)
{
    QTreeWidgetItem* item = lstUserID->selectedItems().value(0);
    if (!item)
        return;
    const int row = lstUserID->indexOfTopLevelItem(item);
    const int target = row + step;
    if (target < 0 || target >= lstUserID->topLevelItemCount())
        return;
    lstUserID->takeTopLevelItem(row);
    lstUserID->insertTopLevelItem(target, item);
    lstUserID->setCurrentItem(item);
}

void TfrmLogon::actDelExecute()
{
    QTreeWidgetItem* item = lstUserID->selectedItems().value(0);
    if (!item)
        return;
    const QString keyName = ItemLogon(*item).KeyName;
    if (!keyName.isEmpty())
        DeleteSavedLogon(keyName);
    if (!keyName.isEmpty() && keyName == FSavedPasswordKey)
        ForgetSavedPassword();
    delete item;
}

void TfrmLogon::actImportExecute()
{
    const bool save = chkSave->isChecked();
    chkSave->setChecked(true);
    SaveHistory(false);
    chkSave->setChecked(save);
    LoadHistory();
    if (const auto& importer = connectionsHooks().savedLogonImporter; importer && importer(*lstUserID))
        LoadHistory();
}

void TfrmLogon::lstUserIDSelectItem()
{
    const QTreeWidgetItem* item = lstUserID->selectedItems().value(0);
    if (!item)
        return;
    const TSavedLogon logon = ItemLogon(*item);
    txtUserID->setText(logon.UserID);
    cmbDatabase->setEditText(logon.Database);
    txtComment->setText(logon.Comment);
    UseSavedPassword(logon.KeyName);
    if (cmbMode->isEnabled())
        cmbMode->setCurrentIndex(logon.Mode);
    chkOS->setChecked(OSFlagIsSet(logon.OS));
    chkOSClick();
    cmbCharacterSet->setCurrentIndex(0);
    SelectCharSet(logon.CharSet);
    if (cmbAccessPoint->isEnabled())
        cmbAccessPoint->setCurrentIndex(logon.AccessPoint);
}

void TfrmLogon::UseSavedPassword(const QString& keyName)
{
    txtPassword->clear();
    // the placeholder promises a password: only one the secret store really holds stands in (the logon
    // reads it again, as it is stored then)
    if (ReadSavedLogonPassword(keyName).isEmpty()) {
        ForgetSavedPassword();
        return;
    }
    FSavedPasswordKey = keyName;
    FResolvedPassword.reset();
    txtPassword->setPlaceholderText(tr8(texts::savedPassword));
    UpdateActions();
}

void TfrmLogon::PlaceFirstFocus()
{
    if (std::exchange(g_retryInDatabase, false)) {
        cmbDatabase->setFocus();
        cmbDatabase->lineEdit()->selectAll();
        return;
    }
    // with the user given, typing goes into the password, not into the list's incremental search; with no saved
    // logon to choose, it goes into the user name
    if (!txtUserID->text().isEmpty() && txtPassword->isEnabled())
        txtPassword->setFocus();
    else if (lstUserID->topLevelItemCount() == 0 && txtUserID->isEnabled())
        txtUserID->setFocus();
}

void TfrmLogon::ForgetSavedPassword()
{
    FSavedPasswordKey.clear();
    FResolvedPassword.reset();
    txtPassword->setPlaceholderText(QString());
    UpdateActions();
}

void TfrmLogon::chkOSClick()
{
    const bool typed = !chkOS->isChecked();
    for (TklStrEdit* edit : { txtUserID, txtPassword }) {
        edit->setEnabled(typed);
        if (!typed)
            edit->clear();
    }
    UpdateActions();
}

void TfrmLogon::SelectCharSet(const QString& charSet)
{
    const int index = cmbCharacterSet->findText(charSet, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        cmbCharacterSet->setCurrentIndex(index);
}

void TfrmLogon::EnableCompletion()
{
    auto* completer = new QCompleter(cmbDatabase->model(), cmbDatabase);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    cmbDatabase->lineEdit()->setCompleter(completer);
    cmbDatabase->lineEdit()->deselect();
}

void TfrmLogon::UpdateActions()
{
    QTreeWidgetItem* item = lstUserID->selectedItems().value(0);
    const int row = item ? lstUserID->indexOfTopLevelItem(item) : -1;
    actUp->setEnabled(row > 0);
    actDown->setEnabled(row >= 0 && row < lstUserID->topLevelItemCount() - 1);
    actDel->setEnabled(item != nullptr);
    const bool password = !txtPassword->text().isEmpty() || !FSavedPasswordKey.isEmpty();
    actOk->setEnabled(chkOS->isChecked() || (!txtUserID->text().isEmpty() && password));
}

bool TfrmLogon::eventFilter(QObject* watched, QEvent* event)
{
    // Enter takes a database name completed as it was typed and goes on to the dialog's 接続, as in the other boxes
    // (the edit would take the completion alone)
    if (watched == cmbDatabase && event->type() == QEvent::KeyPress
        && controls::IsEnterKey(*static_cast<QKeyEvent*>(event)))
        cmbDatabase->lineEdit()->deselect();
    if (watched == lstUserID && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            if (actDel->isEnabled())
                actDel->trigger();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand([this] { actOkExecute(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
