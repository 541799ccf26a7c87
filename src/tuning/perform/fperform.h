#pragma once

#include "admin/ftoolwindow.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QTabWidget;
class QTreeWidgetItem;
class TklComboBox;
class TklListView;
class TklNumEdit;
class TklQuery;
class TklStrEdit;

// The cumulative statistics of a database instance on four pages (system, SGA, PGA and segment I/O), with the
// newest snapshots of each page beside the current values, or the differences between them.
class TfrmPerform : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmPerform(QWidget* AOwner);

    static const TToolWindowKind& Kind();
    // Saves the four pages of a connection window when the options ask for it and the interval has passed, in
    // the window of that connection (opened when there is none). Raises the silent abort when the user cancels,
    // which cancels the log-off or the exit; a failed save is reported and the caller goes on.
    static void AutoSave(TfrmObject& AOwner);

    enum TStatPage { spSysStat, spSGAStat, spPGAStat, spSegStat };

    QTabWidget* pagStat = nullptr;
    QWidget* tabSysStat = nullptr;
    QWidget* tabSGASTAT = nullptr;
    QWidget* tabPGAStat = nullptr;
    QWidget* tabSegStat = nullptr;
    TklListView* lstSysStat = nullptr;
    TklListView* lstSGAStat = nullptr;
    TklListView* lstPGAStat = nullptr;
    TklListView* lstSegStat = nullptr;
    QWidget* pnlFind = nullptr;
    TklStrEdit* txtFind = nullptr;
    QToolButton* btnFind = nullptr;
    QWidget* pnlSegStat = nullptr;
    TklComboBox* cmbSchema = nullptr;
    TklComboBox* cmbObjectName = nullptr;
    TklComboBox* cmbTableSpace = nullptr;
    QGroupBox* grpGrouping = nullptr;
    QButtonGroup* rdoGrouping = nullptr;
    QListWidget* chkShowColumn = nullptr;
    QAction* actLog = nullptr;
    QAction* actSave = nullptr;
    QAction* actDelete = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QMenu* popLog = nullptr;
    QMenu* popOutput = nullptr;
    TklNumEdit* txtLogCount = nullptr;
    QCheckBox* chkInc = nullptr;
    TklQuery* qryStat = nullptr;

    QStringList ItemList;
    QStringList DescList;

    // Fills the active page.
    void Reload(QObject* Sender) override;
    // Writes the active page as a snapshot; automatic: without question and completion message.
    void SaveExecute(bool AutoSave);
    void actDeleteExecute();
    void actExcelExecute();
    // The displayed date of a snapshot of this window's database.
    QString FileNameToDate(const QString& S) const;
    // The active page, its list, and a list row's key in the snapshot files.
    TStatPage ActivePage() const;
    TklListView* PageList(TStatPage page) const;
    static QString RowKey(TStatPage page, const QTreeWidgetItem& row);

protected:
    void ReadSettings(const TklRegistry& reg) override;
    void WriteSettings(TklRegistry& reg) override;
    void ConnectionChanged() override;
    void FormCreate() override;

private:
    void setupUi();
    void setupPages();
    void setupSegmentConditions(QLayout& layout);
    void setupNameBar();
    void setupCommands();
    TklListView* NewList(QWidget* page, const QStringList& captions, const QList<int>& widths, int valueColumn);
    // The database name of the connection in use, and the snapshot kind of a page (the I/O page: by its grouping).
    QString DatabaseName() const;
    QString PageKind(TStatPage page) const;
    static int ValueColumn(TStatPage page);
    void FillPage(TStatPage page);
    void FillSegStat();
    void SetHistoryColumns(TStatPage page);
    void LoadHistoryValues(TStatPage page);
    void ApplyDifferences(TStatPage page);
    void ShowMark(QTreeWidgetItem& Item, const QString& name);
    void ShowHint(const QString& name);
    void RowClicked(TStatPage page, const QTreeWidgetItem& row);
    QStringList CheckedStatistics() const;
    // The combo's text as a LIKE pattern: "%" when empty.
    static QString Pattern(const TklComboBox& combo);
};
