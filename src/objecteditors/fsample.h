#pragma once

#include <QString>
#include <QWidget>

class QAction;
class TfrmSource;
class TklMemo;

// The read-only viewer of a stored program kind's sample source, kept on top of the main window beside the
// source editor that opened it. One viewer per editor: opening it again reloads the file into the same window.
class TfrmSample : public QWidget
{
    Q_OBJECT

public:
    // Shows the sample of a kind for an editor; tells the user when the kind's sample file is missing.
    static void ShowWindow(TfrmSource* AOwner, int ObjectType);
    ~TfrmSample() override;

    TklMemo* txtSample = nullptr;
    QAction* actExit = nullptr;

    // The folder of the sample files: "sample" in the data folder.
    static QString SampleFolder();

private:
    explicit TfrmSample(TfrmSource* AOwner);
    void setupUi();
    bool LoadSample(int ObjectType);
    void LoadFormSettings();
    void SaveFormSettings() const;

    TfrmSource* FEditor;
};

// Puts the sample files the program ships into the data folder's sample folder; a file already there (the
// user's own copy) stays as it is.
void InstallSampleFiles(const QString& dataDir);
