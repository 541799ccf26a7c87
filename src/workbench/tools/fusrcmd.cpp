/*
 * Edits user commands, each kept in a file of its own, through a list of names and one set of
 * fields. ShowCommand fills the fields from the selected command's file, and SaveCommand checks
 * them, writes the file and brings the list up to date. Field changes go to SetModified, which
 * sets FModified and enables the actions; FShowing keeps ShowCommand's own filling from counting.
 * FBIndex is the row whose command the fields hold, which can differ from the current row just
 * after a click. Choosing another entry or closing goes through ResolveChanges first.
 */
#include "workbench/tools/fusrcmd.h"

#include "controls/klstdctl.h"
#include "shell/documents/kldoc.h"
#include "shell/documents/usercommand.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/mainwindow/usercommandmenu.h"
#include "shell/settings/kleditorapply.h"
#include "sqleditor/memo/klmemo.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace fusrcmdmsg {
const QString Caption = QStringLiteral("ユーザー定義コマンド");
const QString Save = QStringLiteral("保存(&S)");
const QString SaveHint = QStringLiteral("現在の設定内容を選択中のコマンドに上書きします。");
const QString Add = QStringLiteral("追加(&A)");
const QString AddHint = QStringLiteral("現在の設定内容を新たに追加します。");
const QString Delete = QStringLiteral("削除(&D)");
const QString DeleteHint = QStringLiteral("選択中のコマンドを削除します。");
const QString Revert = QStringLiteral("戻す(&R)");
const QString RevertHint = QStringLiteral("表示中の情報を変更前の状態に戻します。");
const QString Exit = QStringLiteral("終了(&X)");
const QString ExitHint = QStringLiteral("画面を閉じます。");
const QString Name = QStringLiteral("コマンド名");
const QString Seq = QStringLiteral("コマンド番号");
const QString ShortCut = QStringLiteral("ショートカット");
const QString Dialog = QStringLiteral("実行時に確認画面を表示する");
const QString SqlWindow = QStringLiteral("SQL実行画面を使用する");
const QString Error = QStringLiteral("エラーを無視する");
const QString Legend = QStringLiteral("【 利用可能な置換変数 】\n"
                                      "&NAME または &0 : オブジェクト名\n"
                                      "&OWNER または &1 : スキーマ名\n"
                                      "&TYPE または &2 : オブジェクトタイプ\n"
                                      "&3 以降 : 詳細情報\n"
                                      "※数値はオブジェクトリスト中の詳細情報の連番です。");
const QString NoName = QStringLiteral("名前を入力して下さい。");
const QString NoSQL = QStringLiteral("ＳＱＬ文を入力して下さい。");
const QString Duplicate = QStringLiteral("同名のコマンドが既に存在しています。");
const QString AskDelete = QStringLiteral("選択中のコマンドを削除しますか？");
const QString AskRevert = QStringLiteral("全ての変更を取り消しますか？");
const QString AskSave = QStringLiteral("情報が変更されています。登録しますか？");
} // namespace fusrcmdmsg

namespace fusrcmdconst {
// List items keep the command number here, so that sorting needs no files.
constexpr int SeqRole = Qt::UserRole;
} // namespace fusrcmdconst

void TfrmUserCommand::ShowWindow()
{
    // Declared before the dialog and therefore run after the dialog is destroyed, on a normal
    // return as well as on an exception.
    const auto rebuild = qScopeGuard([] { SetCommandList(); });
    TfrmUserCommand dialog(MainWindowWidget());
    dialog.LoadCommandList();
    ApplyEditorOptions(dialog.txtSQL);
    ExecModal(dialog);
}

TfrmUserCommand::TfrmUserCommand(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmUserCommand"));
    setWindowTitle(fusrcmdmsg::Caption);
    resize(640, 480);
    setupUi();
}

