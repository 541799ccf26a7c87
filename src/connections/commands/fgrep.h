#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class TklStrEdit;

// The full-text search dialog: the text to look for in the objects' DDL, which objects, and whether case
// matters.
class TfrmGrep : public QDialog
{
    Q_OBJECT

public:
    // The scopes: the selected objects, the listed ones, the selected node's listed anew without the name
    // filter, every object of the database.
    enum TScope { scSelected = 0, scListed = 1, scNode = 2, scAll = 3 };

    // True on "開始": Text (upper-cased unless case matters), Scope and CharCase take the dialog's values.
    static bool ShowWindow(QString& Text, int& Scope, bool& CharCase);

    TklStrEdit* txtGrepWord = nullptr;
    QButtonGroup* rdoObject = nullptr;
    QCheckBox* chkCharCase = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOkClick();

private:
    explicit TfrmGrep(QWidget* parent);
    void setupUi();
};
