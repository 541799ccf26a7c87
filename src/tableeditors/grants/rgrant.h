#pragma once

#include "tableeditors/grants/grantmatrix.h"

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QTreeWidgetItem;
class TklCheckListBox;
class TklListView;
class TObjectEditor;

// The grant page of an object editor: which users and roles hold which privileges on the object, changed for
// one or several grantees at once and turned into GRANT and REVOKE statements for the editor's compile.
class TfraGrant : public QWidget
{
    Q_OBJECT

public:
    explicit TfraGrant(QWidget* AOwner);

    TklListView* lstGrant = nullptr;
    QGroupBox* grpGrant = nullptr;
    TklCheckListBox* chkGrant = nullptr;
    QGroupBox* rdoShowMode = nullptr;
    QButtonGroup* grpShowMode = nullptr;
    QLabel* lblComment = nullptr;

    // Reloads the grantees of the object and their privileges. Raises the database's errors.
    void ShowData(const QString& Schema, const QString& ObjName);
    // The statements of every changed cell, each followed by "/"; nothing when no cell changed. Taking a grant
    // option away asks first (it revokes what the grantee granted with it); No ends the compile silently.
    QStringList GetSource() const;
    // 0: only grantees holding a privilege, 1: every user and role.
    int ShowMode() const;

    void lstGrantSelectItem();
    void chkGrantClick();
    void rdoShowModeClick();

    const TGrantMatrix& Matrix() const { return FMatrix; }

private:
    void setupUi();
    TObjectEditor* OwnerEditor() const;
    QList<int> SelectedRows() const;
    void ShowRows();
    void ShowMarks(QTreeWidgetItem* item);

    TGrantMatrix FMatrix;
    int FObjType = 0;
    QString FSchema;
    QString FObjName;
};
