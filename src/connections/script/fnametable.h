#pragma once

#include <QDialog>

class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;
class TfraData;
class TfrmObject;

// The script-name table of a connection's database: which table it is (registered, created when missing),
// its rows in an editable grid, and the initial rows from the dictionary.
class TfrmNameTable : public QDialog
{
    Q_OBJECT

public:
    // Shows the window modally for the caller's connection window.
    static void ShowWindow(TfrmObject* AOwner);

    QComboBox* cmbDBName = nullptr;
    QComboBox* cmbSchema = nullptr;
    QComboBox* cmbName = nullptr;
    QPushButton* btnRegister = nullptr;
    QToolButton* btnInitData = nullptr;
    QMenu* popInitData = nullptr;
    QPushButton* btnClose = nullptr;
    TfraData* fraData = nullptr;

    // The chosen connection's window becomes the owner; its name table fills the boxes.
    void cmbDBNameChange();
    // Shows the table of the boxes.
    void Reload();
    // "登録(&C)": checks the table (creating it on request) and makes it the database's name table.
    void btnRegisterClick();
    // "初期データ登録": one row per object of the login user (or of every user).
    void InitDataClick();

    TfrmObject* OwnerForm() const { return FOwner; }

private:
    explicit TfrmNameTable(QWidget* parent);
    void setupUi();
    void FillConnections(TfrmObject* current);
    void CloseTable();
    // The table's owner and name after public synonyms are resolved; false when there is no such table.
    bool FindTable(QString& owner, QString& table);
    bool Register(bool fromButton);

    TfrmObject* FOwner = nullptr;
    bool FTableShown = false;
};
