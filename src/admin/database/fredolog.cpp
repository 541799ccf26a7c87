/*
 * Builds and runs the statement that adds a redo log group, or a member to a group, from one
 * dialog that serves both. The two ShowWindow overloads choose the mode and disable the fields it
 * does not use, and OK runs btnOkClick, which asks Statement for the SQL. An empty statement means
 * a warning was shown, and the dialog stays open for another try. Otherwise the SQL runs on the
 * owner connection and the dialog is accepted, so callers get true after ExecuteSQL has returned
 * normally.
 */
#include "admin/database/fredolog.h"

#include "admin/database/dbsql.h"
#include "admin/database/sizeunits.h"
#include "connections/fobject.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

namespace fredologmsg {
const QString Title = QStringLiteral("REDOログファイル追加");
const QString Group = QStringLiteral("GROUP番号");
const QString Thread = QStringLiteral("THREAD番号");
const QString FileName = QStringLiteral("ファイル名");
const QString Size = QStringLiteral("サイズ");
const QString Reuse = QStringLiteral("既存のファイルを再利用する");
const QString Cancel = QStringLiteral("キャンセル");
const QString NoFileName = QStringLiteral("ファイル名を指定して下さい。");
const QString NoSize = QStringLiteral("ファイルサイズを指定して下さい。");
} // namespace fredologmsg

constexpr int kAddGroup = 1;
constexpr int kAddMember = 2;
const QStringList kRedoLogUnits
    = { QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B") };

// The pattern also matches an empty text, so a field may stay blank; Statement decides which
// blanks matter. The validator limits typing only: setText, as used for the group number, bypasses
// it.
QLineEdit* DigitsEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
    return edit;
}

} // namespace

// On an RDS access point only the size and its unit stay enabled, because Statement builds that
// group from the size alone.
bool TfrmRedoLog::ShowWindow(TfrmObject& ConnectionWindow)
{
    TfrmRedoLog dialog(ConnectionWindow, kAddGroup);
    if (ConnectionWindow.G_nAcsPoint == 1) {
        for (QWidget* field : { static_cast<QWidget*>(dialog.txtGroup), static_cast<QWidget*>(dialog.txtThread),
                 static_cast<QWidget*>(dialog.txtFileName), static_cast<QWidget*>(dialog.chkReuse) })
            field->setEnabled(false);
    }
    return ExecModal(dialog) == QDialog::Accepted;
}

// A member takes neither a thread nor a size, and the group is fixed by the caller, so only the
// file name and the reuse box stay editable.
bool TfrmRedoLog::ShowWindow(TfrmObject& ConnectionWindow, int Group)
{
    TfrmRedoLog dialog(ConnectionWindow, kAddMember);
    dialog.txtGroup->setText(QString::number(Group));
    for (QWidget* field : { static_cast<QWidget*>(dialog.txtGroup), static_cast<QWidget*>(dialog.txtThread),
             static_cast<QWidget*>(dialog.txtSize), static_cast<QWidget*>(dialog.cmbSize) })
        field->setEnabled(false);
    return ExecModal(dialog) == QDialog::Accepted;
}

TfrmRedoLog::TfrmRedoLog(TfrmObject& owner, int mode)
    : QDialog(&owner)
    , FOwner(owner)
    , FMode(mode)
{
    setObjectName(QStringLiteral("frmRedoLog"));
    setupUi();
}

void TfrmRedoLog::setupUi()
{
    setWindowTitle(fredologmsg::Title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtGroup = DigitsEdit(this, "txtGroup");
    txtThread = DigitsEdit(this, "txtThread");
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setMinimumWidth(320);
    txtSize = DigitsEdit(this, "txtSize");
    cmbSize = new QComboBox(this);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->addItems(kRedoLogUnits);
    cmbSize->setCurrentText(QStringLiteral("KB"));
    auto* size = new QHBoxLayout;
    size->addWidget(txtSize);
    size->addWidget(cmbSize);
    chkReuse = new QCheckBox(fredologmsg::Reuse, this);
    chkReuse->setObjectName(QStringLiteral("chkReuse"));
    form->addRow(fredologmsg::Group, txtGroup);
    form->addRow(fredologmsg::Thread, txtThread);
    form->addRow(fredologmsg::FileName, txtFileName);
    form->addRow(fredologmsg::Size, size);
    form->addRow(QString(), chkReuse);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    buttons->addButton(fredologmsg::Cancel, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // OK goes to btnOkClick and not straight to accept, so a missing field does not close the
    // dialog.
    connect(btnOk, &QPushButton::clicked, this, [this] { RunCommand([this] { btnOkClick(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Checks the file name first, then the size, and puts the focus on the first missing one, so the
// user sees one warning at a time.
QString TfrmRedoLog::Statement()
{
    const bool rds = FOwner.G_nAcsPoint == 1;
    if (txtFileName->text().trimmed().isEmpty() && !rds) {
        ShowMessageBox(fredologmsg::NoFileName, MB_OK | MB_ICONWARNING);
        txtFileName->setFocus();
        return {};
    }
    // The size is required for a group only; in member mode its field is disabled and stays empty.
    if (txtSize->text().isEmpty() && FMode == kAddGroup) {
        ShowMessageBox(fredologmsg::NoSize, MB_OK | MB_ICONWARNING);
        txtSize->setFocus();
        return {};
    }
    if (FMode == kAddMember)
        return dbsql::AddLogMember(txtFileName->text(), chkReuse->isChecked(), txtGroup->text());
    // This form takes one number of bytes, so the count is multiplied by the unit's factor in 64
    // bits; the ordinary form below passes the digits and the unit letter separately.
    if (rds)
        return dbsql::AddLogGroupRds(txtSize->text().toLongLong() * sizeunits::Bytes(cmbSize->currentText()));
    // The thread comes before the group here, unlike in the form. Both are strings, so swapping
    // them would still compile.
    return dbsql::AddLogGroup({ txtThread->text(), txtGroup->text(), txtFileName->text(), txtSize->text(),
        sizeunits::Letter(cmbSize->currentText()), chkReuse->isChecked() });
}

void TfrmRedoLog::btnOkClick()
{
    const QString sql = Statement();
    if (sql.isEmpty())
        return;
    // Must come before accept: if it throws, accept is skipped and ShowWindow does not report
    // success.
    FOwner.ExecuteSQL(sql);
    accept();
}
