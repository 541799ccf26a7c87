#pragma once

#include <QDialog>

class QAction;
class QPushButton;
class TklListView;

// The import of saved connections from earlier versions of the program still installed: their saved
// connections are listed, and the chosen ones become saved connections of this version, their passwords
// going to the desktop's secret store.
class TfrmConnection : public QDialog
{
    Q_OBJECT

public:
    // Lists the earlier connections and imports the chosen ones into AList (the logon dialog's list); true when
    // the dialog ended with the import. Raises a silent abort when nothing can be imported.
    static bool ShowWindow(TklListView& AList);

    TklListView* lstUserID = nullptr;
    QAction* actImport = nullptr;
    QAction* actExit = nullptr;
    QAction* actSelAll = nullptr;

    void ListEarlierConnections();
    void ImportSelected(TklListView& AList);

private:
    explicit TfrmConnection(QWidget* parent);
    void setupUi();
    void LoadFormSettings();
    void SaveFormSettings();
};
