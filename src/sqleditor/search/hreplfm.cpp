#include "sqleditor/search/hreplfm.h"

#include "shell/forms/klmodal.h"
#include "shell/settings/klregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

using namespace platform::editorkit;

namespace {
const QString kReplaceItems = QStringLiteral("ReplaceItems");
}

TfrmEditReplace::TfrmEditReplace(QWidget* parent)
    : TfrmEditSearchBase(QStringLiteral("REPLACE"), QStringLiteral("置換"), QSize(534, 190), parent)
{
    setObjectName(QStringLiteral("frmEditReplace"));
    cmbReplace = new QComboBox(this);
    cmbReplace->setObjectName(QStringLiteral("cmbReplace"));
    cmbReplace->setEditable(true);
    cmbReplace->setMaxVisibleItems(16);
    cmbReplace->setInsertPolicy(QComboBox::NoInsert);
    cmbReplace->setFont(cmbSearch->font());
    AddLabel(QStringLiteral("置換える文字列(&R):"), cmbReplace, 1);
    Grid()->addWidget(cmbReplace, 1, 1);
    chkReplaceConfirm = AddOption(QStringLiteral("置換え動作の確認(&P)"));
    btnReplace = AddButton(QStringLiteral("　　置換(&R)　　　"), 0);
    btnReplace->setDefault(true);
    btnReplaceAll = AddButton(QStringLiteral("すべて置換(&A)"), 1);
    btnUp = AddButton(QStringLiteral("上検索(&U)　"), 2);
    btnDown = AddButton(QStringLiteral("下検索(&N)　"), 3);
    btnCancel = AddButton(QStringLiteral("キャンセル"), 4);
    connect(btnDown, &QPushButton::clicked, this, [this] { Finish(sfrDown, sfrReplace | sfrReplaceAll); });
    connect(btnUp, &QPushButton::clicked, this, [this] { Finish(0, sfrReplace | sfrReplaceAll | sfrDown); });
    connect(btnReplace, &QPushButton::clicked, this, [this] { Finish(sfrReplace, sfrReplaceAll); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { Finish(sfrReplaceAll | sfrDown, sfrReplace); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditReplace::ReadReplaceHistory()
{
    TklRegistry registry;
    if (registry.openKey(KeyPath() + u'\\' + kReplaceItems, false)) {
        cmbReplace->addItems(
            registry.GetString(QStringLiteral("Text"), QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        registry.closeKey();
    }
    cmbReplace->setEditText(L_sReplaceText);
    chkReplaceConfirm->setChecked(true);
}

void TfrmEditReplace::TakeTexts()
{
    TfrmEditSearchBase::TakeTexts();
    L_sReplaceText = cmbReplace->currentText();
    if (L_sReplaceText.isEmpty())
        return;
    QStringList history;
    for (int i = 0; i < cmbReplace->count(); ++i)
        history.append(cmbReplace->itemText(i));
    PushHistory(history, L_sReplaceText);
    cmbReplace->clear();
    cmbReplace->addItems(history);
    cmbReplace->setEditText(L_sReplaceText);
    TklRegistry registry;
    if (registry.openKey(KeyPath() + u'\\' + kReplaceItems, true)) {
        registry.writeString(QStringLiteral("Text"), history.join(QStringLiteral("\r\n")));
        registry.closeKey();
    }
}

bool TfrmEditReplace::Execute(QWidget* parent, QString& io_sSearchText, QString& io_sReplaceValue,
    TSearchOptions& io_wSearchOptions, bool& io_bNotFindMsg, bool& io_bResearch)
{
    TfrmEditReplace dialog(parent);
    dialog.RestorePosition();
    dialog.L_sSearchText = io_sSearchText;
    dialog.L_sReplaceText = io_sReplaceValue;
    dialog.L_wSearchOptions = io_wSearchOptions;
    dialog.L_bNotFindMsg = io_bNotFindMsg;
    dialog.L_bResearch = io_bResearch;
    dialog.ReadSettings();
    dialog.ReadReplaceHistory();
    const bool ok = ExecModal(dialog) == QDialog::Accepted && !dialog.L_sSearchText.isEmpty();
    if (ok) {
        io_sSearchText = dialog.L_sSearchText;
        io_sReplaceValue = dialog.L_sReplaceText;
        io_wSearchOptions = dialog.ResultOptions();
        if (dialog.chkReplaceConfirm->isChecked())
            io_wSearchOptions |= sfrReplaceConfirm;
        else
            io_wSearchOptions &= ~sfrReplaceConfirm;
        io_bNotFindMsg = dialog.L_bNotFindMsg;
        io_bResearch = dialog.L_bResearch;
    }
    dialog.StorePosition();
    return ok;
}
