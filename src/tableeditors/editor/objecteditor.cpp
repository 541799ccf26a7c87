/*
 * Builds the common window of the object editors, loads an object into it, turns the active page
 * into a script and runs that script. The constructor makes the widgets; FormCreate then fills the
 * names, picks the page and ends in pagObjectChange, the load that page changes, reloads and
 * successful compiles also use. Edits arrive in OnChange, which sets the modified flag; that flag
 * steers the command states and the questions before a page change or a reload, and a load clears
 * it. Code that moves the current tab with signals blocked must bring FShownPage up to date
 * itself, because pagObjectChanging compares against it.
 */
#include "tableeditors/editor/objecteditor.h"

#include "controls/fprint.h"
#include "controls/fxlssql.h"
#include "controls/klstdctl.h"
#include "controls/reports/reportmenu.h"
#include "controls/reports/xlsreport.h"
#include "shell/ddl/ddlapply.h"
#include "shell/ddl/fddlexec.h"
#include "shell/files.h"
#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klquery.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/shellhooks.h"
#include "shell/widgethelpers.h"
#include "sqleditor/completion/codecompletion.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/rmemo.h"
#include "tableeditors/editor/dataconditions.h"
#include "tableeditors/editor/editortexts.h"
#include "tableeditors/editor/rcross.h"
#include "tableeditors/grants/rgrant.h"
#include "tableeditors/inmemory/finmemory.h"
#include "tableeditors/storage/rstorage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pictures of the main window's button image list.
constexpr int kCompilePicture = 15;
constexpr int kRefreshPicture = 16;
constexpr int kDeletePicture = 41;
constexpr int kExitPicture = 42;
constexpr int kOutputPicture = 36;
constexpr int kPrintPicture = 98;
constexpr int kSavePicture = 18;
constexpr int kDataGeneratePicture = 103;
constexpr int kToolButtonWidth = 78;

// Nothing to run: only empty lines and line comments.
bool isBlank(const QStringList& lines)
{
    // An empty list also counts as blank, since all_of is true for no elements. The lines "", "
    // -- note" are blank; a lone "/" or a block comment is not and would be run.
    return std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        const QString text = line.trimmed();
        return text.isEmpty() || text.startsWith(QStringLiteral("--"));
    });
}

// Suspends the painting of a window while its page is filled.
class TPaintSuspension
{
public:
    // The suspension is not counted: the destructor switches painting on whatever the state was
    // before. An inner suspension on the same window would therefore end the outer one early.
    explicit TPaintSuspension(QWidget& window)
        : FWindow(window)
    {
        FWindow.setUpdatesEnabled(false);
    }
    ~TPaintSuspension() { FWindow.setUpdatesEnabled(true); }
    TPaintSuspension(const TPaintSuspension&) = delete;
    TPaintSuspension& operator=(const TPaintSuspension&) = delete;

private:
    QWidget& FWindow;
};

} // namespace

// FKind has to be set before setupUi, which reads HasSchema and HasDefinitionPage from it. setupUi
// in turn comes before setupActions, which needs the tool bar and the layout it creates. Nothing
// is read from the database here; that waits for FormCreate.
TObjectEditor::TObjectEditor(QWidget* AOwner, const TEditorKind& kind, const TOpenArgs& args)
    : TklForm(AOwner)
    , FKind(kind)
    , FArgs(args)
{
    setupUi();
    setupActions();
    resize(880, 480);
}

TObjectEditor::~TObjectEditor() = default;

QString TObjectEditor::NewCaption(const TEditorKind& kind)
{
    return kind.KindWord + editortexts::NewCaption;
}

QString TObjectEditor::ObjectCaption(
    const TEditorKind& kind, const QString& schema, const QString& name, const QString& database)
{
    // With a schema this gives "TABLE - SCOTT.EMP @ ORCL", without one "ROLE - DBA @ ORCL". OpenAs
    // looks for an open window by this very text, so the caption set on the window and the one
    // searched for must both come from here.
    const QString qualified = kind.HasSchema ? schema + u'.' + name : name;
    return kind.KindWord + QStringLiteral(" - ") + qualified + QStringLiteral(" @ ") + database;
}

