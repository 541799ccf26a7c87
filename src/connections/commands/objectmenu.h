#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;
class QTreeWidgetItem;
class TfrmObject;
class TObjectPane;
struct TScriptFileLayout;
struct TScriptedObject;
struct TScriptDependency;

// The object commands of a connection window: the action list actObject, the window's menu
// "オブジェクトリスト(&O)" (also the object list's popup), its enabling rules and the command of each action.
// The batch commands walk the selected objects one by one; Esc stops them before the next object.
class TObjectMenu : public QObject
{
    Q_OBJECT

public:
    TObjectMenu(TfrmObject& owner, TObjectPane& pane, QMenuBar& menuBar);

    QMenu* mnuObject = nullptr;
    QMenu* mnuNew1 = nullptr;
    QMenu* mnuReport = nullptr;
    QMenu* mnuCommand = nullptr;

    QAction* actOpen = nullptr;
    QAction* actOpenDefine = nullptr;
    QAction* actOpenSource = nullptr;
    QAction* actOpenData = nullptr;
    QAction* actOpenDataTop = nullptr;
    QAction* actExec = nullptr;
    QAction* actCompile = nullptr;
    QAction* actScript = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSynonym = nullptr;
    QAction* actCross = nullptr;
    QAction* actMatrix = nullptr;
    QAction* actComment = nullptr;
    QAction* actGrant = nullptr;
    QAction* actAnalyze = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRename = nullptr;
    QAction* actCopy = nullptr;
    QAction* actPaste = nullptr;
    QAction* actAddWorkSpace = nullptr;
    QAction* actGrep = nullptr;
    QAction* actExport = nullptr;
    QAction* actExportdp = nullptr;
    QAction* actLoad = nullptr;
    QAction* actConstEnable = nullptr;
    QAction* actConstDisable = nullptr;
    QAction* actIndexMonitoring = nullptr;
    QAction* actIndexNoMonitoring = nullptr;
    QAction* actShowFragment = nullptr;
    QAction* actIndexFragment = nullptr;
    QAction* actNew = nullptr;
    QAction* actViewField = nullptr;
    QList<QAction*> NewActions;

    // The enabling rules, applied when the window is activated, the tree node changes, the list is clicked and
    // before the list's popup opens.
    void mnuObjectClick();

    void actOpenExecute(int mode);
    void actOpenDataTopExecute();
    void actExecExecute();
    void actPrintExecute();
    void actAddWorkSpaceExecute();
    void actRenameExecute();
    void actDeleteExecute();
    void actCompileExecute();
    void actIndexMonitoringExecute(bool on);
    void actConstExecute(bool enable);
    void actIndexFragmentExecute();
    void actScriptExecute();
    void actCopyExecute();
    void actPasteExecute();
    void actGrepExecute();
    void actExportListExecute(const QString& opener);
    void actShowFragmentExecute();

    // The selected objects' DDL through the print engine, as the print dialog runs it.
    void PrintObjects();

    // The in-place rename of the object list: the typed name replaces the caption when the server takes it.
    void lstObjectEdited(QTreeWidgetItem* item, const QString& newText);

    // The fragmentation ratio of an index: its structure validated, then deleted leaf rows / leaf rows cut to two
    // decimals; 0 without leaf rows.
    double IndexFragmentRatio(const QString& owner, const QString& indexName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi(QMenuBar& menuBar);
    void BuildMenu();
    void ConnectCommands();
    void lstObjectContextPopup(const QPoint& at);
    bool CanRename(const QTreeWidgetItem* item) const;
    void StartRename();
    // Ends the in-place edit of a caption, renamed or not.
    void EndRename();
    bool IsObjectInvalid(const QString& owner, const QString& name, const QString& kindName);
    bool IsIndexMonitored(const QString& owner, const QString& indexName);
    // The first column of the first row of a query, empty when there is no row.
    QString FirstValue(const QString& sql, const QStringList& params);
    QString GetConstraintStatus(const QString& owner, const QString& table, const QString& constraint);
    QString GetConstraintType(const QString& owner, const QString& name);
    bool IsKeyIndex(const QString& owner, const QString& name);
    // What the objects of the schemas need to exist before them.
    QList<TScriptDependency> ScriptDependencies(const QSet<QString>& owners);
    // "_MASTER.SQL", which runs the written files in the order written, the grant files last.
    void WriteMasterScript(
        const TScriptFileLayout& layout, const QList<TScriptedObject>& written, const QStringList& grantFiles);
    // The table of a constraint, "OWNER.TABLE".
    QString TableOfConstraint(const QString& owner, const QString& name);
    int PartitionKindOf(const QString& owner, const QString& table);
    // The error rule of the batch commands: the error is passed over when the user chose to ignore errors and
    // more than one object is still selected; otherwise it goes on to the caller.
    void RunOrPass(const std::function<void()>& work, bool ignoreErrors);
    QString TargetSchema() const;
    bool HasStatusColumn() const;
    void RestoreCopyPasteShortcuts();
    // Keeps in the object list those objects in the scope whose DDL holds the text; false when there was nothing to
    // search or Esc stopped the search.
    bool GrepObjects(const QString& text, int scope, bool charCase);
    // The list's command that the options gave the key, or null.
    QAction* CommandOfShortcut(const QKeySequence& pressed) const;

    TfrmObject& FOwner;
    TObjectPane& FPane;
    // The object list, as the key filter compares it (also while the pane is being destroyed).
    QObject* FListWatched = nullptr;
    QTreeWidgetItem* FRenaming = nullptr;
    QString FRenamingFrom;
};

// One object remembered by the copy command, shared by every connection window.
struct TCopyObjectList
{
    QString Schema;
    QString ObjectName;
    int ObjectType = 0;
};
QList<TCopyObjectList>& ObjectCopyList();
