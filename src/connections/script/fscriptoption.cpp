/*
 * Edits the script output options in a dialog and hands the output path and name table to the
 * caller. ShowOptions copies GlobalScriptOption into the controls, UpdateControls keeps dependent
 * controls in step, and StoreOptions writes everything back once btnOKClick has tested the name
 * table. The dialog runs in two forms: with a connection window, to start an output, or without
 * one, to set the options alone; FOwner is null in the second form and the name table is then out
 * of use. The name table is kept per database, apart from the other options.
 */
#include "connections/script/fscriptoption.h"

#include "connections/fobject.h"
#include "connections/script/fnametable.h"
#include "connections/script/nametable.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/files.h"
#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/help/klhhelp.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klcompanionoptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

namespace fscriptoptionmsg {
const QString CaptionRun = QStringLiteral("スクリプト出力");
const QString CaptionOptions = QStringLiteral("スクリプト出力オプション");
const QString Start = QStringLiteral("開始");
const QString OK = QStringLiteral("OK");
const QString Cancel = QStringLiteral("キャンセル");
const QString Help = QStringLiteral("ヘルプ");
const QString OneScript = QStringLiteral("同時に出力するスクリプトを一つにまとめる");
const QString Dir = QStringLiteral("タイプに応じたサブフォルダを作成する");
const QString SameName = QStringLiteral("すでに同じファイルが存在する場合は上書きする");
const QString Output = QStringLiteral("出力先");
const QString NameTable = QStringLiteral("名前TBL");
const QString NameTableSetup = QStringLiteral("設定");
const QString Owner = QStringLiteral(" スキーマ名の出力 ");
// The position of a caption is the value stored in the Owner option, so reordering the texts would
// change the meaning of saved options.
const QString Owners[]
    = { QStringLiteral("常に出力する"), QStringLiteral("ログインユーザーと違うスキーマの場合に出力する"),
          QStringLiteral("オブジェクト所有者と違うスキーマの場合に出力する"), QStringLiteral("出力しない") };
// Shared by the data and the grant groups; the position is stored as InsertMode and GrantMode.
const QString Modes[] = { QStringLiteral("自身のスクリプトに追加"), QStringLiteral("別フォルダに出力"),
    QStringLiteral("別ファイルに出力") };
const QString Index = QStringLiteral("テーブルスクリプトに従属インデックスも追加する");
const QString Insert = QStringLiteral("テーブルスクリプト出力時、データも出力(INSERT文)");
const QString Extent = QStringLiteral(" エクステント情報の出力 ");
const QString ViewCol = QStringLiteral("ビューのスクリプト出力時、項目名を出力する");
const QString ViewForce = QStringLiteral("ビューのスクリプト出力時、FORCE オプションを付加する");
const QString Grant = QStringLiteral("オブジェクト権限を出力する");
const QString NullLine = QStringLiteral("空白行を出力しない");
const QString OutputTitle = QStringLiteral("出力先の設定");
const QString ChooseFolder = QStringLiteral("出力先を選択して下さい。");
const QString BadNameTable = QStringLiteral("名前TBL名が無効です。");
} // namespace fscriptoptionmsg

// The query names the columns a name table must have, so it fails for a table with another layout
// as well as for one that does not exist.
const QString kNameTableTest = QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM ");

