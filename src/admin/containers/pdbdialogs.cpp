/*
 * Builds two small modal dialogs at run time and hands their answers back through an option
 * struct. Each function creates the shared dialog on the stack, adds its fields from top to
 * bottom, and then runs it. The option is written only after OK, so a cancelled dialog leaves the
 * caller's values as they were.
 */
#include "admin/containers/pdbdialogs.h"

#include "shell/forms/klmodal.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace pdbdialogsmsg {
const QString OpenMode = QStringLiteral("Openモード");
const QString Restricted = QStringLiteral("RESTRICTEDオプション");
const QString UnplugCaption = QStringLiteral("PDBのアンプラグ - ");
const QString OutputFile = QStringLiteral("ファイルの出力先");
const QString DropPdb = QStringLiteral("データベースを破棄");
const QString Ok = QStringLiteral("OK");
const QString Cancel = QStringLiteral("キャンセル");
} // namespace pdbdialogsmsg

// A dialog built at run time: fixed client size, the window's font at 10 points in "ＭＳ ゴシック", OK (default) and
// キャンセル under the fields.
class TPdbDialog : public QDialog
{
public:
    // Passing the dialog to the layout's constructor installs the layout, so the dialog owns it
    // and FLayout needs no delete.
    TPdbDialog(const char* name, const QString& caption, const QSize& client)
        : QDialog(MainWindowWidget())
        , FLayout(new QVBoxLayout(this))
    {
        setObjectName(QLatin1String(name));
        setWindowTitle(caption);
        // Starts from the dialog's current font, so that only family and size change.
        QFont dialogFont = font();
        dialogFont.setFamily(QStringLiteral("ＭＳ ゴシック"));
        dialogFont.setPointSize(10);
        setFont(dialogFont);
        setFixedSize(client);
    }
    QVBoxLayout& Fields() { return *FLayout; }
    // Call this once, after the last field: it appends the buttons to the same layout, so a field
    // added later would land below them, and a second call would add a second row.
    bool Run()
    {
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = buttons->addButton(pdbdialogsmsg::Ok, QDialogButtonBox::AcceptRole);
        buttons->addButton(pdbdialogsmsg::Cancel, QDialogButtonBox::RejectRole);
        ok->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // The stretch takes the spare height of the fixed size, keeping the fields together at the
        // top and the buttons at the bottom edge.
        FLayout->addStretch(1);
        FLayout->addWidget(buttons);
        return ExecModal(*this) == QDialog::Accepted;
    }

private:
    QVBoxLayout* FLayout;
};

} // namespace

bool ShowPdbOpenDialog(const QString& caption, bool closed, TPdbOpenOption& option)
{
    TPdbDialog dialog("dlgPdbOpen", caption, QSize(300, 140));
    dialog.Fields().addWidget(new QLabel(pdbdialogsmsg::OpenMode, &dialog));
    auto* mode = new QComboBox(&dialog);
    mode->setObjectName(QStringLiteral("cmbOpenMode"));
    mode->addItems({ QStringLiteral("READ WRITE"), QStringLiteral("READ ONLY") });
    if (closed)
        mode->addItem(QStringLiteral("UPGRADE"));
    // findText gives -1 for a mode that is not in the list, and max turns that into index 0. A
    // preset "UPGRADE" with closed false therefore shows READ WRITE.
    mode->setCurrentIndex(std::max(0, mode->findText(option.sOpenMode)));
    dialog.Fields().addWidget(mode);
    auto* restricted = new QCheckBox(pdbdialogsmsg::Restricted, &dialog);
    restricted->setObjectName(QStringLiteral("chkRestricted"));
    restricted->setChecked(option.bRestricted);
    dialog.Fields().addWidget(restricted);
    if (!dialog.Run())
        return false;
    option.sOpenMode = mode->currentText();
    option.bRestricted = restricted->isChecked();
    return true;
}

bool ShowPdbUnplugDialog(const QString& name, TUnPlugOption& option)
{
    TPdbDialog dialog("dlgPdbUnplug", pdbdialogsmsg::UnplugCaption + name, QSize(400, 140));
    dialog.Fields().addWidget(new QLabel(pdbdialogsmsg::OutputFile, &dialog));
    // For a PDB named SALES the field starts as UNPLUG_SALES.xml, without a folder.
    auto* file = new QLineEdit(QStringLiteral("UNPLUG_") + name + QStringLiteral(".xml"), &dialog);
    file->setObjectName(QStringLiteral("txtOutputXml"));
    dialog.Fields().addWidget(file);
    auto* drop = new QCheckBox(pdbdialogsmsg::DropPdb, &dialog);
    drop->setObjectName(QStringLiteral("chkDropPdb"));
    // The box starts checked whatever option.bDropPdb holds; this dialog reads nothing from the
    // option beforehand.
    drop->setChecked(true);
    dialog.Fields().addWidget(drop);
    if (!dialog.Run())
        return false;
    option.sOutPutXML = file->text();
    option.bDropPdb = drop->isChecked();
    return true;
}
