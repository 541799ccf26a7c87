#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class TklNumEdit;
class TklStrEdit;

// The settings of an Excel export of a result set: output file, sheet, template workbook, start cell,
// direction, titles and re-reading; they are kept in the program-wide options.
class TfrmXlsSQL : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmXlsSQL(QWidget* owner = nullptr);

    // The chosen start column (0 = A) and start row (from 1).
    int ColumnIndex() const;
    int RowNumber() const;

    void btnSaveFileClick();
    void btnFormFileClick();
    void btnOkClick();

    TklStrEdit* txtSaveFile = nullptr;
    QPushButton* btnSaveFile = nullptr;
    TklStrEdit* txtSheet = nullptr;
    TklStrEdit* txtFormFile = nullptr;
    QPushButton* btnFormFile = nullptr;
    QComboBox* cmbColumn = nullptr;
    TklNumEdit* txtRow = nullptr;
    QButtonGroup* rdoExcel = nullptr;
    QButtonGroup* rdoExcelTitle = nullptr;
    QCheckBox* chkRefresh = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void setupUi();
};

// A file name chosen in a save or open dialog of an Excel file, without a trailing separator, with the
// lower-case Excel extension appended when it has none or another extension than ".XLSX" and ".XLS".
QString WithExcelExtension(const QString& fileName);
// The filter of the Excel file dialogs: the Excel files, then every file.
QString ExcelDialogFilter();
// Asks for the name of a workbook to write, proposing name + the Excel extension, made unique, in the
// "ExcelDir" folder. A name without a known extension gets the Excel extension; a name without a base shows
// "ファイル名を入力して下さい。". Empty when nothing is to be written.
QString AskExcelFileName(const QString& name);
// Opens a written workbook with the desktop's program for it and shows the message, followed by the file's
// place when no program opened it.
void ShowWrittenWorkbook(QString message, const QString& fileName);
// The "ExcelDir" folder with a trailing separator.
QString ExcelFolder();