void TfrmUserCommand::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    tolCmd = new QToolBar(this);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each action runs its member function inside RunCommand. The slot is captured by value
    // because the connection outlives this helper.
    const auto command = [this](int picture, const QString& caption, const QString& hint, auto slot) {
        QAction* action = tolCmd->addAction(MainWindowPicture(picture), caption);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        connect(action, &QAction::triggered, this, [this, slot] { RunCommand([this, slot] { (this->*slot)(); }); });
        return action;
    };
    actSave = command(15, fusrcmdmsg::Save, fusrcmdmsg::SaveHint, &TfrmUserCommand::actSaveExecute);
    actAdd = command(39, fusrcmdmsg::Add, fusrcmdmsg::AddHint, &TfrmUserCommand::actAddExecute);
    actDelete = command(41, fusrcmdmsg::Delete, fusrcmdmsg::DeleteHint, &TfrmUserCommand::actDeleteExecute);
    actRevert = command(16, fusrcmdmsg::Revert, fusrcmdmsg::RevertHint, &TfrmUserCommand::actRevertExecute);
    // reject ends in done, so leaving by this button also asks about unsaved changes.
    actExit = tolCmd->addAction(MainWindowPicture(42), fusrcmdmsg::Exit, this, &QDialog::reject);
    actExit->setToolTip(fusrcmdmsg::ExitHint);
    layout->addWidget(tolCmd);

    auto* splitter = new QSplitter(this);
    lstCommand = new QListWidget(splitter);
    lstCommand->setObjectName(QStringLiteral("lstCommand"));
    // When itemClicked arrives, the clicked item is already the current one; lstCommandClick has
    // to know the previous row from FBIndex.
    connect(lstCommand, &QListWidget::itemClicked, this, [this] { RunCommand([this] { lstCommandClick(); }); });
    auto* detail = new QWidget(splitter);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QFormLayout;
    txtName = new TklStrEdit(detail);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->SetCharCase(ecUpperCase);
    txtSeq = new TklNumEdit(detail);
    txtSeq->setObjectName(QStringLiteral("txtSeq"));
    hotCommand = new QKeySequenceEdit(detail);
    hotCommand->setObjectName(QStringLiteral("hotCommand"));
    fields->addRow(fusrcmdmsg::Name, txtName);
    fields->addRow(fusrcmdmsg::Seq, txtSeq);
    fields->addRow(fusrcmdmsg::ShortCut, hotCommand);
    detailLayout->addLayout(fields);
    chkDialog = new QCheckBox(fusrcmdmsg::Dialog, detail);
    chkSqlWindow = new QCheckBox(fusrcmdmsg::SqlWindow, detail);
    chkError = new QCheckBox(fusrcmdmsg::Error, detail);
    for (QCheckBox* box : { chkDialog, chkSqlWindow, chkError }) {
        detailLayout->addWidget(box);
        // toggled also comes from setChecked in code, which is why ShowCommand needs FShowing.
        connect(box, &QCheckBox::toggled, this, &TfrmUserCommand::SetModified);
    }
    txtSQL = new TklMemo(detail);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    detailLayout->addWidget(txtSQL, 1);
    auto* legend = new QLabel(fusrcmdmsg::Legend, detail);
    legend->setTextFormat(Qt::PlainText);
    detailLayout->addWidget(legend);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    connect(txtName, &QLineEdit::textChanged, this, &TfrmUserCommand::SetModified);
    connect(txtSeq, &QLineEdit::textChanged, this, &TfrmUserCommand::SetModified);
    connect(hotCommand, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& keys) {
        // the command takes one key combination
        if (keys.count() > 1)
            hotCommand->setKeySequence(QKeySequence(keys[0]));
        SetModified();
    });
    connect(txtSQL, &QsciScintilla::textChanged, this, &TfrmUserCommand::SetModified);
    // Reads the list, the name field and the actions, so it must come after all of them have been
    // created.
    UpdateActions();
}

void TfrmUserCommand::SetModified()
{
    // ShowCommand is filling the fields, and these changes are not the user's.
    if (FShowing)
        return;
    FModified = true;
    UpdateActions();
}

void TfrmUserCommand::UpdateActions()
{
    const bool selected = lstCommand->currentRow() >= 0;
    // Save overwrites the selected command, so it is offered only while the name is the one last
    // stored with txtName->Save(). Once the name is edited, only Add remains. SetModified calls
    // this on every text change, so the state follows the typing.
    actSave->setEnabled(selected && FModified && !txtName->IsChanged());
    actAdd->setEnabled(FModified);
    actDelete->setEnabled(selected);
    actRevert->setEnabled(FModified);
}

int TfrmUserCommand::EntrySeq(const QListWidgetItem* item)
{
    return item->data(fusrcmdconst::SeqRole).toInt();
}

