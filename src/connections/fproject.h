#pragma once

#include <QDialog>

class QListWidget;
class TfrmObject;

// The users the object trees show for one database when their user filter is "設定": one check line per
// user; the choice is stored per database name.
class TfrmProject : public QDialog
{
    Q_OBJECT

public:
    TfrmProject(const QStringList& users, const QString& database, QWidget* owner);

    // Asks for the users of the connection window's database; on OK stores them and returns true.
    static bool ShowWindow(TfrmObject& connection);

    // Checks the lines of the users stored for the database (names compared without regard to case).
    void LoadSchemaFilter();
    // Stores the checked lines, in list order.
    void SaveSchemaFilter() const;

    QListWidget* chkUserList = nullptr;

private:
    void btnOkClick();
    QStringList CheckedUsers() const;

    QString m_database;
};
