#pragma once

#include "shell/forms/klforms.h"

class QAction;
class QTabWidget;
class QToolBar;
class TfrmObject;
class TklCheckBox;
class TklComboBox;
class TklMemo;
class TklNumEdit;
class TklQuery;
class TklStrEdit;

// One job of the DBMS_JOB queue: a new job is submitted, an existing one gets its next start, interval, code and
// broken state changed, runs now or is removed. The window belongs to the connection window it was opened for.
class TfrmJob : public TklForm
{
    Q_OBJECT

public:
    // Opens the job (an empty number: a new job) on a connection window; the window of an open job comes to the
    // front and the call ends with a silent abort.
    static TfrmJob* Create(TfrmObject& owner, const QString& jobId);
    TfrmJob(QWidget* AOwner, const QString& jobId);

    QToolBar* tolCmd = nullptr;
    QAction* actCompile = nullptr;
    QAction* actRun = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    QWidget* pnlName = nullptr;
    TklNumEdit* txtJob = nullptr;
    QTabWidget* pagObject = nullptr;
    QWidget* tabDefine = nullptr;
    TklStrEdit* txtNextDate = nullptr;
    TklComboBox* cmbInterval = nullptr;
    TklCheckBox* chkBroken = nullptr;
    TklCheckBox* chkNoparse = nullptr;
    TklMemo* txtWhat = nullptr;
    TklQuery* qryJob = nullptr;

    TfrmObject& Connection() const;
    // The job's code as it is sent: trailing blanks and line breaks cut, ";" added when missing.
    QString WhatText() const;

    void ChangedIsNew() override;
    void Compile(QObject* Sender) override;
    void Reload(QObject* Sender) override;
    void actRunExecute();
    void actDeleteExecute();
    void LoadFormSettings() override;
    void SaveFormSettings() override;

protected:
    void FormCreate() override;

private:
    void setupUi();
    void LoadJob();
    void UpdateActions();
    QString Database() const;
    qint64 JobNumber() const;
};
