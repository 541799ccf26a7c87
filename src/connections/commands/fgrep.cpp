#include "connections/commands/fgrep.h"

#include "connections/commands/objectmenu.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klcompanionoptions.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

namespace fgrepmsg {
const QString Caption = QStringLiteral("GREP");
const QString Word = QStringLiteral("検索文字列");
const QString Scope = QStringLiteral(" 対象オブジェクト ");
const QStringList Scopes = { QStringLiteral("現在選択中のオブジェクト"),
    QStringLiteral("現在一覧表示されているオブジェクト"),
    QStringLiteral("現在選択中のスキーマ、タイプで再検索したオブジェクト"), QStringLiteral("全てのオブジェクト") };
const QString CharCase = QStringLiteral("大文字小文字を区別する");
const QString Start = QStringLiteral("開始");
const QString Cancel = QStringLiteral("キャンセル");
const QString NoText = QStringLiteral("検索する文字列を指定して下さい。");
const QString Done = QStringLiteral("検索を完了しました。");
} // namespace fgrepmsg

QTreeWidgetItem* CopyOfItem(const QTreeWidgetItem* item)
{
    return item->clone();
}

} // namespace

TfrmGrep::TfrmGrep(QWidget* parent)
    : QDialog(parent)
{
    setupUi();
}

void TfrmGrep::setupUi()
{
    setObjectName(QStringLiteral("frmGrep"));
    setWindowTitle(fgrepmsg::Caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* wordRow = new QHBoxLayout;
    auto* label = new QLabel(fgrepmsg::Word, this);
    txtGrepWord = new TklStrEdit(this);
    label->setBuddy(txtGrepWord);
    wordRow->addWidget(label);
    wordRow->addWidget(txtGrepWord, 1);
    layout->addLayout(wordRow);
    auto* group = new QGroupBox(fgrepmsg::Scope, this);
    auto* groupLayout = new QVBoxLayout(group);
    rdoObject = new QButtonGroup(this);
    for (int i = 0; i < fgrepmsg::Scopes.size(); ++i) {
        auto* button = new QRadioButton(fgrepmsg::Scopes[i], group);
        rdoObject->addButton(button, i);
        groupLayout->addWidget(button);
    }
    layout->addWidget(group);
    chkCharCase = new QCheckBox(fgrepmsg::CharCase, this);
    layout->addWidget(chkCharCase);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(fgrepmsg::Start, this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(fgrepmsg::Cancel, this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TfrmGrep::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGrep::btnOkClick()
{
    if (txtGrepWord->text().trimmed().isEmpty()) {
        ShowMessageBox(fgrepmsg::NoText, MB_OK | MB_ICONWARNING);
        txtGrepWord->setFocus();
        return;
    }
    accept();
}

bool TfrmGrep::ShowWindow(QString& Text, int& Scope, bool& CharCase)
{
    TfrmGrep dialog(MainWindow() ? MainWindow()->Widget() : nullptr);
    dialog.txtGrepWord->setText(Text);
    if (QAbstractButton* button = dialog.rdoObject->button(Scope))
        button->setChecked(true);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    CharCase = dialog.chkCharCase->isChecked();
    Text = CharCase ? dialog.txtGrepWord->text() : dialog.txtGrepWord->text().toUpper();
    Scope = std::max(dialog.rdoObject->checkedId(), 0);
    return true;
}

void TObjectMenu::actGrepExecute()
{
    TMainWindowAccess* main = MainWindow();
    if (main && main->CurrentForm() != &FOwner)
        return;
    QString text = FPane.cmbFind->currentText();
    int scope = FPane.SelectedObjectCount() == 0 ? TfrmGrep::scListed : TfrmGrep::scSelected;
    bool charCase = false;
    if (!TfrmGrep::ShowWindow(text, scope, charCase) || text.isEmpty())
        return;
    // the end message comes once the status bar no longer shows the search's progress
    if (GrepObjects(text, scope, charCase))
        ShowMessageBox(fgrepmsg::Done, MB_OK | MB_ICONINFORMATION);
}

bool TObjectMenu::GrepObjects(const QString& text, int scope, bool charCase)
{
    const bool savedInsert = GlobalScriptOption.Insert;
    GlobalScriptOption.Insert = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QTreeWidgetItem*> work;
    const auto finish = qScopeGuard([&] {
        GlobalScriptOption.Insert = savedInsert;
        QApplication::restoreOverrideCursor();
        FPane.SetObjectChangeAttached(true);
        qDeleteAll(work);
    });
    const TLoopMessage progress;

    TklListView& list = *FPane.lstObject;
    if (scope == TfrmGrep::scAll && FPane.lstTree->topLevelItemCount() > 0) {
        const QSignalBlocker blocker(FPane.lstTree);
        FPane.lstTree->setCurrentItem(FPane.lstTree->topLevelItem(0));
    }
    if (scope == TfrmGrep::scNode || scope == TfrmGrep::scAll)
        FPane.ShowObject(true);
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        if (scope != TfrmGrep::scSelected || item->isSelected())
            work.append(CopyOfItem(item));
    }
    if (work.isEmpty())
        return false;
    FPane.SetObjectChangeAttached(false);
    list.clear();
    const int total = int(work.size());
    for (int i = 0; i < total; ++i) {
        if (EscapePressed())
            return false;
        progress.Show(i + 1, total);
        QTreeWidgetItem* item = work[i];
        const int kind = TObjectPane::ItemKind(item);
        QString haystack;
        if (kind == 49 || kind == 50) {
            haystack = item->text(0);
        } else {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            FOwner.OutputScript(ObjectTypeCode(item->text(2)), item->text(1), item->text(0), buffer);
            const QByteArray& bytes = buffer.data();
            haystack = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        }
        if (charCase ? haystack.contains(text) : haystack.toUpper().contains(text))
            list.addTopLevelItem(std::exchange(work[i], nullptr));
    }
    return true;
}
