#pragma once

#include <QWidget>

class TklMemo;

// The alert log of a database: the first ".log" file of the folder the user named for the database (the program
// keeps one folder per database in the AlertLogPas option), shown read-only.
class TAlertPage : public QWidget
{
    Q_OBJECT

public:
    explicit TAlertPage(QWidget* parent);

    TklMemo* txtLog = nullptr;

    // Loads the alert log of the database; never raises.
    void GetAlertLog(const QString& database);
    // Asks for the folder of the database; on OK keeps it and loads the log.
    void actSelectFolderExecute(const QString& database);
};
