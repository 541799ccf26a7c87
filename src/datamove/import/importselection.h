#pragma once

#include "datamove/import/dumpcontents.h"

#include <QObject>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TfrmObject;

// The selection page of the import windows: the import mode (the whole file, users or tables), the user
// mappings (source user "→" target user) and the tables to import, and the users and tables the dump holds.
class TImportSelection : public QObject
{
    Q_OBJECT

public:
    enum TMode { Full = 0, Users = 1, Tables = 2 };

    // Builds the mode group, the dump contents button at the end of fileRow, and the two groups into the page.
    TImportSelection(QWidget& page, QVBoxLayout& layout, QLayout& fileRow);

    QButtonGroup* rdoMode = nullptr;
    QPushButton* btnList = nullptr;
    QGroupBox* grpUser = nullptr;
    QListWidget* lstUser = nullptr;
    QLineEdit* txtFromUser = nullptr;
    QComboBox* cmbToUser = nullptr;
    QPushButton* btnAddUser = nullptr;
    QPushButton* btnDelUser = nullptr;
    QGroupBox* grpTable = nullptr;
    QListWidget* lstTable = nullptr;
    QPlainTextEdit* txtFromTable = nullptr;
    QPushButton* btnAddTable = nullptr;
    QPushButton* btnDelTable = nullptr;

    // What the last read of the dump found.
    TDumpContents Contents;

    int Mode() const;
    void SetMode(int mode);
    // Both lists emptied; the groups and the contents button follow the mode.
    void rdoModeClick();
    // The target users of the connection window, and "PUBLIC".
    void FillTargetUsers(TfrmObject& connection);
    void btnAddUserClick();
    void btnDelUserClick();
    void lstUserClick();
    void cmbToUserChange();
    void btnAddTableClick();
    void btnDelTableClick();
    // The choice of the pick list: users mapped to themselves; or tables without their owners, with each owner
    // mapped to itself.
    void ChooseUsers(const QStringList& users);
    void ChooseTables(const QStringList& entries);

    // The first missing choice of the mode (users, then tables): its warning and the field to focus; none when
    // the choice is complete.
    QWidget* MissingChoice(QString& warning) const;
    // The lines into the option record's two values (CR LF between two lines).
    void StoreLines(QString& users, QString& tables) const;

    QStringList UserLines() const;
    QStringList TableLines() const;
    // The saved lines back into the lists (CR LF between two lines).
    void ShowLines(const QString& users, const QString& tables);
    void ClearLists();

signals:
    void ModeChanged();

private:
    void AddUserLine(const QString& line);
};
