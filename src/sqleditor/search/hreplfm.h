#pragma once

#include "sqleditor/search/searchdialogbase.h"

// The replace dialog "置換".
class TfrmEditReplace : public TfrmEditSearchBase
{
    Q_OBJECT

public:
    explicit TfrmEditReplace(QWidget* parent = nullptr);

    // Runs the dialog; true when a button closed it with a search text. The arguments then take the texts,
    // the options by the buttons and boxes, and the message and wrap flags; otherwise they stay.
    static bool Execute(QWidget* parent, QString& io_sSearchText, QString& io_sReplaceValue,
        platform::editorkit::TSearchOptions& io_wSearchOptions, bool& io_bNotFindMsg, bool& io_bResearch);

    QComboBox* cmbReplace = nullptr;
    QCheckBox* chkReplaceConfirm = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnReplaceAll = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnCancel = nullptr;
    QString L_sReplaceText;

protected:
    void TakeTexts() override;

private:
    void ReadReplaceHistory();
};