void TObjectEditor::setupUi()
{
    const auto [layout, bar, barLayout, commandBar] = AddCommandBar(*this);
    tolCmd = commandBar;
    barLayout->addWidget(tolCmd);

    pnlName = new QWidget(bar);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    // The names stay locked until ChangedIsNew opens the panel for a new object; an existing
    // object cannot be renamed by typing here.
    pnlName->setEnabled(false);
    auto* nameLayout = new QHBoxLayout(pnlName);
    nameLayout->setContentsMargins(4, 0, 4, 0);
    // For kinds without a schema cmbSchema stays null, and the code that uses it later tests the
    // pointer instead of the kind.
    if (FKind.HasSchema) {
        nameLayout->addWidget(new QLabel(editortexts::SchemaLabel, pnlName));
        cmbSchema = new TklComboBox(pnlName);
        cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
        cmbSchema->setEditable(true);
        cmbSchema->setMinimumWidth(140);
        nameLayout->addWidget(cmbSchema);
        connect(cmbSchema, &TklComboBox::currentTextChanged, this, &TObjectEditor::OnChange);
    }
    nameLayout->addWidget(new QLabel(editortexts::NameLabel, pnlName));
    txtName = new TklStrEdit(pnlName);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMinimumWidth(180);
    nameLayout->addWidget(txtName);
    connect(txtName, &QLineEdit::textChanged, this, &TObjectEditor::OnChange);
    barLayout->addWidget(pnlName);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    pagObject = new QTabWidget(this);
    pagObject->setObjectName(QStringLiteral("pagObject"));
    // Without a definition page tabDefine stays null and the source page becomes the first tab.
    if (FKind.HasDefinitionPage) {
        tabDefine = new QWidget(pagObject);
        tabDefine->setObjectName(QStringLiteral("tabDefine"));
        pagObject->addTab(tabDefine, editortexts::DefinePage);
    }
    tabSource = new QWidget(pagObject);
    tabSource->setObjectName(QStringLiteral("tabSource"));
    auto* sourceLayout = new QVBoxLayout(tabSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    fraMemo = new TfraMemo(tabSource);
    fraMemo->setObjectName(QStringLiteral("fraMemo"));
    // A shortcut to the memo inside the frame; the frame remains its owner.
    txtSQL = fraMemo->txtSQL;
    sourceLayout->addWidget(fraMemo);
    pagObject->addTab(tabSource, editortexts::SourcePage);
    layout->addWidget(pagObject, 1);
    connect(txtSQL, &QsciScintilla::textChanged, this, &TObjectEditor::OnChange);
    // Connected after the first tabs are in place, because adding the first tab to an empty
    // QTabWidget already emits currentChanged, and that would start a load in a half-built window.
    connect(pagObject, &QTabWidget::currentChanged, this, &TObjectEditor::pagObjectChanging);

    qrySQL = new TklQuery(this);
    qrySQL->setObjectName(QStringLiteral("qrySQL"));
}

void TObjectEditor::setupActions()
{
    // Adds to the tool bar at once, so the order of the calls below is the order of the buttons.
    const auto add = [this](const QString& caption, const QString& hint, int picture) {
        auto* action = new QAction(MainWindowPicture(picture), caption, this);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        tolCmd->addAction(action);
        return action;
    };
    actCompile = add(editortexts::Compile, editortexts::CompileHint, kCompilePicture);
    actDelete = add(editortexts::Delete, editortexts::DeleteHint, kDeletePicture);
    actRefresh = add(editortexts::Refresh, editortexts::RefreshHint, kRefreshPicture);
    actExit = add(editortexts::Exit, editortexts::ExitHint, kExitPicture);
    // Compile and Reload are called directly because they deal with errors themselves: Compile has
    // its own handlers and Reload wraps its load in RunAction. Delete has neither and is wrapped
    // here.
    connect(actCompile, &QAction::triggered, this, [this] { Compile(actCompile); });
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(actRefresh); });
    connect(actDelete, &QAction::triggered, this, [this] { RunAction([this] { actDeleteExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { FormFrame()->close(); });

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuTool"));
    mnuObject = menuBar->addMenu(FKind.KindWord + QStringLiteral("(&O)"));
    mnuObject->setObjectName(QStringLiteral("mnuObject"));
    mnuObject->addActions({ actCompile, actDelete });
    layout()->setMenuBar(menuBar);
}

void TObjectEditor::AddCommand(QAction* action)
{
    // Inserting in front of delete keeps the order of the calls: adding output and then the data
    // generator gives compile, output, generate, delete.
    tolCmd->insertAction(actDelete, action);
}

void TObjectEditor::AddOutputCommands(const TOutputHints& hints, std::function<QStringList()> OutputLines)
{
    // Kept as a function and not as lines, so that printing and saving take the state of the
    // window at that moment.
    FOutputLines = std::move(OutputLines);
    const auto make = [this](const QString& caption, const QString& toolTip, const QString& statusTip, int picture) {
        auto* action = new QAction(MainWindowPicture(picture), caption, this);
        action->setToolTip(toolTip);
        action->setStatusTip(statusTip);
        return action;
    };
    actOutput = make(editortexts::Output, hints.Output, hints.Output, kOutputPicture);
    actPrint = make(editortexts::Print, editortexts::PrintTip, editortexts::PrintHint, kPrintPicture);
    actSave = make(editortexts::Save, editortexts::SaveTip, hints.Save, kSavePicture);
    auto* outputMenu = new QMenu(this);
    outputMenu->addAction(actPrint);
    outputMenu->addAction(actSave);
    actOutput->setMenu(outputMenu);
    AddCommand(actOutput);
    // The tool bar has a button for the action once AddCommand has inserted it, so this must stay
    // after that call. The output action has no handler of its own; a click opens its menu.
    if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput)))
        button->setPopupMode(QToolButton::InstantPopup);
    connect(actPrint, &QAction::triggered, this, [this] { RunAction([this] { actPrintExecute(); }); });
    connect(actSave, &QAction::triggered, this, [this] { RunAction([this] { actSaveExecute(); }); });
}

