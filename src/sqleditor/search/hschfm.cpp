#include "sqleditor/search/hschfm.h"

#include "shell/forms/klmodal.h"

#include <QPushButton>

using namespace platform::editorkit;

TfrmEditSearch::TfrmEditSearch(QWidget* parent)
    : TfrmEditSearchBase(QStringLiteral("SEARCH"), QStringLiteral("検索"), QSize(534, 139), parent)
{
    setObjectName(QStringLiteral("frmEditSearch"));
    btnDown = AddButton(QStringLiteral("下検索(&N)　　"), 0);
    btnDown->setDefault(true);
    btnUp = AddButton(QStringLiteral("上検索(&U)　　"), 1);
    btnCancel = AddButton(QStringLiteral("キャンセル"), 2);
    connect(btnDown, &QPushButton::clicked, this, [this] { Finish(sfrDown, 0); });
    connect(btnUp, &QPushButton::clicked, this, [this] { Finish(0, sfrDown); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmEditSearch::Execute(QWidget* parent, QString& io_sSearchText, TSearchOptions& io_wSearchOptions,
    bool& io_bNotFindMsg, bool& io_bResearch)
{
    TfrmEditSearch dialog(parent);
    dialog.RestorePosition();
    dialog.L_sSearchText = io_sSearchText;
    dialog.L_wSearchOptions = io_wSearchOptions;
    dialog.L_bNotFindMsg = io_bNotFindMsg;
    dialog.L_bResearch = io_bResearch;
    dialog.ReadSettings();
    const bool ok = ExecModal(dialog) == QDialog::Accepted && !dialog.L_sSearchText.isEmpty();
    if (ok) {
        io_sSearchText = dialog.L_sSearchText;
        io_wSearchOptions = dialog.ResultOptions();
        io_bNotFindMsg = dialog.L_bNotFindMsg;
        io_bResearch = dialog.L_bResearch;
    }
    dialog.StorePosition();
    return ok;
}
