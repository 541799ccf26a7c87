#pragma once

#include "connections/editorfactory.h"
#include "connections/fobject.h"
#include "controls/rdata.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QStringList>

class QAction;
class QComboBox;
class QMenu;
class QSplitter;
class TDataConditionPanel;
class TfraCross;
class TfraData;
class TfraGrant;
class TfraStorage;
class QTabWidget;
class QToolBar;
class TfraMemo;
class TklComboBox;
class TklMemo;
class TklQuery;
class TklStrEdit;

// What tells the editors of the object kinds apart in the parts they share.
struct TEditorKind
{
    // The kind word of the caption ("DATABASE LINK") and the kind code, which is also the picture.
    QString KindWord;
    int ObjType = 0;
    // The window's key below "GUI".
    QString SettingsKey;
    // Objects without a schema (users, roles, tablespaces, ...) have no schema box and no schema in the caption.
    bool HasSchema = true;
    // Editors whose object is all text (stored programs) have no definition page and open on the source page.
    bool HasDefinitionPage = true;
};

// The base of every object editor: an MDI child that shows one object of one connection window in
// change-tracking controls, turns the changes into DDL and applies it through the DDL preview and execution
// windows. The window gives the tool bar with the standard commands, the schema and name panel, the page control
// with the definition page and the source page, and the whole life cycle: opening (one window per object),
// loading, the page change question, applying, reloading, deleting and the window settings.
//
// An editor adds its controls to tabDefine and states only what differs: how it reads the dictionary into its
// controls, the statements its state gives, its checks and what happens after a run. Editors keep their SQL in
// one place of their own unit and build their DDL with pure functions of their state, so that the statements can
// be tested without a window.
class TObjectEditor : public TklForm
{
    Q_OBJECT

public:
    ~TObjectEditor() override;

    // Opens the editor window of an object (an empty name: a new object). When a window of the editor's class is
    // already open for the object, it comes to the front and the silent abort ends the call; every new-object
    // command opens a window of its own. Any failure while opening discards the window.
    template <class Editor, class... Args> static Editor* Open(TfrmObject& owner, const TOpenArgs& args, Args&&... more)
    {
        return OpenAs<Editor>(Editor::Kind(), owner, args, std::forward<Args>(more)...);
    }
    // The same for an editor class that serves several kinds, with the kind of this object.
    template <class Editor, class... Args>
    static Editor* OpenAs(const TEditorKind& kind, TfrmObject& owner, const TOpenArgs& args, Args&&... more)
    {
        if (!args.ObjectName.isEmpty()
            && BringChildToFront<Editor>(
                ObjectCaption(kind, args.Schema, args.ObjectName, owner.dbsMain.params().database())))
            Abort();
        return TklForm::Create<Editor>(&owner, args, std::forward<Args>(more)...);
    }

    // The caption of a new object's window and of an existing object's: kind word, " - ", schema, ".", name,
    // " @ " and the database (without schema and "." for kinds without a schema).
    static QString NewCaption(const TEditorKind& kind);
    static QString ObjectCaption(
        const TEditorKind& kind, const QString& schema, const QString& name, const QString& database);

    const TEditorKind& EditorKind() const { return FKind; }
    // The connection window the editor works for.
    TfrmObject& Connection() const;
    // The schema and name the window shows (the schema of the connection's user for kinds without a schema).
    QString SchemaText() const;
    QString NameText() const;