void TObjectEditor::AddDataGenerateCommand()
{
    actDataGenerate = new QAction(MainWindowPicture(kDataGeneratePicture), editortexts::DataGenerate, this);
    actDataGenerate->setObjectName(QStringLiteral("actDataGenerate"));
    actDataGenerate->setToolTip(editortexts::DataGenerateHint);
    actDataGenerate->setStatusTip(editortexts::DataGenerateHint);
    AddCommand(actDataGenerate);
    mnuObject->addAction(actDataGenerate);
    connect(actDataGenerate, &QAction::triggered, this, [this] {
        RunAction([this] {
            // The opener is looked up at the click, by the same key UpdateActions uses to enable
            // the command, so a generator registered after the window was built is found too.
            const auto opener = shellHooks().windowOpeners.find(QStringLiteral("actDataGenerate"));
            if (!IsNew() && opener != shellHooks().windowOpeners.end())
                opener->second(&Connection(), { SchemaText(), NameText() });
        });
    });
}

void TObjectEditor::actPrintExecute()
{
    // Works the states out again before relying on them, so that a command started with an
    // outdated state does not print an object that is new or has unapplied changes.
    UpdateActions();
    if (!actPrint->isEnabled())
        return;
    const QString title = FKind.HasSchema ? SchemaText() + u'.' + NameText() : NameText();
    // The title is copied into the callback, which may outlive this call, while FOutputLines is
    // asked for the lines when the callback runs.
    TfrmPrint::ShowWindow(title,
        [this, title] { RecordPrintJob([this, title] { TfrmPrint::PrintSource(title, FOutputLines(), true); }); });
}

void TObjectEditor::actSaveExecute()
{
    UpdateActions();
    if (actSave->isEnabled())
        SaveScriptToFile(FOutputLines());
}

