#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// Edits one multi-line text (a long cell value, a comment) in a modal window.
class TfrmMemo : public QDialog
{
    Q_OBJECT

public:
    // Shows the text; on OK the edited text is written back. Returns the dialog's result.
    static int ShowWindow(QString& AComment, bool i_bReadOnly);

    QPlainTextEdit* txtComment = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    explicit TfrmMemo(QWidget* owner);
    void setupUi();
    void LoadSettings();
    void SaveSettings();

protected:
    void showEvent(QShowEvent* event) override;
};
