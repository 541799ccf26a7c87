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
    // The result of a list without a reread of its own when "最新(&R)" was chosen: the window reads the dump again.
    static constexpr int kRereadResult = 2;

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
    // The list's result (kRereadResult included).
    template <class List> static int Show(QWidget& AOwner, TImportSelection& selection, TReread reread);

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

// The pick list of the Data Pump import window: its own size key, and a question before the dump is read again. The
// dump is read by a run of impdp that goes on while the window does, so "最新(&R)" closes the list for it.
class TfrmImpdpList : public TfrmImpList
{
    Q_OBJECT

public:
    // True when the list was closed to read the dump again.
    static bool ShowWindow(QWidget& AOwner, TImportSelection& selection);

protected:
    TfrmImpdpList(QWidget& AOwner, TImportSelection& selection, TReread reread);
    bool ConfirmReread() override;
    friend class TfrmImpList;
};

// The question before a Data Pump dump is read; true on Yes.
bool ConfirmDumpRead();