    QToolBar* tolCmd = nullptr;
    QAction* actCompile = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actDelete = nullptr;
    QAction* actExit = nullptr;
    // The window's menu "<kind word>(&O)": compile and delete, and the editor's own commands.
    QMenu* mnuObject = nullptr;
    // The output commands, for the editors that print and save their object: a drop-down button whose menu
    // holds print and save, enabled only while the window shows the stored object.
    QAction* actOutput = nullptr;
    QAction* actPrint = nullptr;
    // The test-data generator for the stored object, for the table and view editors.
    QAction* actDataGenerate = nullptr;
    QAction* actSave = nullptr;
    QWidget* pnlName = nullptr;
    TklComboBox* cmbSchema = nullptr;
    TklStrEdit* txtName = nullptr;
    QTabWidget* pagObject = nullptr;
    QWidget* tabDefine = nullptr;
    QWidget* tabSource = nullptr;
    TfraMemo* fraMemo = nullptr;
    TklMemo* txtSQL = nullptr;
    // The grant page, for the editors that have one.
    QWidget* tabGrant = nullptr;
    TfraGrant* fraGrant = nullptr;
    // The cross-reference page, for the editors that have one.
    QWidget* tabCross = nullptr;
    TfraCross* fraCross = nullptr;
    // The data page, for the editors of objects with rows: the condition panel over the result frame.
    QWidget* tabData = nullptr;
    QSplitter* splWhere = nullptr;
    TDataConditionPanel* pnlWhere = nullptr;
    TfraData* fraData = nullptr;
    TklQuery* qrySQL = nullptr;

    void ChangedIsNew() override;
    void Compile(QObject* Sender) override;
    void Reload(QObject* Sender) override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;

    // A report item's command: the report into a workbook file the user names.
    void ReportClick(const QString& RepName);
    // The delete command: asks, runs the editor's DROP at once and closes the window.
    void actDeleteExecute();
    // The output commands: the print dialog, whose document is the lines titled schema + "." + name, and the
    // file save of the lines.
    void actPrintExecute();
    void actSaveExecute();
    // The shared change handler of every input: the window holds changes.
    virtual void OnChange();
    // Loads the active page from the dictionary; at the end the window holds no changes.
    virtual void pagObjectChange();
    void LoadDefinition();
    // Enables the commands by the window's state.
    virtual void UpdateActions();

protected:
    TObjectEditor(QWidget* AOwner, const TEditorKind& kind, const TOpenArgs& args);

    // Every close attempt, before the question about changes, closes the data page's result.
    bool FormCloseQuery() override;

    // What an editor states. ReadDefinition reads the object into the controls and returns false, before
    // changing any control, when the dictionary holds no such object.
    virtual bool ReadDefinition() = 0;
    // The CREATE statements of the controls' state, each followed by "/".
    virtual QStringList BuildCreateScript() const = 0;
    // The DROP statement of the object, followed by "/".
    virtual QStringList BuildDropScript() const = 0;
    // The statements of the definition page: CREATE for a new object; for an existing one the editor's ALTER
    // statements, or DROP and CREATE (the default).
    virtual QStringList DefinitionScript() const;
    // The statements put in front of the source page's text.
    virtual QStringList SourcePrefix() const { return {}; }
    // The statements put after it.
    virtual QStringList SourceSuffix() const { return {}; }
    // The editor's checks before a compile: a failing check tells the user, focuses its control and returns false.
    virtual bool CheckInput();
    // A look at the statements of the source page before they run; false ends the compile.
    virtual bool CheckSourceScript(const QStringList& script)
    {
        Q_UNUSED(script)
        return true;
    }
    // Completes the statements of a compile that has something to run, before the preview; false ends the compile.
    virtual bool CompleteScript(QStringList& script)
    {
        Q_UNUSED(script)
        return true;
    }
    // What a compile that found nothing to run does after telling so: the window turns to the existing object and
    // reloads, unless the editor keeps its state.
    virtual void NothingToRun();
    // Runs after a successful run, before the window turns to the existing object and reloads; false when the
    // editor closed the window.
    virtual bool AfterRun() { return true; }
    // Runs when the script was not run to its end (cancelled, or stopped at an error).
    virtual void RunFailed() { }
    // Runs at the end of every load, before the window is marked unchanged: an editor fills what it shows
    // beside the controls and the active page.
    virtual void AfterLoadDefinition() { }
    // Runs after the definition is read and before the source page's text is built: an editor loads the frames of
    // the active page whose settings that text carries.
    virtual void LoadPageFrames() { }
    // The delete question; true to drop the object.
    virtual bool ConfirmDelete();
    // The delete question naming the window's object.
    QString DeleteQuestion() const;
    // The statement the delete command runs: the DROP of BuildDropScript unless the editor says otherwise.
    virtual QString DeleteStatement() const;
    // Runs once the delete command has dropped the object, before the window closes.
    virtual void AfterDelete() { }
    // The editor's own values after the schema and name were set, and its defaults for a new object.
    virtual void InitialValues() { }
    virtual void NewObjectDefaults() { }
    // The page an open mode selects; the definition page unless the editor has that page.
    virtual QWidget* PageOfMode(TOpenMode mode) const;
    // The pages hidden while the object is new.
    virtual QList<QWidget*> ExistingObjectPages() const;
    // Whether a command may run now (delete and the editor's own): an editor refuses, with a message, what the
    // object's state does not allow.
    virtual bool MayChangeObject() const { return true; }
    // The owner under which the grant page reads the object's privileges: the window's schema unless the kind's
    // objects belong to another (directories to SYS).
    virtual QString GrantOwner() const { return SchemaText(); }

