#pragma once

#include "sqleditor/search/searchdialogbase.h"

// The find dialog "検索".
class TfrmEditSearch : public TfrmEditSearchBase
{
    Q_OBJECT

public:
    explicit TfrmEditSearch(QWidget* parent = nullptr);

    // Runs the dialog; true when a search button closed it with a search text. The arguments then take the
    // text, the options by the buttons and boxes, and the message and wrap flags; otherwise they stay.
    static bool Execute(QWidget* parent, QString& io_sSearchText,
        platform::editorkit::TSearchOptions& io_wSearchOptions, bool& io_bNotFindMsg, bool& io_bResearch);

    QPushButton* btnDown = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnCancel = nullptr;
};
