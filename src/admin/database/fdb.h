#pragma once

#include "admin/ftoolwindow.h"

class QListWidget;
class QTabWidget;
class TAlertPage;
class TLogFilePage;
class TMemoryPage;
class TParameterPage;
class TSgaPage;
class TklQuery;

// The state of one database instance: the SGA with its tuning figures, the memory settings, the initialization
// parameters, the redo log groups, the version banner and the alert log. Only the active page is read on a reload.
class TfrmDB : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmDB(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QAction* actSelectFolder = nullptr;
    QTabWidget* pagDB = nullptr;
    TSgaPage* tabSGA = nullptr;
    TMemoryPage* tabMemory = nullptr;
    TParameterPage* tabParam = nullptr;
    TLogFilePage* tabLogFile = nullptr;
    QWidget* tabVersion = nullptr;
    QListWidget* lstVersion = nullptr;
    TAlertPage* tabAlertLog = nullptr;
    TklQuery* qryVersion = nullptr;

    void Reload(QObject* Sender) override;
    void actSelectFolderExecute();

protected:
    void ConnectionChanged() override;
    void FormCreate() override;

private:
    void setupUi();
    void LoadVersion();
    // The database's own trace folder, where its alert log is, when this machine sees it (the embedded database, a
    // server on this host); empty otherwise.
    QString DiagnosticTraceFolder();
    QString DatabaseName() const;
};