    // Puts an editor command on the tool bar after the compile button.
    void AddCommand(QAction* action);
    // Adds the output commands with their hints; print and save take the lines OutputLines gives at the time.
    struct TOutputHints
    {
        QString Output;
        QString Save;
    };
    void AddOutputCommands(const TOutputHints& hints, std::function<QStringList()> OutputLines);
    // Adds the command that opens the test-data generator for the object, on the tool bar and the window's menu;
    // it is enabled while the object exists and the generator is registered.
    void AddDataGenerateCommand();
    // Adds the grant page with its frame before a page (the source page by default; none: as the last page).
    void AddGrantPage();
    void AddGrantPage(QWidget* before);
    // Adds the cross-reference page with its frame after the other pages.
    void AddCrossPage();
    // Adds the data page "データ" after the source page: the condition panel, set to the object, the row count the
    // window was opened with and the object's free-condition history, over the result frame of that owner kind.
    // Showing the page shows the object's rows; "データを表示" reloads the window.
    void AddDataPage(TDataOwnerKind kind);
    // The data page's load, after the definition was read: the rows as the conditions ask.
    virtual void ShowDataPage();
    // Adds the report items of the definitions of one report kind (its "TYPE" keyword) to the window menu and to the
    // output drop-down, each time they open. An item asks for the workbook file, named after the object, has write
    // fill it from the window and says so; the window menu's items are disabled while the object is new.
    using TReportWrite = std::function<void(const QString& RepName, const QString& FileName)>;
    void AddReportItems(const QString& kind, TReportWrite write);
    // Adds the storage page "領域情報" with its frame as the last page; a change in the frame marks the window as
    // changed.
    TfraStorage* AddStoragePage(QWidget*& page);
    // The In-Memory cells of a storage frame's partitions and subpartitions open the In-Memory dialog for this
    // window's object.
    void OfferPartitionInMemory(TfraStorage& storage);
    // The connection window lists its objects again, after the window created or dropped its object.
    void ObjectListChanged() const;
    // Makes every change of a control mark the window as changed.
    void WatchChanges(const QList<QWidget*>& controls);
    // Gives a combo box the items of a list, keeping its text.
    static void SetComboItems(QComboBox& combo, const QStringList& items);
    // Runs a command's work, showing its errors in the standard error box.
    void RunAction(const std::function<void()>& work);
    // The file save of the editors' scripts: asks for a file (named schema.name.sql, in the last folder used),
    // writes the lines in the script encoding and keeps the folder for the next save.
    void SaveScriptToFile(const QStringList& lines) const;

    void FormCreate() override;
    void WMCodeAssist(int x, int y) override;

    // The name of a new object keeps the case it is typed in (Java names).
    bool FNewNameKeepsCase = false;

    QWidget* ActivePage() const;
    bool PageShown(QWidget* page) const;
    void SetPageShown(QWidget* page, bool shown);

private:
    void setupUi();
    void setupActions();
    // The name edits of a new object take what is typed in upper case unless lower-case names are in use; those
    // of an existing object keep its stored name as it is.
    void SetNameCase(bool newObject);
    void pagObjectChanging(int index);
    QStringList ActivePageScript() const;
    bool RunScript(QStringList script);

    TEditorKind FKind;
    TOpenArgs FArgs;
    std::function<QStringList()> FOutputLines;
    TReportWrite FReportWrite;
    int FShownPage = -1;
    bool FChangingPage = false;
    bool FShowsNewObject = false;
};
