#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QListWidget;
class QToolBar;
class TfrmObject;
class TklComboBox;
class TklStrEdit;

// The table chooser of the SQL builder: the tables, views and synonyms of one owner of a connection, filtered
// by a find text; the chosen ones are returned as owner.name.
class TfrmTableList : public QDialog
{
    Q_OBJECT
public:
    // Shows the chooser for the connection window; with OK, appends one text per chosen entry in list order.
    static void ShowWindow(TfrmObject* AOwner, QStringList& TableList);

    explicit TfrmTableList(TfrmObject* AOwner);
    ~TfrmTableList() override;

    // Refills the list from the dictionary.
    void FillList();
    // The chosen entries as owner.name (the name alone without an owner).
    QStringList ChosenTables() const;

    QToolBar* tolCmd = nullptr;
    QAction* btnOk = nullptr;
    QAction* btnExit = nullptr;
    QToolBar* tolOption = nullptr;
    QAction* btnTable = nullptr;
    QAction* btnView = nullptr;
    QAction* btnSynonym = nullptr;
    TklComboBox* cmbOwner = nullptr;
    TklStrEdit* txtFindTable = nullptr;
    QListWidget* lstTable = nullptr;

    TfrmObject* FOwner;
    bool DBAMODE = false;
    int DBVer = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupUi();
    void ReadSettings();
    void WriteSettings();
};