// Builds a titled box with one radio button per caption and returns the button group through the
// last argument. The ids are the caption positions, from 0 to count - 1, which makes checkedId
// directly storable as an option value. The box owns the group, so both go together. The captions
// array must hold at least count texts.
QGroupBox* radioGroup(QWidget* parent, const QString& title, const QString* captions, int count, QButtonGroup*& group)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(captions[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}

// An id without a button, such as 7 in a group of three, changes nothing and leaves the group as
// it was.
void checkRadio(QButtonGroup* group, int id)
{
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

} // namespace

// The owner may be null; methods that need the connection test for it.
TfrmScriptOption::TfrmScriptOption(QWidget* parent, TfrmObject* owner)
    : QDialog(parent)
    , FOwner(owner)
{
    setupUi();
}

void TfrmScriptOption::setupUi()
{
    setObjectName(QStringLiteral("frmScriptOption"));
    auto* layout = new QVBoxLayout(this);
    chkOneScript = new QCheckBox(fscriptoptionmsg::OneScript, this);
    chkDir = new QCheckBox(fscriptoptionmsg::Dir, this);
    chkSameName = new QCheckBox(fscriptoptionmsg::SameName, this);
    layout->addWidget(chkOneScript);
    layout->addWidget(chkDir);
    layout->addWidget(chkSameName);

    auto* paths = new QGridLayout;
    txtDir = new QLineEdit(this);
    btnDir = new QPushButton(QStringLiteral("..."), this);
    paths->addWidget(new QLabel(fscriptoptionmsg::Output, this), 0, 0);
    paths->addWidget(txtDir, 0, 1);
    paths->addWidget(btnDir, 0, 2);
    lblNameTable = new QLabel(fscriptoptionmsg::NameTable, this);
    cmbNameTable = new QComboBox(this);
    cmbNameTable->setEditable(true);
    btnNameTable = new QPushButton(fscriptoptionmsg::NameTableSetup, this);
    paths->addWidget(lblNameTable, 1, 0);
    paths->addWidget(cmbNameTable, 1, 1);
    paths->addWidget(btnNameTable, 1, 2);
    layout->addLayout(paths);

    // The counts given to radioGroup here and below must equal the lengths of the caption arrays.
    layout->addWidget(radioGroup(this, fscriptoptionmsg::Owner, fscriptoptionmsg::Owners, 4, rdgOwner));
    chkIndex = new QCheckBox(fscriptoptionmsg::Index, this);
    chkInsert = new QCheckBox(fscriptoptionmsg::Insert, this);
    layout->addWidget(chkIndex);
    layout->addWidget(chkInsert);
    grpInsertMode = radioGroup(this, QString(), fscriptoptionmsg::Modes, 3, rdgInsertMode);
    layout->addWidget(grpInsertMode);

    auto* extent = new QGroupBox(fscriptoptionmsg::Extent, this);
    auto* extentLayout = new QHBoxLayout(extent);
    chkPct = new QCheckBox(QStringLiteral("PCTFREE/USED"), extent);
    chkTrn = new QCheckBox(QStringLiteral("INI/MAXTRANS"), extent);
    chkTBS = new QCheckBox(QStringLiteral("TABLESPACE"), extent);
    chkStorage = new QCheckBox(QStringLiteral("STORAGE"), extent);
    chkCacheLog = new QCheckBox(QStringLiteral("CACHE/LOG"), extent);
    for (QCheckBox* box : { chkPct, chkTrn, chkTBS, chkStorage, chkCacheLog })
        extentLayout->addWidget(box);
    layout->addWidget(extent);

    chkViewCol = new QCheckBox(fscriptoptionmsg::ViewCol, this);
    chkViewForce = new QCheckBox(fscriptoptionmsg::ViewForce, this);
    chkGrant = new QCheckBox(fscriptoptionmsg::Grant, this);
    layout->addWidget(chkViewCol);
    layout->addWidget(chkViewForce);
    layout->addWidget(chkGrant);
    grpGrantMode = radioGroup(this, QString(), fscriptoptionmsg::Modes, 3, rdgGrantMode);
    layout->addWidget(grpGrantMode);
    chkNullLine = new QCheckBox(fscriptoptionmsg::NullLine, this);
    layout->addWidget(chkNullLine);

    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton(fscriptoptionmsg::Help, this);
    btnOK = new QPushButton(fscriptoptionmsg::OK, this);
    btnCancel = new QPushButton(fscriptoptionmsg::Cancel, this);
    btnOK->setDefault(true);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // These three boxes switch other controls on and off. The connections are made after all
    // controls exist, because UpdateControls touches them without a null check.
    for (QCheckBox* box : { chkOneScript, chkInsert, chkGrant })
        connect(box, &QCheckBox::toggled, this, &TfrmScriptOption::UpdateControls);
    // The setup button depends on whether a name is entered, so it follows the typing.
    connect(cmbNameTable, &QComboBox::editTextChanged, this, &TfrmScriptOption::UpdateControls);
    connect(btnDir, &QPushButton::clicked, this, &TfrmScriptOption::btnDirClick);
    connect(btnNameTable, &QPushButton::clicked, this, &TfrmScriptOption::btnNameTableClick);
    // The dialog closes only after a successful check; otherwise it stays open with the user's
    // entries.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (btnOKClick())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(HelpContextOf(this)); });
}

QString TfrmScriptOption::Database() const
{
    return FOwner ? FOwner->dbsMain.params().database() : QString();
}

// Derives the enabled states from the current choices. It can run at any time after setupUi and
// gives the same result when repeated.
void TfrmScriptOption::UpdateControls()
{
    const bool one = chkOneScript->isChecked();
    // A single script has no subfolders by type, so the choice is cleared as well as disabled;
    // StoreOptions would otherwise save a checked but disabled box.
    if (one)
        chkDir->setChecked(false);
    chkDir->setEnabled(!one);
    // The name table needs a connection and separate script files. The setup button below depends
    // on the connection and the text, not on the single script choice.
    const bool nameTable = !one && FOwner;
    lblNameTable->setEnabled(nameTable);
    cmbNameTable->setEnabled(nameTable);
    btnNameTable->setEnabled(FOwner && !cmbNameTable->currentText().trimmed().isEmpty());
    // A disabled group keeps its selection, so the mode is still saved and returns when the box is
    // checked again.
    grpInsertMode->setEnabled(chkInsert->isChecked());
    grpGrantMode->setEnabled(chkGrant->isChecked());
}

// Called once, before the dialog runs. The name table list is filled by addItems without clearing,
// so a second call would add the tables again.
void TfrmScriptOption::ShowOptions()
{
    const TScriptOption& o = GlobalScriptOption;
    chkOneScript->setChecked(o.OneScript);
    chkDir->setChecked(o.Dir);
    chkSameName->setChecked(o.SameName);
    txtDir->setText(o.Path);
    // If the stored value has no button, none is selected, and StoreOptions later saves 0.
    checkRadio(rdgOwner, o.Owner);
    chkIndex->setChecked(o.Index);
    chkInsert->setChecked(o.Insert);
    checkRadio(rdgInsertMode, o.InsertMode);
    chkPct->setChecked(o.Pct);
    chkTrn->setChecked(o.Trn);
    chkTBS->setChecked(o.TBS);
    chkStorage->setChecked(o.Storage);
    chkCacheLog->setChecked(o.CacheLog);
    chkViewCol->setChecked(o.ViewCol);
    chkViewForce->setChecked(o.ViewForce);
    chkGrant->setChecked(o.Grant);
    checkRadio(rdgGrantMode, o.GrantMode);
    chkNullLine->setChecked(o.NullLine);
    if (FOwner) {
        QStringList tables;
        FOwner->GetObject(tables, FOwner->LoginUserName(), QStringLiteral("TABLE"));
        cmbNameTable->addItems(tables);
        // Must follow addItems, which selects the first table in an empty list; the registered
        // name replaces that text.
        cmbNameTable->setEditText(NameTableOf(Database()));
    }
    // Needed although the signals already call it: a box set to the state it had emits nothing,
    // and Dir is set after OneScript. With both options stored as true, line order would leave the
    // subfolder box checked; this call clears it.
    UpdateControls();
}

// Writes the controls to GlobalScriptOption, which the next dialog starts from. It does no
// checking itself; btnOKClick does that first.
void TfrmScriptOption::StoreOptions()
{
    TScriptOption& o = GlobalScriptOption;
    QString path = txtDir->text().trimmed();
    // In folder mode the path ends with a separator, so /tmp/out becomes /tmp/out/. With a single
    // script the path is a file name and stays as entered.
    if (!chkOneScript->isChecked() && !path.endsWith(u'/'))
        path += u'/';
    o.OneScript = chkOneScript->isChecked();
    o.Dir = chkDir->isChecked();
    o.SameName = chkSameName->isChecked();
    o.Path = path;
    // ShowWindow returns the path from this box, so the completed form has to be put back.
    txtDir->setText(path);
    // checkedId is -1 when no button is selected; qMax turns that into the first choice.
    o.Owner = qMax(0, rdgOwner->checkedId());
    o.Index = chkIndex->isChecked();
    o.Insert = chkInsert->isChecked();
    o.InsertMode = qMax(0, rdgInsertMode->checkedId());
    o.Pct = chkPct->isChecked();
    o.Trn = chkTrn->isChecked();
    o.TBS = chkTBS->isChecked();
    o.Storage = chkStorage->isChecked();
    o.CacheLog = chkCacheLog->isChecked();
    o.ViewCol = chkViewCol->isChecked();
    o.ViewForce = chkViewForce->isChecked();
    o.Grant = chkGrant->isChecked();
    o.GrantMode = qMax(0, rdgGrantMode->checkedId());
    o.NullLine = chkNullLine->isChecked();
    // Without a connection there is no database to store a name for.
    if (FOwner)
        SetNameTableOf(Database(), cmbNameTable->currentText());
}

// Offers a file dialog for a single script and a folder dialog otherwise. Cancelling either one
// gives an empty text and leaves the box unchanged.
void TfrmScriptOption::btnDirClick()
{
    if (chkOneScript->isChecked()) {
        QString current = txtDir->text().trimmed();
        // The box may still hold a folder from the other mode; /tmp/out/ is offered as /tmp/out,
        // which a file dialog can take as a file name.
        while (current.endsWith(u'/'))
            current.chop(1);
        TFileDialogOptions options;
        options.title = fscriptoptionmsg::OutputTitle;
        options.fileName = current;
        options.filter = filedialogtexts::SqlFilter;
        options.overwritePrompt = true;
        const QString fileName = SaveFileName(options, { QStringLiteral(".sql") });
        if (!fileName.isEmpty())
            txtDir->setText(fileName);
        return;
    }
    const QString folder = FolderDialog(fscriptoptionmsg::ChooseFolder, txtDir->text().trimmed());
    // The separator is added only when absent, matching the form StoreOptions saves.
    if (!folder.isEmpty())
        txtDir->setText(folder.endsWith(u'/') ? folder : folder + u'/');
}

bool TfrmScriptOption::btnOKClick()
{
    const QString table = cmbNameTable->currentText().trimmed();
    // A disabled box means a single script, and an empty one means no name table; neither is
    // tested, and both go straight to saving.
    if (cmbNameTable->isEnabled() && !table.isEmpty() && FOwner) {
        try {
            // Running the query is the whole test. No row is read, so an empty table passes.
            platform::db::Query& query = FOwner->OpenSQL(kNameTableTest + NameTableReference(table));
            query.close();
        } catch (const std::exception& error) {
            // Other exceptions than database errors are caught too, so a database error's own
            // message is taken when there is one and what() otherwise. Nothing has been stored at
            // this point.
            const auto* databaseError = dynamic_cast<const platform::db::DatabaseError*>(&error);
            ShowMessageBox(fscriptoptionmsg::BadNameTable + QStringLiteral("\r\n")
                    + (databaseError ? databaseError->message() : QString::fromUtf8(error.what())),
                MB_OK | MB_ICONWARNING);
            cmbNameTable->setFocus();
            return false;
        }
    }
    StoreOptions();
    return true;
}

// The typed name is stored first because the name table window fills its boxes from NameTableOf,
// not from this dialog. Afterwards the name is read back, since the user may have registered
// another table there. Both changes take effect at once, and cancelling this dialog does not undo
// them.
void TfrmScriptOption::btnNameTableClick()
{
    SetNameTableOf(Database(), cmbNameTable->currentText());
    TfrmNameTable::ShowWindow(FOwner);
    cmbNameTable->setEditText(NameTableOf(Database()));
}

// Asks before an output run. ScriptPath and NameTable are set only when the result is true; after
// a cancel they keep the caller's values. ScriptPath is a file name for a single script, else a
// folder ending with a separator.
bool TfrmScriptOption::ShowWindow(TfrmObject* AOwner, QString& ScriptPath, QString& NameTable)
{
    TfrmScriptOption dialog(MainWindowWidget(), AOwner);
    dialog.setWindowTitle(fscriptoptionmsg::CaptionRun);
    dialog.btnOK->setText(fscriptoptionmsg::Start);
    dialog.ShowOptions();
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    ScriptPath = dialog.txtDir->text();
    // Taken from the box text even when the box is disabled for a single script.
    NameTable = NameTableReference(dialog.cmbNameTable->currentText());
    return true;
}

// Edits the options alone. With a null owner no tables are listed, the name table controls are
// disabled and no database is queried.
bool TfrmScriptOption::ShowWindow()
{
    TfrmScriptOption dialog(MainWindowWidget(), nullptr);
    dialog.setWindowTitle(fscriptoptionmsg::CaptionOptions);
    dialog.ShowOptions();
    return ExecModal(dialog) == QDialog::Accepted;
}
