#pragma once

#include <QDialog>

#include <functional>

class QListWidget;
class QToolBar;
class TImportSelection;

// The pick list of an import window: the users or the tables the dump holds, by the window's mode; the lines
// chosen become the window's user mappings and tables. "最新(&R)" reads the dump again.
class TfrmImpList : public QDialog
{
    Q_OBJECT

public:
    // Reads the dump again into the selection's contents.
    using TReread = std::function<void()>;

    // Shown modally on the import window; nothing in the mode "全データベース".
    static void ShowWindow(QWidget& AOwner, TImportSelection& selection, TReread reread);

    QListWidget* lstObject = nullptr;
    QToolBar* tolCmd = nullptr;
    QAction* btnSelect = nullptr;
    QAction* btnRefresh = nullptr;
    QAction* btnExit = nullptr;

    void btnSelectClick();
    void btnRefreshClick();

protected:
    TfrmImpList(QWidget& AOwner, TImportSelection& selection, TReread reread, const QString& settingsKey);
    // Asked before the dump is read again; false keeps the list as it is.
    virtual bool ConfirmReread() { return true; }
    template <class List> static void Show(QWidget& AOwner, TImportSelection& selection, TReread reread);

    void done(int result) override;

private:
    void setupUi();
    void FillList();
    void ReadSettings();
    void WriteSettings();

    TImportSelection& FSelection;
    TReread FReread;
    QString FSettingsKey;
};

// The pick list of the Data Pump import window: its own size key, and a question before the dump is read again.
class TfrmImpdpList : public TfrmImpList
{
    Q_OBJECT

public:
    static void ShowWindow(QWidget& AOwner, TImportSelection& selection, TReread reread);

protected:
    TfrmImpdpList(QWidget& AOwner, TImportSelection& selection, TReread reread);
    bool ConfirmReread() override;
    friend class TfrmImpList;
};

// The question before a Data Pump dump is read; true on Yes.
bool ConfirmDumpRead();
