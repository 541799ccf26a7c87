#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QPlainTextEdit;
class QToolButton;
class TfrmObject;

// The support information window "サポート情報": one read-only text telling what a support desk needs to know of
// the installation (the program, the system, the Oracle client, PATH and every open connection with its
// server), which the user saves to a file, copies to the clipboard or prints. The text is gathered once, when the
// window opens; no probe fails the window: what cannot be found reads "Unknown".
class TfrmSupport : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSupport(QWidget* parent = nullptr);

    // Shows the window modally, owned by the main window; the modal result.
    static int ShowWindow();

    void actSaveFileExecute();
    void actCopyExecute();
    void actPrintExecute();

    QPlainTextEdit* txtSupport = nullptr;
    QToolButton* btnOutput = nullptr;
    QAction* actOutput = nullptr;
    QAction* actSaveFile = nullptr;
    QAction* actCopy = nullptr;
    QAction* actPrint = nullptr;
    QAction* actExit = nullptr;

private:
    void setupUi();
};

// The support text, line by line.
QStringList SupportInformation();
// The block of one connection window numbered number.
QStringList ConnectionInformation(TfrmObject& window, int number);
// The folders of a PATH value, one per item; an empty piece after the last separator is not one.
QStringList PathFolders(const QString& path);
