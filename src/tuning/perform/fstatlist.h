#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// The choice of the snapshots to delete: a check list of their dates, oldest first.
class TfrmStatList : public QDialog
{
    Q_OBJECT

public:
    // Dates: the displayed date of each snapshot. True when the user pressed "削除(&D)"; Marked then holds, for each
    // entry in order, whether it was checked.
    static bool ShowWindow(QWidget* AOwner, const QStringList& Dates, QList<bool>& Marked);

    QLabel* lblMessage = nullptr;
    QListWidget* lstLog = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TfrmStatList(QWidget* AOwner, const QStringList& Dates);
    void setupUi(const QStringList& Dates);
};