namespace {

// A page that one frame fills.
QWidget* framePage(QTabWidget* pages, const QString& pageName, QWidget* frame, const QString& frameName)
{
    auto* page = new QWidget(pages);
    page->setObjectName(pageName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frames are created without a parent; this hands them to the page, which the tab widget
    // owns and deletes with the window.
    frame->setParent(page);
    frame->setObjectName(frameName);
    layout->addWidget(frame);
    return page;
}

} // namespace

void TObjectEditor::AddGrantPage()
{
    AddGrantPage(tabSource);
}

void TObjectEditor::AddGrantPage(QWidget* before)
{
    fraGrant = new TfraGrant(nullptr);
    tabGrant = framePage(pagObject, QStringLiteral("tabGrant"), fraGrant, QStringLiteral("fraGrant"));
    // Inserting a tab can shift or set the current index. Blocking the signal keeps that from
    // reaching pagObjectChanging as if the user had changed the page.
    const QSignalBlocker blocker(pagObject);
    // Without a page to stand before, the index is the tab count, which appends the page at the
    // end.
    pagObject->insertTab(before ? pagObject->indexOf(before) : pagObject->count(), tabGrant, editortexts::GrantPage);
}

void TObjectEditor::AddCrossPage()
{
    fraCross = new TfraCross(nullptr);
    tabCross = framePage(pagObject, QStringLiteral("tabCross"), fraCross, QStringLiteral("fraCross"));
    const QSignalBlocker blocker(pagObject);
    pagObject->addTab(tabCross, editortexts::CrossPage);
}

void TObjectEditor::AddDataPage(TDataOwnerKind kind)
{
    tabData = new QWidget(pagObject);
    tabData->setObjectName(QStringLiteral("tabData"));
    auto* layout = new QVBoxLayout(tabData);
    layout->setContentsMargins(0, 0, 0, 0);
    splWhere = new QSplitter(Qt::Vertical, tabData);
    splWhere->setObjectName(QStringLiteral("splWhere"));
    pnlWhere = new TDataConditionPanel(splWhere);
    pnlWhere->SetTableRows(kind == TDataOwnerKind::TableEditor);
    fraData = new TfraData(splWhere);
    fraData->setObjectName(QStringLiteral("fraData"));
    fraData->setOwnerKind(kind);
    // Spare height is shared 1 to 2 between the conditions and the rows: of 300 extra pixels the
    // conditions get about 100 and the rows about 200.
    splWhere->setStretchFactor(0, 1);
    splWhere->setStretchFactor(1, 2);
    layout->addWidget(splWhere, 1);
    {
        const QSignalBlocker blocker(pagObject);
        // The index after the source page is worked out now, so pages inserted in front of the
        // source page earlier do not matter.
        pagObject->insertTab(pagObject->indexOf(tabSource) + 1, tabData, editortexts::DataPage);
    }
    // The two requests differ in one point: execute goes through Reload, which asks before
    // dropping changes, while show loads at once without a question.
    connect(pnlWhere, &TDataConditionPanel::ExecRequested, this, [this] { Reload(pnlWhere->btnExec); });
    connect(pnlWhere, &TDataConditionPanel::ShowRequested, this, [this] { RunAction([this] { pagObjectChange(); }); });
}

bool TObjectEditor::FormCloseQuery()
{
    if (!fraData)
        return true;
    // An edit in the rows that is not posted can keep the window open. The result is closed after
    // that question, so a refused close leaves the rows on screen.
    if (!fraData->AskUnpostedEdit())
        return false;
    fraData->CloseResult();
    return true;
}

void TObjectEditor::ShowDataPage()
{
    SetModified(false);
    pnlWhere->OpenData(*fraData);
    pnlWhere->SelectFirstCondition();
}

void TObjectEditor::AddReportItems(const QString& kind, TReportWrite write)
{
    // One writer is kept per window, so a second call replaces the writer for the items of the
    // first. AddOutputCommands must have run before, because the drop-down of actOutput is used
    // below.
    FReportWrite = std::move(write);
    const auto click = [this](const QString& name) { RunAction([this, name] { ReportClick(name); }); };
    // The lists are built each time a menu opens. kind and click are captured by value since both
    // are gone when the signal comes.
    connect(actOutput->menu(), &QMenu::aboutToShow, this,
        [this, kind, click] { SetEditorReportList(*actOutput->menu(), kind, click); });
    connect(mnuObject, &QMenu::aboutToShow, this, [this, kind, click] {
        // The actions present before the list is set are the window's own commands, whose state
        // belongs to UpdateActions. What appears afterwards is a report item and is switched by
        // IsNew alone.
        const QList<QAction*> before = mnuObject->actions();
        SetEditorReportList(*mnuObject, kind, click);
        for (QAction* item : mnuObject->actions()) {
            if (!before.contains(item))
                item->setEnabled(!IsNew());
        }
    });
}

void TObjectEditor::ReportClick(const QString& RepName)
{
    if (RepName.isEmpty() || !FReportWrite)
        return;
    QString note;
    // An empty file name ends the command without a message. The note is put behind the success
    // text below.
    const QString file = ReportWorkbookFile(AskExcelFileName(NameText()), note);
    if (file.isEmpty())
        return;
    FReportWrite(RepName, file);
    ShowMessageBox(editortexts::ReportWritten + note, MB_OK | MB_ICONINFORMATION);
    // Reached after the report was written, so a write that throws leaves the remembered folder as
    // it was.
    GlobalOption.ExcelDir = QFileInfo(file).absolutePath() + u'/';
}

TfraStorage* TObjectEditor::AddStoragePage(QWidget*& page)
{
    auto* frame = new TfraStorage(nullptr);
    // The page goes back through the reference, so the editor can compare it with ActivePage or
    // hide it.
    page = framePage(pagObject, QStringLiteral("tabStorage"), frame, QStringLiteral("fraStorage"));
    {
        const QSignalBlocker blocker(pagObject);
        pagObject->addTab(page, editortexts::StoragePage);
    }
    connect(frame, &TfraStorage::Changed, this, &TObjectEditor::OnChange);
    return frame;
}

void TObjectEditor::OfferPartitionInMemory(TfraStorage& storage)
{
    // Schema, name and the new-object state are read when a cell is opened, not when the handler
    // is set, so the dialog sees the names as typed by then.
    storage.OnEditInMemory = [this](bool subpartition, TPartitionInMemory& record) {
        return TfrmInmemory::ShowWindow(this, Connection(), SchemaText(), NameText(), subpartition, IsNew(), record);
    };
}

void TObjectEditor::WatchChanges(const QList<QWidget*>& controls)
{
    // The casts pick the signal by control type. A control that is no line edit, combo box or
    // button is passed over silently, so an editor has to connect it itself. A button reports
    // through toggled and so must be checkable to count.
    for (QWidget* control : controls) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            connect(edit, &QLineEdit::textChanged, this, &TObjectEditor::OnChange);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            connect(combo, &QComboBox::currentTextChanged, this, &TObjectEditor::OnChange);
        else if (auto* box = qobject_cast<QAbstractButton*>(control))
            connect(box, &QAbstractButton::toggled, this, &TObjectEditor::OnChange);
    }
}

