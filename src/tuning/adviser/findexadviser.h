#pragma once

#include "admin/ftoolwindow.h"

#include <optional>

class QMenu;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TklMemo;
class TklNumEdit;
class TklQuery;

// One statement explained into the plan table: the indexes of the tables it names (those its plan uses marked), and
// new indexes proposed from the columns of its conditions, which can be created or tested for the cost they save.
class TfrmIndexAdviser : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmIndexAdviser(QWidget* AOwner);

    static const TToolWindowKind& Kind();
    // A new adviser on a connection window (any number may be open).
    static TfrmIndexAdviser* Create(TfrmObject& AOwner);

    QAction* actExec = nullptr;
    QAction* actPrev = nullptr;
    QAction* actNext = nullptr;
    QAction* actLog = nullptr;
    QAction* actCreate = nullptr;
    QAction* actTest = nullptr;
    QAction* actNameChange = nullptr;
    TklNumEdit* txtColCount = nullptr;
    TklMemo* txtSQL = nullptr;
    QTableWidget* grdParam = nullptr;
    QTreeWidget* lstIndex = nullptr;
    QTreeWidget* lstNewIndex = nullptr;
    QMenu* popIndex = nullptr;
    QAction* mnuIndexOpen = nullptr;
    QAction* mnuIndexDelete = nullptr;
    QAction* mnuIndexVisible = nullptr;
    QAction* mnuIndexInvisible = nullptr;
    TklQuery* qrySQL = nullptr;

    // The analysis of the statement in the editor.
    void actExecExecute();
    // The older or newer entry of the program's SQL history, or the one chosen from its list, into the editor.
    void actPrevExecute();
    void actNextExecute();
    void actLogExecute();
    void actCreateExecute();
    void actTestExecute();
    void actNameChangeExecute();
    void IndexDelete();
    void IndexVisibility(bool visible);
    void IndexOpen();
    // Explains the statement into the plan table; false (after telling why) when it cannot.
    bool ExecutePlan();
    // The selected proposal not created yet, or none.
    QTreeWidgetItem* SelectedProposal() const;
    // The selected existing index, or none.
    QTreeWidgetItem* SelectedIndex() const;
    // Only rebinds and sets the captions.
    void Reload(QObject* Sender) override;

protected:
    void ReadSettings(const TklRegistry& reg) override;
    void WriteSettings(TklRegistry& reg) override;
    void ConnectionChanged() override;
    void WMCodeAssist(int x, int y) override;

private:
    void setupUi();
    void setupTrees(QSplitter* split);
    void UpdateActions();
    // The checked plan table option, quoted; none after the warning.
    std::optional<QString> PlanTable() const;
    // The statement of the editor, comments stripped, only the first one: its selection when it has one (with
    // byPartialOption, only while the option UsePartial is on).
    QString StatementText(bool byPartialOption) const;
    // Binds the grid's values; false when values still have to be typed.
    bool CheckBind();
    QStringList UsedIndexes(const QString& planTable);
    void ListIndexes(const QString& owner, const QString& table, const QString& caption, const QStringList& used);
    QString IndexColumnList(const QString& owner, const QString& index, const QString& type);
    // The cost of the statement's plan, empty when none.
    QString PlanCostText(const QString& planTable);
    QString UniqueIndexName(const QString& table) const;
    bool Confirm(const QString& question) const;
    // A history file into the editor (an empty name, or a file that cannot be read, empties it), as not modified.
    void LoadHistoryEntry(const QString& fileName);

    // The place in the SQL history the editor shows.
    int FLog = -1;
};