void TfrmUserCommand::LoadCommandList()
{
    lstCommand->setUpdatesEnabled(false);
    {
        // The inner block ends before a row is selected, so painting is on again by then, even
        // when reading a command fails.
        const auto resume = qScopeGuard([this] { lstCommand->setUpdatesEnabled(true); });
        lstCommand->clear();
        for (const QString& name : UserCommandNames()) {
            auto* item = new QListWidgetItem(name, lstCommand);
            item->setData(fusrcmdconst::SeqRole, UserCommandSeq(name, KlDocMissingVersion));
        }
        SortCommandList();
    }
    // The list is already sorted, so row 0 is the first command in sorted order. An empty list has
    // no current item, and ShowCommand then just clears the fields.
    if (lstCommand->count() > 0)
        lstCommand->setCurrentRow(0);
    ShowCommand();
}

// Copies names and numbers out, sorts them and creates all items anew. Pointers to list items held
// by a caller are invalid afterwards, and row numbers may have changed; the selection is found
// again by name.
void TfrmUserCommand::SortCommandList()
{
    const QString current = lstCommand->currentItem() ? lstCommand->currentItem()->text() : QString();
    QList<TUserCommandEntry> entries;
    for (int i = 0; i < lstCommand->count(); ++i)
        entries.append({ lstCommand->item(i)->text(), EntrySeq(lstCommand->item(i)) });
    SortUserCommands(entries);
    // Keeps the clearing and refilling from being reported as changes of selection.
    const QSignalBlocker block(lstCommand);
    lstCommand->clear();
    for (const TUserCommandEntry& entry : std::as_const(entries)) {
        auto* item = new QListWidgetItem(entry.Name, lstCommand);
        item->setData(fusrcmdconst::SeqRole, entry.Seq);
        if (entry.Name == current)
            lstCommand->setCurrentItem(item);
    }
}

void TfrmUserCommand::ShowCommand()
{
    FShowing = true;
    // Runs on every way out, including the early returns and exceptions. Whatever the fields then
    // hold, the name becomes the saved state and the command counts as unmodified. FShowing is
    // reset only here, after the last field has been set.
    const auto shown = qScopeGuard([this] {
        txtName->Save();
        FShowing = false;
        FModified = false;
        UpdateActions();
    });
    FBIndex = lstCommand->currentRow();
    // Everything is cleared before the file is read, so a missing entry, a file without the
    // element or a read error leaves empty fields instead of the previous command's values.
    txtName->clear();
    txtSeq->clear();
    hotCommand->clear();
    for (QCheckBox* box : { chkDialog, chkSqlWindow, chkError })
        box->setChecked(false);
    txtSQL->SetText(QString());
    const QListWidgetItem* entry = lstCommand->currentItem();
    if (!entry)
        return;
    const QString file = UserCommandFile(entry->text());
    CheckUserCommandFile(file);
    const QDomDocument document = ReadKlDoc(file, KlDocMissingVersion);
    const QDomElement element = KlDocContent(document.documentElement(), QStringLiteral("USERCMD"));
    if (element.isNull())
        return;
    const TUserCommand command = UserCommandOf(element);
    txtName->setText(entry->text());
    // Number 0 is shown as an empty field.
    if (command.Seq != 0)
        txtSeq->SetValueInt(command.Seq);
    hotCommand->setKeySequence(UserCommandShortCut(command.ShortCut));
    chkDialog->setChecked(command.Dialog);
    chkSqlWindow->setChecked(command.SqlWindow);
    chkError->setChecked(command.IgnoreError);
    txtSQL->SetText(command.SQL);
    // Without this, undo could bring back the text of the command shown before.
    txtSQL->ClearUndo();
    txtSQL->SetRowCol(0, 0);
}

TUserCommand TfrmUserCommand::CommandOfFields() const
{
    TUserCommand command;
    command.Seq = txtSeq->ValueInt();
    command.Name = txtName->text();
    command.ShortCut = UserCommandShortCutCode(hotCommand->keySequence());
    command.Dialog = chkDialog->isChecked();
    command.SqlWindow = chkSqlWindow->isChecked();
    command.IgnoreError = chkError->isChecked();
    command.SQL = txtSQL->Text();
    return command;
}