void TObjectEditor::SetComboItems(QComboBox& combo, const QStringList& items)
{
    // Filling the list is not a change by the user, so OnChange must not hear of it.
    const QSignalBlocker blocker(combo);
    const QString text = combo.currentText();
    combo.clear();
    combo.addItems(items);
    // addItems on an empty box selects the first item. Clearing the selection lets the old text
    // decide: with items A and B and the text X, an editable box shows X again and a fixed list
    // shows nothing instead of A.
    combo.setCurrentIndex(-1);
    combo.setCurrentText(text);
}

void TObjectEditor::RunAction(const std::function<void()>& work)
{
    // The states are worked out after the work, also when RunCommand has shown an error, because
    // the work may have got part of the way.
    RunCommand(work);
    UpdateActions();
}

void TObjectEditor::SaveScriptToFile(const QStringList& lines) const
{
    TFileDialogOptions options;
    options.title = filedialogtexts::SaveTitle;
    options.folder = GlobalOption.FileDir;
    options.fileName = SanitizeFileName(SchemaText() + u'.' + NameText()) + QStringLiteral(".sql");
    options.filter = filedialogtexts::SqlFilter;
    options.overwritePrompt = true;
    const TFileChoice choice = SaveFileDialog(options);
    if (!choice.accepted())
        return;
    QString fileName = choice.file();
    // A name typed as "emp" is saved as "emp.sql"; a name with an extension the program knows is
    // kept.
    if (!IsKnownFileExtension(fileName))
        fileName += QStringLiteral(".sql");
    WriteScriptFile(fileName, lines);
    ShowMessageBox(editortexts::ScriptSaved, MB_OK | MB_ICONINFORMATION);
    // Set after the write, so a failed save does not change the folder the next dialog starts in.
    GlobalOption.FileDir = QFileInfo(fileName).absolutePath() + u'/';
}

TfrmObject& TObjectEditor::Connection() const
{
    // The editor cannot work without its connection window, so a wrong owner is a programming
    // error and throws instead of returning null; callers need no test.
    auto* window = qobject_cast<TfrmObject*>(OwnerForm());
    if (!window)
        throw std::logic_error("object editor without its connection window");
    return *window;
}

QString TObjectEditor::SchemaText() const
{
    // Kinds without a schema box get an empty string here.
    return cmbSchema ? cmbSchema->currentText().trimmed() : QString();
}

QString TObjectEditor::NameText() const
{
    return txtName->text().trimmed();
}

void TObjectEditor::FormCreate()
{
    SetObjType(FKind.ObjType);
    setWindowTitle(FArgs.ObjectName.isEmpty()
            ? NewCaption(FKind)
            : ObjectCaption(FKind, FArgs.Schema, FArgs.ObjectName, Connection().dbsMain.params().database()));
    CreateTaskButton();
    // Done here and not in setupActions, so that the buttons an editor added in its constructor
    // get the same minimum width.
    for (QAction* action : tolCmd->actions()) {
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(kToolButtonWidth);
    }
    qrySQL->setConnection(&Connection().dbsMain);
    // Set before the name is filled in below, so that the stored name of an existing object, say
    // "MyTable", is not turned into upper case.
    SetNameCase(FArgs.ObjectName.isEmpty());
    if (cmbSchema)
        cmbSchema->setCurrentText(FArgs.Schema);
    // Filling the boxes raises OnChange and marks the window modified; the load at the end of this
    // method takes the mark away.
    txtName->setText(FArgs.ObjectName);
    if (tabData) {
        fraData->setConnection(&Connection().dbsMain);
        fraData->setDatabaseVersion(Connection().DBVer);
        // A row count given on opening wins over the option: 200 against an option of 1000 gives
        // 200, and 0 or less gives 1000.
        const int rows = FArgs.DefTopRecord > 0 ? FArgs.DefTopRecord : GlobalOption.DefTopRecord;
        pnlWhere->Init(&Connection(), FArgs.Schema, FArgs.ObjectName, rows);
    }
    InitialValues();
    {
        // Choosing the page must not start a load yet, since IsNew and the defaults are set after
        // it. The load follows once, in the last line.
        const QSignalBlocker blocker(pagObject);
        pagObject->setCurrentWidget(PageOfMode(FArgs.OpenMode));
    }
    SetIsNew(FArgs.ObjectName.isEmpty());
    if (IsNew())
        NewObjectDefaults();
    // Taken after SetIsNew, because hiding pages can move the current tab.
    FShownPage = pagObject->currentIndex();
    pagObjectChange();
}

QWidget* TObjectEditor::PageOfMode(TOpenMode mode) const
{
    if (mode == omSource)
        return tabSource;
    if (mode == omGrant && tabGrant)
        return tabGrant;
    if (mode == omCross && tabCross)
        return tabCross;
    if (mode == omData && tabData)
        return tabData;
    // Also the answer when the asked-for page does not exist in this editor. Without a definition
    // page this is null, and setCurrentWidget then leaves the current tab alone.
    return tabDefine;
}

