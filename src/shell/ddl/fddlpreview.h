#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// Shows the DDL an applying window is about to run, so the user can look at it, save it or cancel.
class TfrmDDLPreview : public QDialog
{
    Q_OBJECT

public:
    // True means run the script; then Script holds the dialog's text. Without the option ShowDDL no dialog
    // is shown and the answer is true.
    static bool ShowWindow(QStringList& Script, const QString& Schema, const QString& ObjName);

    // The caption and the name the save proposes for an object (a schema may be empty).
    static QString CaptionFor(const QString& Schema, const QString& ObjName);
    static QString DefaultFileName(const QString& Schema, const QString& ObjName);

    QPlainTextEdit* txtLog = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSave = nullptr;
    QCheckBox* chkModifySource = nullptr;

    // "&SQL出力": writes the text to a file the user names.
    void btnSaveClick();

private:
    explicit TfrmDDLPreview(QWidget* owner);
    void setupUi();

    QString FSchema;
    QString FObjName;
};