// Checks name and SQL first, then writes the file, and only then touches the list. If writing
// raises an error, the list and FModified are as before and the edits are still pending.
bool TfrmUserCommand::SaveCommand()
{
    if (txtName->text().trimmed().isEmpty()) {
        ShowMessageBox(fusrcmdmsg::NoName, MB_OK | MB_ICONWARNING);
        txtName->setFocus();
        return false;
    }
    if (txtSQL->Text().trimmed().isEmpty()) {
        ShowMessageBox(fusrcmdmsg::NoSQL, MB_OK | MB_ICONWARNING);
        txtSQL->setFocus();
        return false;
    }
    const TUserCommand command = CommandOfFields();
    WriteUserCommand(command);
    // MatchFixedString ignores case, so "abc" finds an entry "ABC" and updates its number instead
    // of adding a second line.
    const QList<QListWidgetItem*> same = lstCommand->findItems(command.Name, Qt::MatchFixedString);
    if (same.isEmpty()) {
        auto* item = new QListWidgetItem(command.Name, lstCommand);
        item->setData(fusrcmdconst::SeqRole, command.Seq);
        // The new entry becomes current so that SortCommandList, which restores the selection by
        // name, ends up on it.
        const QSignalBlocker block(lstCommand);
        lstCommand->setCurrentItem(item);
    } else {
        same.first()->setData(fusrcmdconst::SeqRole, command.Seq);
    }
    SortCommandList();
    // Sorting may have moved the command. If its number change takes it from row 0 to row 3,
    // FBIndex must become 3, or the next click would be compared with the wrong row.
    FBIndex = lstCommand->currentRow();
    // The stored name is the new reference for IsChanged, so the next edit of another field
    // enables Save again.
    txtName->Save();
    FModified = false;
    UpdateActions();
    return true;
}

void TfrmUserCommand::actSaveExecute()
{
    SaveCommand();
}

void TfrmUserCommand::actAddExecute()
{
    const int selected = lstCommand->currentRow();
    for (int i = 0; i < lstCommand->count(); ++i) {
        // The selected row is left out, so a name that still equals the selected command's own is
        // not reported as a duplicate.
        if (i != selected && lstCommand->item(i)->text().compare(txtName->text(), Qt::CaseInsensitive) == 0) {
            ShowMessageBox(fusrcmdmsg::Duplicate, MB_OK | MB_ICONWARNING);
            txtName->setFocus();
            return;
        }
    }
    SaveCommand();
}

void TfrmUserCommand::actDeleteExecute()
{
    const QListWidgetItem* entry = lstCommand->currentItem();
    // "No" is the default button, so pressing Enter at once deletes nothing.
    if (!entry || ShowMessageBox(fusrcmdmsg::AskDelete, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    QFile::remove(UserCommandFile(entry->text()));
    // Reads the names anew and shows the first command; unsaved edits to the deleted one go
    // without a further question.
    LoadCommandList();
}

void TfrmUserCommand::actRevertExecute()
{
    // Reverting means reading the selected command's file again; with no selection the fields
    // become empty.
    if (ShowMessageBox(fusrcmdmsg::AskRevert, MB_YESNO | MB_ICONQUESTION) == IDYES)
        ShowCommand();
}

bool TfrmUserCommand::ResolveChanges()
{
    if (!FModified)
        return true;
    switch (ShowMessageBox(fusrcmdmsg::AskSave, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return SaveCommand();
    case IDNO:
        // FModified stays set here. The callers drop the edits themselves, lstCommandClick by
        // showing the chosen command and done by closing.
        return true;
    default:
        return false;
    }
}

void TfrmUserCommand::lstCommandClick()
{
    const int clicked = lstCommand->currentRow();
    // Example: the fields hold row 0 with changes and row 2 is clicked. Row 0 is made current
    // again while the question is open, because saving sorts the list and keeps the current entry
    // selected. If the user cancels, row 0 simply stays current and matches the fields.
    if (FModified && clicked != FBIndex) {
        bool resolved = false;
        {
            const QString chosen = lstCommand->currentItem() ? lstCommand->currentItem()->text() : QString();
            const QSignalBlocker block(lstCommand);
            lstCommand->setCurrentRow(FBIndex);
            resolved = ResolveChanges();
            if (resolved) {
                // The chosen entry is looked up by name, since saving recreates the items and may
                // change their rows.
                const QList<QListWidgetItem*> found = lstCommand->findItems(chosen, Qt::MatchFixedString);
                if (!found.isEmpty())
                    lstCommand->setCurrentItem(found.first());
            }
        }
        if (!resolved)
            return;
    }
    ShowCommand();
}

// Closing a dialog ends here, whether by the Exit action or the window's close button. Returning
// without calling the base class keeps it open, which is what happens when the user cancels or a
// field check refuses the save.
void TfrmUserCommand::done(int result)
{
    try {
        if (!ResolveChanges())
            return;
    } catch (const std::exception& error) {
        ShowException(error);
        return;
    }
    QDialog::done(result);
}
