#pragma once

#include "workbench/tools/templatefile.h"

#include <QWidget>

class QComboBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TklMemo;
class TklStrEdit;

// The SQL template browser: the templates of one template file (one file per database version in the
// program's folder) as a tree of categories and titles, filtered by a word, with the chosen template's text
// and the texts of the templates it names in a read-only editor to copy from.
class TfrmTemplate : public QWidget
{
    Q_OBJECT

public:
    // Opens a new browser on the template files of the program's folder, filtered by the word. Raises the
    // file error when the chosen file cannot be read; the window then does not appear.
    static TfrmTemplate* ShowWindow(const QString& SelectWord);

    // A browser of the template files of a folder (ending in "/").
    TfrmTemplate(const QString& folder, const QString& SelectWord, QWidget* parent);
    ~TfrmTemplate() override;

    // Loads the file of the chosen version and builds the tree.
    void LoadTemplateFile();
    void BuildTemplateTree();
    // Shows the selected template's text.
    void ShowSelected();

    QComboBox* cmbVersion = nullptr;
    TklStrEdit* txtFind = nullptr;
    QTreeWidget* lstTemplate = nullptr;
    TklMemo* txtSQL = nullptr;

    TTemplateFile FTplData;

private:
    void setupUi();
    void ReadSettings();
    void WriteSettings();
    void ShowNode(const QTreeWidgetItem* node);

    QString FFolder;
    QTimer* FChangeDelay = nullptr;
};