QList<QWidget*> TObjectEditor::ExistingObjectPages() const
{
    // For a new object these pages have nothing stored to show, so ChangedIsNew hides them and
    // shows them again once the object exists.
    QList<QWidget*> pages { tabSource };
    if (tabGrant)
        pages.append(tabGrant);
    if (tabCross)
        pages.append(tabCross);
    return pages;
}

QWidget* TObjectEditor::ActivePage() const
{
    return pagObject->currentWidget();
}

bool TObjectEditor::PageShown(QWidget* page) const
{
    return pagObject->isTabVisible(pagObject->indexOf(page));
}

void TObjectEditor::SetPageShown(QWidget* page, bool shown)
{
    // Hiding the current tab makes Qt move to another one. With the signal blocked no question is
    // asked and no load starts, so the caller has to load the page if it needs one.
    const QSignalBlocker blocker(pagObject);
    pagObject->setTabVisible(pagObject->indexOf(page), shown);
    if (!shown && ActivePage() == page)
        pagObject->setCurrentIndex(0);
    // Follows the move made under the blocker. Otherwise the next change would be compared with a
    // page that is no longer shown, and a cancelled one would go back to it.
    FShownPage = pagObject->currentIndex();
}

void TObjectEditor::ChangedIsNew()
{
    // the object of a new-object window exists now
    if (FShowsNewObject && !IsNew())
        ObjectListChanged();
    // Remembers the state for the next call, so the list is refreshed at the step from new to
    // existing. A window opened on an existing object starts with false and causes no refresh.
    FShowsNewObject = IsNew();
    if (IsNew()) {
        setWindowTitle(NewCaption(FKind));
        SetTaskCaption(editortexts::NewTask);
    } else {
        // The names come from the boxes and not from FArgs, which is empty for an object that was
        // just created in this window.
        setWindowTitle(ObjectCaption(FKind, SchemaText(), NameText(), Connection().dbsMain.params().database()));
        SetTaskCaption(NameText());
    }
    if (TaskButton())
        TaskButton()->setToolTip(windowTitle());
    pnlName->setEnabled(IsNew());
    SetNameCase(IsNew());
    // Relies on IsNew already having its new value, as does the rest of this method.
    for (QWidget* page : ExistingObjectPages())
        SetPageShown(page, !IsNew());
    if (IsNew())
        txtName->setFocus();
    UpdateActions();
}

void TObjectEditor::SetNameCase(bool newObject)
{
    // Upper case applies to a new object while lower-case names are off; an existing object, or
    // the option for lower-case names, leaves the text as it is.
    const TEditCharCase typedCase = newObject && !UseLowerName() ? ecUpperCase : ecNormal;
    // The flag for names that keep their case touches the name alone; the schema still follows the
    // general rule.
    txtName->SetCharCase(FNewNameKeepsCase ? ecNormal : typedCase);
    if (cmbSchema)
        cmbSchema->SetCharCase(typedCase);
}

void TObjectEditor::ObjectListChanged() const
{
    // Posted and not sent, so the connection window lists its objects after the present command
    // has returned to the event loop. Qt's queue takes over and deletes the event.
    QCoreApplication::postEvent(&Connection(), new QEvent(WM_RELOAD));
}

void TObjectEditor::OnChange()
{
    SetModified(true);
    UpdateActions();
}

void TObjectEditor::UpdateActions()
{
    // The source page can be compiled without a change, so that a stored program can be compiled
    // again as it is.
    actCompile->setEnabled(Modified() || ActivePage() == tabSource);
    // On the data page delete is off, so the command for the object cannot be mistaken for
    // deleting a row.
    actDelete->setEnabled(!IsNew() && (!tabData || ActivePage() != tabData));
    if (actDataGenerate)
        actDataGenerate->setEnabled(!IsNew() && shellHooks().windowOpeners.contains(QStringLiteral("actDataGenerate")));
    if (actOutput) {
        // The output is to be the stored object, so a changed or new window offers neither
        // printing nor saving.
        const bool stored = !Modified() && !IsNew();
        for (QAction* action : { actOutput, actPrint, actSave })
            action->setEnabled(stored);
    }
}

