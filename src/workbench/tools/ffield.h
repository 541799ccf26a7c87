#pragma once

#include "workbench/tools/fielddictionary.h"

#include <QWidget>

class QAction;
class QListWidget;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TfrmObject;
class TklComboBox;
class TklListView;
class TklStrEdit;

// The tables-and-columns browser of a connection window: a floating window listing the tables, views and
// synonyms of one owner and the columns of the chosen ones, which puts their names, or a SELECT, INSERT or
// UPDATE skeleton, on the clipboard. One per connection window, kept while that window lives; closing only
// hides it.
class TfrmField : public QWidget
{
    Q_OBJECT

public:
    // Shows the browser of the connection window (made on first use) with the owner and table chosen when
    // given, and the chosen table's columns listed.
    static TfrmField* ShowWindow(TfrmObject* AOwner, const QString& TableSchema, const QString& TableName);

    explicit TfrmField(TfrmObject* AOwner);
    ~TfrmField() override;

    void FillTableList();
    void FillColumnList();
    // Selects the entry of that name (without regard to case); false when there is none.
    bool SelectTable(const QString& name);

    void mnuCopyClick();
    void mnuCopySelectClick();
    void mnuCopyInsertClick();
    void mnuCopyUpdateClick();
    void lstColumnClick();

    QToolBar* tolCmd = nullptr;
    QToolButton* btnCopy = nullptr;
    QAction* btnExit = nullptr;
    TklComboBox* cmbOwner = nullptr;
    TklStrEdit* txtFindTable = nullptr;
    TklStrEdit* txtFindColumn = nullptr;
    QToolBar* tolOption = nullptr;
    QAction* btnTable = nullptr;
    QAction* btnView = nullptr;
    QAction* btnSynonym = nullptr;
    QSplitter* spl1 = nullptr;
    QListWidget* lstTable = nullptr;
    TklListView* lstColumn = nullptr;
    QMenu* popField = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuCopySelect = nullptr;
    QAction* mnuCopyInsert = nullptr;
    QAction* mnuCopyUpdate = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setupUi();
    void ReadSettings();
    void WriteSettings();
    QStringList SelectedTables() const;
    QStringList SelectedColumns() const;
    // Each selected table with the alias the user gives it; false when the user cancelled.
    bool AskAliases(QList<TFieldTable>& tables) const;
    QString OwnerPrefix() const;
    void CopyFormatted(const QString& text) const;

    TfrmObject* FOwner;
    TFieldDictionary FDictionary;
    // The table list's width as the user last saw it (restored, or set by the splitter, or on screen when the
    // window was last hidden); 0 until then. A window destroyed before it was laid out keeps the stored width.
    int FTableWidth = 0;
};