void TObjectEditor::pagObjectChanging(int index)
{
    // The first test stops the signal that the jump back below raises itself; the second stops a
    // signal for the page already shown. Without them the question would be asked again.
    if (FChangingPage || index == FShownPage)
        return;
    if (Modified()) {
        switch (ShowMessageBox(editortexts::ConfirmCompile, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            Compile(pagObject);
            break;
        case IDNO:
            SetModified(false);
            break;
        default:
            break;
        }
        if (Modified()) {
            // The changes are still there, so the tab returns to the page they were made on. The
            // flag must cover setCurrentIndex, because currentChanged is emitted inside that call.
            FChangingPage = true;
            pagObject->setCurrentIndex(FShownPage);
            FChangingPage = false;
            return;
        }
    }
    // Set before the load, so that the page counts as shown even when reading it fails.
    FShownPage = index;
    RunAction([this] { pagObjectChange(); });
}

void TObjectEditor::pagObjectChange()
{
    const TPaintSuspension suspension(*this);
    const bool dataPage = tabData && ActivePage() == tabData;
    // A condition still being typed in the grid is not in its cell yet; committing it lets
    // ShowDataPage query with it.
    if (dataPage && pnlWhere->grdWhere->hasFocus())
        CommitActiveControlEdit();
    // Comes first because the rest shows what it has read. When the object is missing it aborts
    // with an exception, and neither the source frame nor the rows are touched.
    LoadDefinition();
    if (ActivePage() == tabSource)
        fraMemo->ShowData();
    if (dataPage && !IsNew())
        ShowDataPage();
    UpdateActions();
}

void TObjectEditor::LoadDefinition()
{
    const TSqlWaitCursor cursor;
    // Filling the controls raises OnChange over and over. A destructor clears the mark at the end
    // of the load on every way out, the abort included, so a load does not leave the window
    // looking edited.
    struct TUnmodifyAtEnd
    {
        TObjectEditor& editor;
        ~TUnmodifyAtEnd()
        {
            editor.SetModified(false);
            editor.UpdateActions();
        }
    } unmodify { *this };
    // A new object has nothing to read and goes on with what the controls hold.
    if (!IsNew() && !ReadDefinition()) {
        ShowMessageBox(editortexts::NotLoaded, MB_OK | MB_ICONERROR);
        // The user has been told already, so the silent abort ends the caller's work without a
        // second error box.
        Abort();
    }
    // Has to run before BuildCreateScript, which would otherwise build its text from frames that
    // are still unfilled.
    LoadPageFrames();
    if (ActivePage() == tabSource) {
        txtSQL->SetLines(BuildCreateScript());
        // Keeps undo from going back past the load to the text of an earlier state.
        txtSQL->ClearUndo();
        txtSQL->SetCaretCharIndex(0, 0);
    }
    // The grants and the references below are read while their page is active, which spares the
    // queries when another page is opened.
    if (tabGrant && ActivePage() == tabGrant)
        fraGrant->ShowData(GrantOwner(), NameText());
    if (tabCross && ActivePage() == tabCross)
        fraCross->ShowData(SchemaText(), NameText());
    AfterLoadDefinition();
}

QStringList TObjectEditor::DefinitionScript() const
{
    // The default replaces an existing object: the DROP must run first or the CREATE would meet
    // the old one. Editors that can alter in place override this.
    return IsNew() ? BuildCreateScript() : BuildDropScript() + BuildCreateScript();
}

bool TObjectEditor::CheckInput()
{
    // The name is tested before the schema, and the first failure ends the checks, so the user
    // sees one message and lands in the box it is about.
    if (NameText().isEmpty()) {
        ShowMessageBox(editortexts::NameMissing, MB_OK | MB_ICONWARNING);
        txtName->setFocus();
        return false;
    }
    if (cmbSchema && SchemaText().isEmpty()) {
        ShowMessageBox(editortexts::SchemaMissing, MB_OK | MB_ICONWARNING);
        cmbSchema->setFocus();
        return false;
    }
    return true;
}

QStringList TObjectEditor::ActivePageScript() const
{
    QWidget* page = ActivePage();
    // The source page runs the text as edited, not the state of the controls; prefix and suffix
    // are put round it.
    if (page == tabSource)
        return SourcePrefix() + txtSQL->Lines() + SourceSuffix();
    if (tabGrant && page == tabGrant)
        return fraGrant->GetSource();
    // Pages without statements of their own, such as the references or the data page, fall back to
    // the definition.
    return DefinitionScript();
}

void TObjectEditor::Compile(QObject* Sender)
{
    Q_UNUSED(Sender)
    try {
        // The value in the control that has the focus may not be taken over yet. Without this step
        // the script would be built from the old value.
        CommitActiveControlEdit();
        if (!CheckInput())
            return;
        QStringList script = ActivePageScript();
        // Tested on the whole script, prefix and suffix included, and before CompleteScript, so
        // that what an editor adds there does not turn an unchanged object into something to run.
        if (isBlank(script)) {
            ShowMessageBox(editortexts::NoChanges, MB_OK | MB_ICONWARNING);
            NothingToRun();
            return;
        }
        if (ActivePage() == tabSource && !CheckSourceScript(script))
            return;
        // Works on the script itself, so what is previewed and run below is the completed list.
        if (!CompleteScript(script))
            return;
        // AfterRun is called after a successful run, thanks to the short circuit. When it returns
        // false the window is already closed, so nothing after this line may touch it.
        if (!RunScript(script) || !AfterRun())
            return;
        // Must come before the load: while IsNew is true, LoadDefinition skips the dictionary, and
        // the window would go on showing what was typed instead of what was stored.
        SetIsNew(false);
        pagObjectChange();
        emit Connection().ObjectApplied(ObjType());
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // Reached after success and after a caught exception; the returns above leave without it.
    UpdateActions();
}

void TObjectEditor::NothingToRun()
{
    SetIsNew(false);
    pagObjectChange();
}

// Previews, saves the DDL before, runs the script and saves the DDL after. True when the window is to reload:
// after a run that went to the end, also when statements failed with the stop on error switched off.
bool TObjectEditor::RunScript(QStringList script)
{
    TfrmObject& connection = Connection();
    // Schema and name are copied once, so that the DDL saved before and after the run is filed
    // under the same object even if the boxes change meanwhile.
    const QString schema = SchemaText();
    const QString name = NameText();
    // The callback saves the old DDL for an existing object; a new one has no earlier state to
    // save.
    const TDDLApplyResult result = ApplyDDLScript(connection, std::move(script), schema, name, [&] {
        if (!IsNew())
            connection.SaveBeforeSource(schema, name, ObjType());
    });
    const bool ranToEnd
        = result == TDDLApplyResult::Applied || (result == TDDLApplyResult::Failed && TfrmDDLExec::ExecCompleted);
    if (!ranToEnd) {
        // Runs while the window still holds the user's input, since false makes Compile return
        // without a reload; the changes can be corrected and compiled again.
        RunFailed();
        return false;
    }
    connection.SaveAfterSource(schema, name, ObjType());
    return true;
}

void TObjectEditor::Reload(QObject* Sender)
{
    Q_UNUSED(Sender)
    if (Modified() && ShowMessageBox(editortexts::ConfirmReload, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Skips the question when nothing was changed. The load itself replaces the input and clears
    // the modified flag.
    RunAction([this] { pagObjectChange(); });
}

void TObjectEditor::actDeleteExecute()
{
    UpdateActions();
    // The order matters: the state is tested first, then MayChangeObject may refuse with its
    // message, and the user is asked last, so nobody confirms a delete that is then refused.
    if (!actDelete->isEnabled() || !MayChangeObject() || !ConfirmDelete())
        return;
    {
        // The block ends the wait cursor before the message box below appears. If the statement
        // throws, the steps after the block are skipped and the window stays open with its object.
        const TSqlWaitCursor cursor;
        Connection().ExecuteSQL(DeleteStatement());
    }
    AfterDelete();
    ObjectListChanged();
    emit Connection().ObjectApplied(ObjType());
    ShowMessageBox(editortexts::Deleted, MB_OK | MB_ICONINFORMATION);
    // The object is gone, so its unapplied changes mean nothing any more; clearing the mark keeps
    // the close from asking about them.
    SetModified(false);
    FormFrame()->close();
}

QString TObjectEditor::DeleteStatement() const
{
    QStringList statement = BuildDropScript();
    // The statement goes straight to the connection, where the script terminator does not belong:
    // "DROP TABLE A.T", "/" becomes "DROP TABLE A.T". Lines that are exactly "/" are removed; a
    // slash within a line stays.
    statement.removeAll(kSlash);
    return statement.join(u'\n');
}

QString TObjectEditor::DeleteQuestion() const
{
    const QString name = FKind.HasSchema ? SchemaText() + u'.' + NameText() : NameText();
    return QuestionNaming(editortexts::ConfirmDelete, { FKind.KindWord + u' ' + name });
}

bool TObjectEditor::ConfirmDelete()
{
    // The second button, No, is the default, so pressing Enter by habit does not drop the object.
    return ShowMessageBox(DeleteQuestion(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TObjectEditor::LoadFormSettings()
{
    TklRegistry reg;
    // The size is kept per object kind under the kind's own key, so windows of one kind share it.
    if (reg.openKey(FormSettingsKey(FKind.SettingsKey), true))
        ReadFormSize(reg);
}

void TObjectEditor::SaveFormSettings()
{
    TklRegistry reg;
    if (reg.openKey(FormSettingsKey(FKind.SettingsKey), true))
        WriteFormSize(reg);
}

void TObjectEditor::WMCodeAssist(int x, int y)
{
    TfrmObject& connection = Connection();
    // Goes through RunAction because the completion queries the database through qrySQL, and its
    // errors are then shown like those of a command.
    RunAction([&] {
        RunCodeAssist(
            txtSQL, this, *qrySQL, connection.dbsMain.params().userName(), connection.DBVer, connection.DBAMODE, x, y);
    });
}
