#include "workbench/fsql.h"

#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "controls/klgrid.h"
#include "controls/rdata.h"
#include "platform/db/dberror.h"
#include "platform/db/statementkind.h"
#include "shell/files.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klquery.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kldatetimeformats.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"
#include "shell/widgethelpers.h"
#include "sqleditor/compiledunits.h"
#include "sqleditor/completion/codecompletion.h"
#include "sqleditor/kltextutil.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/rmemo.h"
#include "workbench/fsqlbatch.h"
#include "workbench/fsqlbldc.h"
#include "workbench/fsqllog.h"
#include "workbench/fsqlstatement.h"
#include "workbench/fsqlworker.h"
#include "workbench/ftablelist.h"
#include "workbench/klsqlbld.h"
#include "workbench/rexplan.h"
#include "workbench/sqlhistory.h"
#include "workbench/sqlplushandover.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::db::CommandKind;
using platform::db::DatabaseError;

namespace {

namespace fsqlmsg {
const QString Caption = QStringLiteral("SQL 実行");
const QString WindowMenu = QStringLiteral("SQL実行(&O)");
const QString CaptionPrefix = QStringLiteral("SQL 実行 - ");
const QString DatabaseLabel = QStringLiteral("　データベース");
const QString ResultTab = QStringLiteral("結果");
const QString OutputTab = QStringLiteral("DBMS_OUTPUT");
const QString Exec = QStringLiteral("実行(&E)");
const QString ExecHint = QStringLiteral("入力したSQL文を実行します。");
const QString ExecLongHint
    = QStringLiteral("入力したSQL文を実行します。複数のSQLを実行する場合は/(スラッシュ)行で区切ります。");
const QString Stop = QStringLiteral("中断(&T)");
const QString StopHint = QStringLiteral("実行中のSQL文を中断します。");
const QString StopKeyHint = QStringLiteral(" [ESC]キーを押すと処理を中断");
const QString Prev = QStringLiteral("前(&P)");
const QString PrevHint = QStringLiteral("前の履歴を表示します。");
const QString Next = QStringLiteral("次(&N)");
const QString NextHint = QStringLiteral("次の履歴を表示します。");
const QString Log = QStringLiteral("履歴(&L)");
const QString LogHint = QStringLiteral("過去に実行したSQL文を一覧表示します。");
const QString Open = QStringLiteral("開く(&O)");
const QString OpenHint = QStringLiteral("SQLスクリプトファイルを開きます。");
const QString Save = QStringLiteral("保存(&S)");
const QString SaveHint = QStringLiteral("入力したSQL文をスクリプトファイルとして保存します。");
const QString Exit = QStringLiteral("終了(&X)");
const QString ExitHint = QStringLiteral("画面を閉じます。");
const QString SQLPlus = QStringLiteral("ORACLE SQL*Plus(&R)");
const QString SQLPlusHint = QStringLiteral("ORACLE SQL*Plusを呼び出します。");
const QString HideResult = QStringLiteral("結果を閉じる");
const QString Explan = QStringLiteral("実行計画");
const QString ExplanHint = QStringLiteral("実行計画を表示します。");
const QString ExplanTab = QStringLiteral("実行計画");
const QString BindName = QStringLiteral("バインド変数名");
const QString BindValue = QStringLiteral("値");
const QString BindType = QStringLiteral("型");
const QString BindValuesNeeded = QStringLiteral("バインド変数値を入力して下さい。");
const QString Elapsed = QStringLiteral("処理時間(HH:MM:SS.Ms)：");
const QString Executed = QStringLiteral(" SQLを実行しました。\r\n(対象：%1 レコード )");
const QString NoMoreDialogs = QStringLiteral("以降の結果ダイアログを表示しない");
const QString ContinueRun = QStringLiteral("処理を続行する");
const QString Stopped = QStringLiteral("SQLの実行を中断しました。");
const QString StoppedAt = QStringLiteral("%1 文を実行しました。%2 行目の文から後は実行されていません。");
const QString NotCommitted = QStringLiteral("実行した文の変更はコミットされていません。");
const QString OpenTitle = QStringLiteral("ファイルを開く");
const QString SaveTitle = QStringLiteral("名前を付けて保存");
const QString FileFilter
    = QStringLiteral("SQLファイル(*.sql)|*.sql|テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*");
const QString Saved = QStringLiteral("ファイルに出力しました。");
const QString Unreadable = QStringLiteral("ファイル %1 を読み込めません。");
const QString ReplaceModified
    = QStringLiteral("編集中のSQLは保存されていません。\r\n選択したファイルの内容で置き換えますか？");
const QString CloseUnsaved = QStringLiteral("編集中のSQLは保存されていません。\r\nウィンドウを閉じますか？");
const QString Binary = QStringLiteral("ファイル %1 はNUL文字を含むバイナリファイルのため、開けません。");
const QString Unwritable = QStringLiteral("ファイル %1 に書き込めません。");
const QString SQLType = QStringLiteral("SQLタイプ選択");
const QString InsTable = QStringLiteral("テーブル追加(&I)");
const QString InsTableHint = QStringLiteral("テーブル追加");
const QString DelTable = QStringLiteral("テーブル削除(&D)");
const QString DelTableHint = QStringLiteral("テーブル削除");
const QString ShowDesignHint = QStringLiteral("SQLビルダ");
const QString ShowDesignLongHint = QStringLiteral("SQLビルダを表示します。");
const QString InsColumn = QStringLiteral("列の追加");
const QString DelColumn = QStringLiteral("列の削除");
const QString UpColumn = QStringLiteral("上に移動");
const QString DownColumn = QStringLiteral("下に移動");
const QString ViewName = QStringLiteral("ビュー名");
const QString NoTerminal = QStringLiteral(
    "端末プログラムが見つからないため、SQL*Plus を起動できません。\n環境変数 TERMINAL に端末プログラムを"
    "指定するか、xterm などの端末プログラムをインストールして下さい。");
const QString SQLPlusScriptUnwritable = QStringLiteral("SQL*Plus に渡すスクリプトを %1 に書き込めません。");
const QString SQLPlusNotStarted = QStringLiteral("SQL*Plus (%1) を起動できませんでした。");
} // namespace fsqlmsg

// The statement kinds of the builder's kind menu.
const struct
{
    const char* caption;
    TklSQLType kind;
} kSQLTypes[] = { { "SELECT", sqltSelect }, { "INSERT", sqltInsert }, { "UPDATE", sqltUpdate },
    { "DELETE", sqltDelete }, { "CREATE VIEW", sqltCreateView } };
constexpr int kColumnWidths[] = { 191, 161, 34, 60, 74, 92, 114 };

// What the window sends besides the user's statements.
namespace fsqlsql {
const QString OutputEnable = QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); END;");
const QString OutputGetLine = QStringLiteral("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;");
const QString UnitErrors = QStringLiteral("SELECT LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = :OWNER AND NAME = "
                                          ":NAME AND TYPE = :TYPE ORDER BY SEQUENCE");
} // namespace fsqlsql

const QStringList kBindTypes { QString(), QStringLiteral("CHAR"), QStringLiteral("VARCHAR2"), QStringLiteral("NCHAR"),
    QStringLiteral("NVARCHAR2") };
constexpr int kCommandButtonWidth = 78;
// how often a running script tells which statement it is at
constexpr int kProgressInterval = 300;
constexpr int kRunningTimeInterval = 250;
const QString kExecSqlSettingsKey = QStringLiteral("EXECSQL");

// The editor as the error locator sees it; rows are the editor's, the statement lines counted from offset.
class EditorLocator : public TklErrorLocatorEditor
{
public:
    EditorLocator(TklMemo& memo, int offset)
        : m_memo(memo)
        , m_offset(offset)
    {
    }
    int LineCount() const override { return m_memo.LineCount() - m_offset; }
    QString Line(int index) const override { return m_memo.Line(index + m_offset); }
    bool HasSelection() const override { return m_memo.Selected(); }
    void SelectInLine(int line, int column, int length) override
    {
        const int start = m_memo.PositionOf(line + m_offset, column);
        m_memo.SetSelStart(m_memo.OffsetOfPosition(start));
        m_memo.SetSelLength(length);
    }
    void MultiLineSelect(int firstLine, int lastLine) override
    {
        m_memo.MultiLineSelect(firstLine + m_offset, lastLine + m_offset);
    }

private:
    TklMemo& m_memo;
    int m_offset;
};

// Whether the connection sees a table, through the window's own query.
class QueryTableLookup : public TklTableLookup
{
public:
    explicit QueryTableLookup(platform::db::Query& query)
        : m_query(query)
    {
    }
    bool TableExists(const QString& owner, const QString& tableName) override
    {
        m_query.setParamCreation(true);
        m_query.setSql(QString::fromLatin1(kAllTablesSQL));
        m_query.paramByName(QStringLiteral("OWNER")).setAsWideString(owner);
        m_query.paramByName(QStringLiteral("TABLE_NAME")).setAsWideString(tableName);
        try {
            m_query.open();
        } catch (const DatabaseError&) {
            return false;
        }
        const bool found = !m_query.eof();
        m_query.close();
        return found;
    }

private:
    platform::db::Query& m_query;
};

bool IsReadOnlyType(platform::db::FieldType type)
{
    using platform::db::FieldType;
    return type == FieldType::Bytes || type == FieldType::LongBytes || type == FieldType::Blob
        || type == FieldType::Clob || type == FieldType::NClob;
}

QString ElapsedText(qint64 ms)
{
    return QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("hh:mm:ss.zzz"));
}

// A new last page of the page control, holding the frame edge to edge.
QWidget* AddFramePage(QTabWidget& pages, const QString& caption, QWidget* frame)
{
    auto* page = new QWidget(&pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    pages.addTab(page, caption);
    return page;
}

class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmSQL* TfrmSQL::Open(QWidget* connectionWindow)
{
    return TklForm::Create<TfrmSQL>(connectionWindow);
}

TfrmSQL::TfrmSQL(QWidget* AOwner)
    : TklForm(AOwner)
{
    setObjectName(QStringLiteral("frmSQL"));
    setWindowTitle(fsqlmsg::Caption);
    resize(940, 668);
    setAcceptDrops(true);
    L_Worker = new TSqlWorker(this);
    setupUi();
    setupCommands();
}

TfrmSQL::~TfrmSQL()
{
    // The design goes before the grid and the editor it follows.
    delete SQLDesign;
}

void TfrmSQL::setupUi()
{
    const auto [layout, bar, barLayout, commandBar] = AddCommandBar(*this);
    tolCmd = commandBar;
    tolOption = new QToolBar(bar);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    pnlName = new QWidget(bar);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto* nameLayout = new QHBoxLayout(pnlName);
    nameLayout->setContentsMargins(4, 0, 4, 0);
    nameLayout->addWidget(new QLabel(fsqlmsg::DatabaseLabel, pnlName));
    cmbDBName = new QComboBox(pnlName);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumWidth(150);
    nameLayout->addWidget(cmbDBName, 1);
    // The command buttons keep their room; the connection combo takes what is left.
    for (QToolBar* toolBar : { tolCmd, tolOption })
        toolBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    barLayout->addWidget(tolCmd);
    barLayout->addWidget(tolOption);
    barLayout->addWidget(pnlName, 1);
    layout->addWidget(bar);

    splResult = new QSplitter(Qt::Vertical, this);
    splResult->setObjectName(QStringLiteral("splResult"));
    splResult->setStyleSheet(QStringLiteral("QSplitter::handle { background: #D2D2D2; }"));
    layout->addWidget(splResult, 1);

    splBuild = new QSplitter(Qt::Vertical, splResult);
    splBuild->setObjectName(QStringLiteral("splBuild"));
    setupBuilder();
    pnlSQL = new QSplitter(Qt::Horizontal, splBuild);
    pnlSQL->setObjectName(QStringLiteral("pnlSQL"));
    fraMemo = new TfraMemo(pnlSQL);
    fraMemo->setObjectName(QStringLiteral("fraMemo"));
    txtSQL = fraMemo->txtSQL;
    connect(fraMemo, &TfraMemo::textSaved, this, &TfrmSQL::KeepText);
    txtSQL->SetOwner(this);
    grdParam = new TklStringGrid(pnlSQL);
    grdParam->setObjectName(QStringLiteral("grdParam"));
    grdParam->setColCount(3);
    grdParam->setRowCount(2);
    grdParam->setFixedRows(1);
    grdParam->SetEditStyles(2, gePickList);
    connect(grdParam, &TklStringGrid::currentCellChanged, this, [this](int row, int column) {
        // The name column is not editable.
        grdParam->setEditTriggers(
            column == 0 || row == 0 ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    });
    grdParam->hide();
    pnlSQL->setStretchFactor(0, 1);

    pagData = new QTabWidget(splResult);
    pagData->setObjectName(QStringLiteral("pagData"));
    fraData = new TfraData(nullptr);
    fraData->setObjectName(QStringLiteral("fraData"));
    fraData->TableName = QStringLiteral("SQL");
    fraData->setOwnerKind(TDataOwnerKind::SqlWindow);
    tabData = AddFramePage(*pagData, fsqlmsg::ResultTab, fraData);
    tabData->setObjectName(QStringLiteral("tabData"));

    pagExplan = new QTabWidget(splResult);
    pagExplan->setObjectName(QStringLiteral("pagExplan"));
    fraExplan = new TfraExplan(nullptr);
    // The plan's statements run like the window's own: off the GUI thread, ended by the stop command.
    fraExplan->RunWork = [this](const std::function<void()>& work) { L_Worker->Run(work); };
    fraExplan->StopRequested = [this] { return L_Worker->Stopped(); };
    tabExplan = AddFramePage(*pagExplan, fsqlmsg::ExplanTab, fraExplan);
    tabExplan->setObjectName(QStringLiteral("tabExplan"));
    splResult->setStretchFactor(0, 1);

    qrySQL = new TklQuery(this);
    qrySQL->setObjectName(QStringLiteral("qrySQL"));
}

void TfrmSQL::setupBuilder()
{
    pnlBuild = new QSplitter(Qt::Vertical, splBuild);
    pnlBuild->setObjectName(QStringLiteral("pnlBuild"));
    const auto panelWithBar = [this](QWidget*& panel, QToolBar*& bar, const char* name) {
        panel = new QWidget(pnlBuild);
        panel->setObjectName(QString::fromLatin1(name));
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar = new QToolBar(panel);
        bar->setOrientation(Qt::Vertical);
        layout->addWidget(bar);
        return layout;
    };
    QHBoxLayout* designLayout = panelWithBar(pnlDesign, tolDesign, "pnlDesign");
    tolDesign->setObjectName(QStringLiteral("tolDesign"));
    btnSQLType = new QToolButton(tolDesign);
    btnSQLType->setObjectName(QStringLiteral("btnSQLType"));
    btnSQLType->setIcon(MainWindowPicture(12));
    btnSQLType->setToolTip(fsqlmsg::SQLType);
    btnSQLType->setPopupMode(QToolButton::InstantPopup);
    popSQLType = new QMenu(btnSQLType);
    auto* kinds = new QActionGroup(popSQLType);
    for (const auto& entry : kSQLTypes) {
        QAction* item = popSQLType->addAction(QString::fromLatin1(entry.caption));
        item->setCheckable(true);
        item->setData(int(entry.kind));
        kinds->addAction(item);
        connect(item, &QAction::triggered, this, [this, kind = entry.kind] { popSQLTypeClick(kind); });
    }
    connect(popSQLType, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : popSQLType->actions())
            item->setChecked(item->data().toInt() == int(SQLDesign->SQLType()));
    });
    btnSQLType->setMenu(popSQLType);
    tolDesign->addWidget(btnSQLType);
    SQLDesign = new TklSQLDesigner(pnlDesign);
    SQLDesign->setObjectName(QStringLiteral("SQLDesign"));
    QFont diagramFont(GlobalOption.DiagramFontName, GlobalOption.DiagramFontSize);
    diagramFont.setFixedPitch(true);
    SQLDesign->setFont(diagramFont);
    SQLDesign->setContextMenuPolicy(Qt::ActionsContextMenu);
    designLayout->addWidget(SQLDesign, 1);

    QHBoxLayout* columnLayout = panelWithBar(pnlColumn, tolColumn, "pnlColumn");
    tolColumn->setObjectName(QStringLiteral("tolColumn"));
    grdColumn = new TklStringGrid(pnlColumn);
    grdColumn->setObjectName(QStringLiteral("grdColumn"));
    QFont gridFont(GlobalOption.GridFontName, GlobalOption.GridFontSize);
    gridFont.setFixedPitch(true);
    grdColumn->setFont(gridFont);
    columnLayout->addWidget(grdColumn, 1);
    pnlBuild->hide();
}

void TfrmSQL::setupCommands()
{
    const auto add = [this](QToolBar* bar, const QString& caption, const QString& hint, int picture,
                         const std::function<void()>& handler) {
        auto* action = new QAction(MainWindowPicture(picture), caption, this);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (bar)
            bar->addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    const auto command = [this](void (TfrmSQL::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    actExec = add(tolCmd, fsqlmsg::Exec, fsqlmsg::ExecHint, 28, command(&TfrmSQL::actExecExecute));
    actExec->setStatusTip(fsqlmsg::ExecLongHint);
    actExec->setShortcut(QKeySequence(Qt::Key_F5));
    actStop = add(tolCmd, fsqlmsg::Stop, fsqlmsg::StopHint, 42, command(&TfrmSQL::actStopExecute));
    actStop->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    actPrev = add(tolCmd, fsqlmsg::Prev, fsqlmsg::PrevHint, 29, command(&TfrmSQL::actPrevExecute));
    actNext = add(tolCmd, fsqlmsg::Next, fsqlmsg::NextHint, 30, command(&TfrmSQL::actNextExecute));
    actLog = add(tolCmd, fsqlmsg::Log, fsqlmsg::LogHint, 86, command(&TfrmSQL::actLogExecute));
    actExit = add(tolCmd, fsqlmsg::Exit, fsqlmsg::ExitHint, 42, [this] { FormFrame()->close(); });
    actOpen = add(tolOption, fsqlmsg::Open, fsqlmsg::OpenHint, 17, command(&TfrmSQL::actOpenExecute));
    actSave = add(tolOption, fsqlmsg::Save, fsqlmsg::SaveHint, 18, command(&TfrmSQL::actSaveExecute));
    actSQLPlus = add(tolOption, fsqlmsg::SQLPlus, fsqlmsg::SQLPlusHint, 121, command(&TfrmSQL::actSQLPlusExecute));
    actHideResult
        = add(tolOption, fsqlmsg::HideResult, fsqlmsg::HideResult, 96, command(&TfrmSQL::actHideResultExecute));
    btnExplan = add(tolOption, fsqlmsg::Explan, fsqlmsg::Explan, 112, command(&TfrmSQL::btnExplanClick));
    btnExplan->setObjectName(QStringLiteral("btnExplan"));
    btnExplan->setStatusTip(fsqlmsg::ExplanHint);
    btnExplan->setCheckable(true);
    btnShowDesign = add(tolOption, QString(), fsqlmsg::ShowDesignHint, 12, [this] {
        ShowBuilder(btnShowDesign->isChecked());
        txtSQL->CloseCodeAssist();
    });
    btnShowDesign->setObjectName(QStringLiteral("btnShowDesign"));
    btnShowDesign->setStatusTip(fsqlmsg::ShowDesignLongHint);
    btnShowDesign->setCheckable(true);
    btnShowDesign->setVisible(GlobalOption.ShowSqlBuilder);
    actInsTable = add(tolDesign, fsqlmsg::InsTable, fsqlmsg::InsTableHint, 39, command(&TfrmSQL::actInsTableExecute));
    actDelTable = add(tolDesign, fsqlmsg::DelTable, fsqlmsg::DelTableHint, 40, command(&TfrmSQL::actDelTableExecute));
    SQLDesign->addActions({ actInsTable, actDelTable });
    btnInsColumn = add(tolColumn, fsqlmsg::InsColumn, fsqlmsg::InsColumn, 39, command(&TfrmSQL::btnInsColumnClick));
    btnDelColumn = add(tolColumn, fsqlmsg::DelColumn, fsqlmsg::DelColumn, 40, command(&TfrmSQL::btnDelColumnClick));
    btnUpColumn = add(tolColumn, fsqlmsg::UpColumn, fsqlmsg::UpColumn, 35, command(&TfrmSQL::btnUpColumnClick));
    btnDownColumn = add(tolColumn, fsqlmsg::DownColumn, fsqlmsg::DownColumn, 36, command(&TfrmSQL::btnDownColumnClick));
    connect(SQLDesign, &TklSQLDesigner::OnConnectDblClick, this, &TfrmSQL::SQLDesignConnectDblClick);
    connect(SQLDesign, &TklSQLDesigner::Changed, this, &TfrmSQL::UpdateCommands);
    auto* menuBar = new QMenuBar(this);
    mnuSQL = menuBar->addMenu(fsqlmsg::WindowMenu);
    mnuSQL->setObjectName(QStringLiteral("mnuSQL"));
    mnuSQL->addAction(actExec);
    mnuSQL->addSeparator();
    mnuSQL->addActions({ actPrev, actNext, actLog });
    mnuSQL->addSeparator();
    mnuSQL->addActions({ actOpen, actSave });
    layout()->setMenuBar(menuBar);
    for (QAction* action : { actExec, actStop, actSave })
        addAction(action);
    for (QAction* action : actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(cmbDBName, &QComboBox::activated, this, &TfrmSQL::cmbDBNameSelect);
    connect(L_Worker, &TSqlWorker::RunningChanged, this, &TfrmSQL::UpdateCommands);
    tmrRunning = new QTimer(this);
    tmrRunning->setInterval(kRunningTimeInterval);
    connect(tmrRunning, &QTimer::timeout, this, &TfrmSQL::ShowRunningTime);
    connect(txtSQL, &QsciScintilla::textChanged, this, &TfrmSQL::UpdateCommands);
}

QAction* TfrmSQL::CommandOfKey(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (QAction* action : { actExec, actStop }) {
        if (action->shortcut() == pressed)
            return action;
    }
    // While a statement runs, Esc and the stop button's letter stop it, also where the main menu has that letter.
    if (actStop->isEnabled()) {
        const Qt::KeyboardModifiers held
            = key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
        const QKeySequence letter = QKeySequence::mnemonic(actStop->text());
        if ((key.key() == Qt::Key_Escape && held == Qt::NoModifier)
            || (held == Qt::AltModifier && !letter.isEmpty() && letter[0].key() == key.key()))
            return actStop;
    }
    return nullptr;
}

bool TfrmSQL::event(QEvent* event)
{
    // The run and stop keys are the window's while it has the focus, also where the main window has a command
    // on the same key: they reach the window as key presses instead of shortcuts.
    if (event->type() == QEvent::ShortcutOverride && CommandOfKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return TklForm::event(event);
}

bool TfrmSQL::FormKeyDown(QWidget* focused, QKeyEvent* event)
{
    if (QAction* command = CommandOfKey(*event)) {
        if (command->isEnabled())
            command->trigger();
        return true;
    }
    return TklForm::FormKeyDown(focused, event);
}

void TfrmSQL::FormCreate()
{
    SetFormImage(this, 10);
    CreateTaskButton();
    FillDBNames();
    if (MainWindow())
        cmbDBName->setCurrentIndex(cmbDBName->findText(MainWindow()->ConnectionName(OwnerForm())));
    cmbDBNameSelect();
    if (GlobalOption.SQLPlus.isEmpty() || !QFileInfo::exists(GlobalOption.SQLPlus))
        GlobalOption.SQLPlus = FindSQLPlus(OracleClientHome);
    fraMemo->ShowData();
    SQLDesign->SetGrid(grdColumn);
    SQLDesign->SetSQLText(txtSQL);
    for (int col = 0; col < grdColumn->ColCount(); ++col)
        grdColumn->setColumnWidth(col, kColumnWidths[col]);
    grdColumn->SetEditStyles(bcItem, gePickList);
    grdColumn->SetEditStyles(bcSort, geDropList);
    grdColumn->SetEditStyles(bcGrouping, geDropList);
    grdColumn->verticalHeader()->setDefaultSectionSize(
        std::max(GlobalOption.GridFontSize + 6, grdColumn->fontMetrics().height() + 4));
    SQLDesign->DroppedTables = [this](const QObject* source) { return DroppedTables(source); };
    ShowBuilder(false);
    ShowResult(false);
    for (QToolBar* bar : { tolCmd, tolOption }) {
        for (QAction* action : bar->actions()) {
            if (QWidget* button = bar->widgetForAction(action); button && bar == tolCmd)
                button->setMinimumWidth(kCommandButtonWidth);
        }
    }
    UpdateCommands();
    txtSQL->setFocus();
}

void TfrmSQL::UpdateCommands()
{
    const bool running = L_Worker->Running();
    // Only a short text needs reading: a text of a line break alone does not run.
    const int length = txtSQL->length();
    const bool hasText = length > 2 || (length > 0 && txtSQL->Text() != QStringLiteral("\r\n"));
    actExec->setEnabled(!running && hasText);
    actStop->setEnabled(running);
    for (QAction* action : { actPrev, actNext, actLog, actOpen, actSQLPlus, btnExplan })
        action->setEnabled(!running);
    const TfrmObject* connection = Connection();
    const QString database = connection ? connection->dbsMain.params().database() : QString();
    actSQLPlus->setEnabled(!running && !SQLPlusProgramFor(database, GlobalOption.SQLPlus).isEmpty());
    actSave->setEnabled(length > 0);
    actHideResult->setEnabled(pagData->count() > 0);
    actInsTable->setEnabled(SQLDesign->Design().Tables.empty() || SQLDesign->Design().IsSelectKind());
    actDelTable->setEnabled(SQLDesign->Selected() != 0);
    cmbDBName->setEnabled(!running);
}

bool TfrmSQL::Running() const
{
    return L_Worker->Running();
}

TfrmObject* TfrmSQL::Connection() const
{
    return qobject_cast<TfrmObject*>(OwnerForm());
}

QString TfrmSQL::UserName() const
{
    TfrmObject* form = Connection();
    return form ? form->dbsMain.params().userName() : QString();
}

void TfrmSQL::FillDBNames()
{
    cmbDBName->clear();
    if (MainWindow())
        cmbDBName->addItems(MainWindow()->DBNames());
}

void TfrmSQL::cmbDBNameSelect()
{
    TMainWindowAccess* main = MainWindow();
    QWidget* form = main ? main->GetDBForm(cmbDBName->currentText()) : nullptr;
    if (!form)
        return;
    SetOwnerForm(form);
    main->SelectDBName(cmbDBName->currentText());
    TfrmObject* connection = Connection();
    platform::db::Connection* database = connection ? &connection->dbsMain : nullptr;
    fraData->setConnection(database);
    fraData->setDatabaseVersion(connection ? connection->DBVer : 0);
    for (TklQuery* query : { fraExplan->qryData, fraExplan->qryPlan, qrySQL }) {
        query->close();
        query->setConnection(database);
    }
    fraMemo->DBChanged();
    SQLDesign->SetDatabase(database, UserName());
    const QString name = cmbDBName->currentText();
    setWindowTitle(fsqlmsg::CaptionPrefix + name);
    SetTaskCaption(name);
}

void TfrmSQL::DBChange(QObject*)
{
    const QString current = cmbDBName->currentText();
    FillDBNames();
    const int index = cmbDBName->findText(current);
    if (cmbDBName->count() == 0 || index < 0) {
        if (Running())
            actStopExecute();
        FormFrame()->close();
        return;
    }
    cmbDBName->setCurrentIndex(index);
}

bool TfrmSQL::FormCloseQuery()
{
    if (Running()) {
        // The statement is stopped first; the window (or the program, when it is ending) closes once the
        // run has ended.
        L_bCloseAfterRun = true;
        L_bExitAfterRun = MainWindow() && MainWindow()->ProgramClosing();
        actStopExecute();
        return false;
    }
    if (HasUnsavedText() && AskAboutChanges(fsqlmsg::CloseUnsaved, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    for (const QPointer<TfraData>& frame : std::as_const(fraDatas)) {
        if (frame && !frame->AskUnpostedEdit())
            return false;
    }
    // closing asks about the connection's pending work, as logging off does; at the program's end the connection
    // window asks it once every window has agreed
    TfrmObject* connection = Connection();
    const bool programEnds = MainWindow() && MainWindow()->ProgramClosing();
    if (connection && !programEnds && !connection->AskOpenTransaction())
        return false;
    fraData->dataSet().cancelFetch();
    if (MainWindow())
        MainWindow()->SetStatusText(QString());
    return true;
}

void TfrmSQL::LoadFormSettings()
{
    TklRegistry reg;
    if (reg.openKey(FormSettingsKey(kExecSqlSettingsKey), true))
        ReadFormSize(reg);
    ShowBindGrid(false);
}

void TfrmSQL::SaveFormSettings()
{
    TklRegistry reg;
    if (reg.openKey(FormSettingsKey(kExecSqlSettingsKey), true))
        WriteFormSize(reg);
}

void TfrmSQL::WMCodeAssist(int x, int y)
{
    TfrmObject* connection = Connection();
    if (!connection || Running())
        return;
    try {
        RunCodeAssist(txtSQL, this, *qrySQL, UserName(), connection->DBVer, connection->DBAMODE, x, y);
    } catch (const DatabaseError& e) {
        ShowMessageBox(e.message(), MB_OK | MB_ICONERROR);
    }
}

// Layout

void TfrmSQL::ShowResult(bool Visible)
{
    const int clientHeight = height();
    QTabWidget* selected = btnExplan->isChecked() ? pagExplan : pagData;
    if (Visible) {
        if (L_nResultTabHeight <= 30 || L_nResultTabHeight > clientHeight - 100)
            L_nResultTabHeight = clientHeight / 2;
        (selected == pagData ? pagExplan : pagData)->hide();
        selected->show();
        const int rest = std::max(0, splResult->height() - L_nResultTabHeight);
        splResult->setSizes(
            { rest, selected == pagData ? L_nResultTabHeight : 0, selected == pagExplan ? L_nResultTabHeight : 0 });
    } else {
        for (QTabWidget* pages : { pagData, pagExplan }) {
            if (pages->isVisible() && pages->height() > 30)
                L_nResultTabHeight = pages->height();
            pages->hide();
        }
    }
    UpdateCommands();
}

void TfrmSQL::ShowBindGrid(bool Visible)
{
    if (Visible && fraMemo->PaletteShown())
        fraMemo->actHidePaletteExecute();
    grdParam->setVisible(Visible);
}

void TfrmSQL::actHideResultExecute()
{
    ShowResult(pagData->isHidden() && pagExplan->isHidden());
}

void TfrmSQL::btnExplanClick()
{
    ShowResult(btnExplan->isChecked());
    txtSQL->CloseCodeAssist();
}

// The run

void TfrmSQL::DropRunFrames()
{
    for (const QPointer<TfraData>& frame : std::as_const(fraDatas)) {
        if (frame && frame != fraData) {
            frame->dataSet().close();
            delete frame;
        }
    }
    fraDatas.clear();
    while (pagData->count() > 1)
        delete pagData->widget(pagData->count() - 1);
    tabOutput = nullptr;
    txtOutput = nullptr;
    FSQLCount = 0;
    FTab = 0;
}

TfraData* TfrmSQL::NewResultFrame()
{
    auto* frame = new TfraData(nullptr);
    frame->setObjectName(QStringLiteral("fraData%1").arg(FSQLCount));
    frame->TableName = QStringLiteral("SQL");
    frame->setOwnerKind(TDataOwnerKind::SqlWindow);
    TfrmObject* connection = Connection();
    frame->setConnection(connection ? &connection->dbsMain : nullptr);
    frame->setDatabaseVersion(connection ? connection->DBVer : 0);
    if (fraData->GridType() != frame->GridType())
        frame->btnGridTypeClick();
    return frame;
}

void TfrmSQL::actExecExecute()
{
    if (Running() || !actExec->isEnabled())
        return;
    BusyCursor busy;
    sqlhistory::RecordRun(FLog, txtSQL->Text(), txtSQL->isModified());
    txtSQL->setModified(false);
    KeepText();
    DropRunFrames();

    TRunState run;
    if (GlobalOption.UsePartial && txtSQL->Selected()) {
        run.RunLines = SplitRunLines(txtSQL->SelText());
        int column = 0;
        txtSQL->lineIndexFromPosition(txtSQL->PositionOfOffset(txtSQL->SelStart()), &run.LineOffset, &column);
    } else {
        run.RunLines = txtSQL->Lines();
    }

    FIsSelect = false;
    L_Worker->Reset();
    txtSQL->setReadOnly(true);
    // The connection's keep-alive waits while the run holds the connection.
    const QPointer<QTimer> keepAlive = Connection() ? Connection()->tmrConnect : nullptr;
    const bool keepAliveActive = keepAlive && keepAlive->isActive();
    if (keepAliveActive)
        keepAlive->stop();
    const bool explain = btnExplan->isChecked();
    const QList<TSqlStatement> statements = explain ? QList<TSqlStatement>() : StatementsToRun(run.RunLines);
    // a script says which of its statements runs; a single statement shows how long it has been running
    L_RunClock.start();
    if (statements.size() <= 1)
        tmrRunning->start();
    if (explain) {
        ExplainFirstStatement(run);
    } else {
        while (run.Current < statements.size() && !L_Worker->Stopped()) {
            const qsizetype next = run.Current;
            // a script shows which of its statements runs; each statement's end replaces the text
            if (statements.size() > 1 && MainWindow())
                MainWindow()->SetLoopMessage(int(next) + 1, int(statements.size()));
            if (run.NoMoreResultDialogs && IsPlainStatement(statements[next])) {
                const std::optional<qsizetype> after = ExecPlainStatements(run, statements, next);
                if (!after)
                    break;
                run.Current = *after;
            } else if (ExecOneSQL(run, statements[next])) {
                break;
            } else {
                run.Current = next + 1;
            }
        }
        // the script's progress gives way to its time once it has run to its end
        if (statements.size() > 1 && run.Current >= statements.size() && !L_Worker->Stopped())
            ShowElapsed(run.ElapsedMs);
    }
    tmrRunning->stop();
    txtSQL->setReadOnly(false);
    if (keepAliveActive && keepAlive)
        keepAlive->start();
    ShowOutput(run.Output);

    if (FSQLCount > 0)
        ShowResult(pagData->count() >= 2 || (fraData->dataSet().isActive() && fraData->dataSet().fieldCount() > 0));
    if (L_Worker->Stopped())
        ReportStop(run, statements);
    txtSQL->CloseCodeAssist();
    UpdateCommands();
    const bool closeAfterRun = std::exchange(L_bCloseAfterRun, false);
    if (std::exchange(L_bExitAfterRun, false) && MainWindow())
        QTimer::singleShot(0, MainWindow()->Widget(), &QWidget::close);
    else if (closeAfterRun)
        QTimer::singleShot(0, FormFrame(), &QWidget::close);
}

void TfrmSQL::ReportStop(const TRunState& run, const QList<TSqlStatement>& statements)
{
    QString text = fsqlmsg::Stopped;
    if (run.Current < statements.size()) {
        const int line = run.LineOffset + statements[run.Current].FirstLine;
        txtSQL->setCursorPosition(line, 0);
        text += fsqlmsg::StoppedAt.arg(run.Completed).arg(line + 1);
    }
    const TfrmObject* connection = Connection();
    if (connection && connection->dbsMain.inTransaction())
        text += fsqlmsg::NotCommitted;
    if (MainWindow())
        MainWindow()->SetStatusText(text);
}

void TfrmSQL::actStopExecute()
{
    if (!Running())
        return;
    TfrmObject* connection = Connection();
    L_Worker->Stop(connection ? &connection->dbsMain : nullptr);
}

bool TfrmSQL::ExecOneSQL(TRunState& run, const TSqlStatement& statement)
{
    QStringList lines = statement.Lines;
    DeleteRemarkLines(lines);
    const QString text = lines.join(u'\n');
    if (text.trimmed().isEmpty())
        return false;
    const bool following = statement.EndLine < run.RunLines.size() - 1;

    ShowResult(false);
    TfraData* frame = FIsSelect ? NewResultFrame() : fraData;
    fraDatas.append(frame);
    const CommandKind kind = platform::db::commandKind(text);
    const auto finish = qScopeGuard([&] {
        if (kind == CommandKind::Select)
            FIsSelect = true;
        ++FSQLCount;
        if (frame != fraData && !frame->parentWidget())
            frame->deleteLater();
    });

    platform::db::Query& query = frame->query();
    query.setParamCreation(TakesBindValues(text));
    QElapsedTimer timer;
    try {
        if (kind == CommandKind::Select) {
            if (FTab > 0)
                AddFramePage(*pagData, fsqlmsg::ResultTab + QString::number(FTab + 1), frame);
            ++FTab;
            frame->setSQL(WithoutFinalSemicolon(text));
            frame->Prepare();
            if (!SetBindParams(query.params()))
                return true;
            timer.start();
            OpenSelect(*frame);
        } else {
            frame->setSQL(QString());
            frame->dataSet().close();
            query.setSql(ExecutableText(text, kind));
            if (!SetBindParams(query.params()))
                return true;
            const bool block = kind == CommandKind::Execute || kind == CommandKind::StoredProc;
            timer.start();
            L_Worker->Run([&] {
                if (block) {
                    platform::db::Query enable(query.connection());
                    enable.setSql(fsqlsql::OutputEnable);
                    enable.execSql();
                }
                query.execSql();
            });
            if (kind == CommandKind::Other && query.returnedRows())
                OpenSelect(*frame);
            if (block)
                run.Output += [&] {
                    QStringList output;
                    platform::db::Query get(query.connection());
                    get.setSql(fsqlsql::OutputGetLine);
                    for (;;) {
                        get.execSql();
                        if (get.paramByName(QStringLiteral("STATUS")).value().toInt() != 0)
                            return output;
                        output.append(get.paramByName(QStringLiteral("LINE")).value().toString());
                    }
                }();
            WriteBackParams(query.params());
        }
        run.ElapsedMs += timer.elapsed();
        ShowElapsed(run.ElapsedMs);
    } catch (const EAbort&) {
        return true;
    } catch (const DatabaseError& e) {
        run.ElapsedMs += timer.isValid() ? timer.elapsed() : 0;
        return StopsAtError(run, statement, e.message());
    }
    ++run.Completed;
    frame->FollowWritability();
    if (kind != CommandKind::Select && !run.NoMoreResultDialogs) {
        TCheckBoxList boxes;
        if (following)
            boxes.append({ fsqlmsg::NoMoreDialogs, &run.NoMoreResultDialogs });
        ShowMessageDialog(fsqlmsg::Executed.arg(query.rowsAffected()), MB_OK | MB_ICONINFORMATION, boxes);
    }
    return false;
}

void TfrmSQL::ExplainFirstStatement(TRunState& run)
{
    QStringList lines;
    for (const QString& line : std::as_const(run.RunLines)) {
        if (line.trimmed() == u"/")
            break;
        lines.append(line);
    }
    DeleteRemarkLines(lines);
    // EXPLAIN PLAN takes the statement without the ";" that ends it in the editor.
    fraExplan->SetSQL(WithoutFinalSemicolon(lines.join(u'\n')));
    if (!SetBindParams(fraExplan->qryData->params()))
        return;
    // the time a message box stays open is not the statement's
    QElapsedTimer timer;
    timer.start();
    std::optional<qint64> stopped;
    const auto stopClock = [&] {
        if (!stopped)
            stopped = timer.elapsed();
    };
    fraExplan->BeforeMessage = stopClock;
    const auto elapsed = qScopeGuard([&] {
        fraExplan->BeforeMessage = [] {};
        stopClock();
        ShowElapsed(*stopped);
    });
    try {
        ShowResult(true);
        fraExplan->ShowData();
    } catch (const EAbort&) {
        // The frame ended the command itself.
    } catch (const DatabaseError& e) {
        stopClock();
        if (L_Worker->Stopped())
            return;
        LocateError(run, 0, int(run.RunLines.size()) - 1, e.message());
        ShowMessageBox(e.message(), MB_OK | MB_ICONERROR);
    }
}

std::optional<qsizetype> TfrmSQL::ExecPlainStatements(
    TRunState& run, const QList<TSqlStatement>& statements, qsizetype from)
{
    ShowResult(false);
    ShowBindGrid(false);
    TfraData* frame = FIsSelect ? NewResultFrame() : fraData;
    fraDatas.append(frame);
    frame->setSQL(QString());
    frame->dataSet().close();
    TPlainRunProgress progress;
    progress.Next = from;
    QElapsedTimer timer;
    timer.start();
    bool failed = false;
    const auto finish = qScopeGuard([&] {
        run.Current = progress.Next;
        run.Completed += progress.Run - (failed ? 1 : 0);
        FSQLCount += progress.Run;
        if (frame != fraData && !frame->parentWidget())
            frame->deleteLater();
    });
    // a script of several statements shows which one runs
    QTimer shown;
    shown.setInterval(kProgressInterval);
    connect(&shown, &QTimer::timeout, this, [&progress, &statements] {
        if (MainWindow())
            MainWindow()->SetLoopMessage(int(progress.Next) + 1, int(statements.size()));
    });
    if (statements.size() - from > 1)
        shown.start();
    try {
        L_Worker->Run(
            [&] { RunPlainStatements(frame->query(), statements, progress, [this] { return L_Worker->Stopped(); }); });
    } catch (const EAbort&) {
        return std::nullopt;
    } catch (const DatabaseError& e) {
        failed = true;
        run.ElapsedMs += timer.elapsed();
        if (StopsAtError(run, statements[progress.Next], e.message()))
            return std::nullopt;
        return progress.Next + 1;
    }
    run.ElapsedMs += timer.elapsed();
    ShowElapsed(run.ElapsedMs);
    frame->FollowWritability();
    return progress.Next;
}

bool TfrmSQL::StopsAtError(TRunState& run, const TSqlStatement& statement, const QString& message)
{
    ShowElapsed(run.ElapsedMs);
    if (L_Worker->Stopped())
        return true;
    ReportError(run, statement, message, statement.EndLine < run.RunLines.size() - 1);
    return !run.ContinueAfterError;
}

void TfrmSQL::OpenSelect(TfraData& frame)
{
    platform::db::DataSet& data = frame.dataSet();
    platform::db::Query& query = data.query();
    data.close();
    platform::db::setColumnSizeInChars(true);
    const auto reset = qScopeGuard([] { platform::db::setColumnSizeInChars(false); });
    query.setLobFetching(true);
    const auto open = [&] { L_Worker->Run([&] { data.openCursor(); }); };
    try {
        try {
            open();
        } catch (const DatabaseError&) {
            if (L_Worker->Stopped() || !frame.DropAddedRowId())
                throw;
            open();
        }
    } catch (const DatabaseError& e) {
        if (!e.message().contains(QStringLiteral("ORA-22290")))
            throw;
        query.setLobFetching(false);
        open();
    }
    data.takeOpened();
    for (int i = 0; i < data.fieldCount(); ++i) {
        data.field(i).required = false;
        if (IsReadOnlyType(data.field(i).column.type))
            data.field(i).readOnly = true;
    }
}

void TfrmSQL::ShowElapsed(qint64 ms)
{
    if (MainWindow())
        MainWindow()->SetStatusText(fsqlmsg::Elapsed + ElapsedText(ms));
}

void TfrmSQL::ShowRunningTime()
{
    if (Running() && MainWindow())
        MainWindow()->SetStatusText(fsqlmsg::Elapsed + ElapsedText(L_RunClock.elapsed()) + fsqlmsg::StopKeyHint);
}

void TfrmSQL::ShowOutput(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    txtOutput = new QPlainTextEdit(nullptr);
    txtOutput->setObjectName(QStringLiteral("txtOutput"));
    txtOutput->setReadOnly(true);
    txtOutput->setPlainText(lines.join(u'\n'));
    tabOutput = AddFramePage(*pagData, fsqlmsg::OutputTab, txtOutput);
    tabOutput->setObjectName(QStringLiteral("tabOutput"));
    if (!fraData->dataSet().isActive())
        pagData->setCurrentWidget(tabOutput);
}

void TfrmSQL::LocateError(const TRunState& run, int firstLine, int lastLine, const QString& message)
{
    txtSQL->setFocus();
    EditorLocator editor(*txtSQL, run.LineOffset);
    QueryTableLookup tables(*qrySQL);
    LocateErrorName(editor, tables, UserName(), firstLine, lastLine, message);
}

void TfrmSQL::ReportError(TRunState& run, const TSqlStatement& statement, const QString& message, bool following)
{
    // The statement's own lines: the "/" line that ends it is no part of it.
    LocateError(
        run, statement.FirstLine, statement.FirstLine + std::max<int>(int(statement.Lines.size()) - 1, 0), message);
    TCheckBoxList boxes;
    if (following)
        boxes.append({ fsqlmsg::ContinueRun, &run.ContinueAfterError });
    // A run cuts the text only at "/" lines; a unit kept with compilation errors lists them.
    QString hint = SeparationHint(statement.Lines.join(u'\n'), message);
    if (message.contains(QLatin1String("ORA-24344")))
        hint = ListCompileErrors(run, statement);
    ShowMessageDialog(
        hint.isEmpty() ? message : message + QStringLiteral("\r\n\r\n") + hint, MB_OK | MB_ICONWARNING, boxes);
}

QString TfrmSQL::ListCompileErrors(const TRunState& run, const TSqlStatement& statement)
{
    TfrmObject* connection = Connection();
    if (!connection)
        return QString();
    QStringList listed;
    std::optional<std::pair<int, int>> first; // row and column of the first error
    const int statementRow = run.LineOffset + statement.FirstLine;
    for (const TCreatedUnit& unit : CreatedUnits(statement.Lines, LogonSchemaName(UserName()))) {
        platform::db::Query errors(&connection->dbsMain);
        errors.setSql(fsqlsql::UnitErrors);
        errors.paramByName(QStringLiteral("OWNER")).setAsString(unit.Schema);
        errors.paramByName(QStringLiteral("NAME")).setAsString(unit.Name);
        errors.paramByName(QStringLiteral("TYPE")).setAsString(unit.Type);
        try {
            for (errors.open(); !errors.eof(); errors.next()) {
                const QString text = errors.field(2).asString();
                if (!IsListedError(text))
                    continue;
                // the unit's lines counted from the editor's first line, as the source editor counts them
                const int row = statementRow + unit.FirstRow + int(errors.field(0).asInteger()) - 1;
                const int column = std::max(int(errors.field(1).asInteger()) - 1, 0);
                listed.append(ErrorItemText(row + 1, column + 1, text));
                if (!first)
                    first = std::pair(row, column);
            }
        } catch (const DatabaseError&) {
            // the error list is a help only: the statement's own error is reported in any case
        }
    }
    if (first) {
        txtSQL->setFocus();
        txtSQL->setCursorPosition(first->first, first->second);
    }
    return listed.join(QStringLiteral("\r\n"));
}

bool TfrmSQL::SetBindParams(platform::db::ParamList& Params)
{
    if (Params.isEmpty()) {
        ShowBindGrid(false);
        return true;
    }
    bool stop = false;
    if (grdParam->isHidden()) {
        stop = true;
        const int width = pnlSQL->width() / 3;
        pnlSQL->setSizes({ pnlSQL->width() - width, width });
        for (int col = 0; col < 3; ++col)
            grdParam->setColumnWidth(col, width / 3 - 2);
    }
    if (grdParam->RowCount() != Params.count() + 1) {
        stop = true;
        grdParam->setRowCount(Params.count() + 1);
    }
    for (int i = 0; i < Params.count(); ++i) {
        if (grdParam->Cells(0, i + 1) != Params[i].name()) {
            stop = true;
            grdParam->setCells(1, i + 1, QString());
        }
        grdParam->setCells(0, i + 1, Params[i].name());
    }
    grdParam->setHeader({ fsqlmsg::BindName, fsqlmsg::BindValue, fsqlmsg::BindType });
    if (stop) {
        grdParam->setCurrentCell(1, 1);
        ShowBindGrid(true);
        grdParam->setFocus();
        if (MainWindow())
            MainWindow()->SetStatusText(fsqlmsg::BindValuesNeeded);
        return false;
    }
    for (int i = 0; i < Params.count(); ++i) {
        const QString value = grdParam->Cells(1, i + 1);
        const QString type = grdParam->Cells(2, i + 1).toUpper();
        platform::db::Param& param = Params[i];
        if (type == u"CHAR" || type == u"VARCHAR2")
            param.setAsString(value);
        else if (type == u"NCHAR" || type == u"NVARCHAR2" || OciVersion >= 900000000)
            param.setAsWideString(value);
        else
            param.setAsString(value);
    }
    return true;
}

void TfrmSQL::WriteBackParams(const platform::db::ParamList& Params)
{
    for (int i = 0; i < Params.count() && i + 1 < grdParam->RowCount(); ++i)
        grdParam->setCells(1, i + 1, Params[i].value().toString());
}

// History and files

void TfrmSQL::LoadEntry(const QString& fileName)
{
    BusyCursor busy;
    txtSQL->BeginUpdate();
    txtSQL->SetText(sqlhistory::ReadEntry(GlobalOption.TempDir, fileName).value_or(QString()));
    txtSQL->EndUpdate();
    txtSQL->setModified(false);
    KeepText();
    txtSQL->ClearUndo();
    txtSQL->SetRowCol(0, 0);
    ReadBackDesign();
}

void TfrmSQL::actPrevExecute()
{
    if (const std::optional<QString> file = sqlhistory::StepOlder(FLog))
        LoadEntry(*file);
    txtSQL->CloseCodeAssist();
}

void TfrmSQL::actNextExecute()
{
    if (const std::optional<QString> file = sqlhistory::StepNewer(FLog)) {
        if (!file->isEmpty()) {
            LoadEntry(*file);
        } else {
            txtSQL->SetText(QString());
            txtSQL->setModified(false);
            KeepText();
            txtSQL->ClearUndo();
            ReadBackDesign();
        }
    }
    txtSQL->CloseCodeAssist();
}

void TfrmSQL::actLogExecute()
{
    if (const std::optional<QString> file = sqlhistory::ChosenEntry(FLog, TfrmSQLLog::ShowWindow(this)))
        LoadEntry(*file);
}

QString TfrmSQL::LoadFiles(QStringList fileNames)
{
    fileNames.sort();
    QString text;
    for (const QString& name : std::as_const(fileNames)) {
        const std::optional<QString> content = ReadScriptFile(name);
        if (!content)
            return fsqlmsg::Unreadable.arg(name);
        if (content->contains(QChar(0)))
            return fsqlmsg::Binary.arg(name);
        text += *content;
    }
    txtSQL->BeginUpdate();
    txtSQL->SetText(text);
    txtSQL->EndUpdate();
    txtSQL->setModified(false);
    KeepText();
    txtSQL->ClearUndo();
    txtSQL->SetRowCol(0, 0);
    ReadBackDesign();
    return {};
}

void TfrmSQL::KeepText()
{
    L_sKeptText = txtSQL->Text();
}

bool TfrmSQL::HasUnsavedText() const
{
    const QString text = txtSQL->Text();
    return !text.trimmed().isEmpty() && text != L_sKeptText;
}

bool TfrmSQL::MayReplaceText()
{
    if (!HasUnsavedText())
        return true;
    return ShowMessageBox(fsqlmsg::ReplaceModified, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TfrmSQL::ShowLoadFailure(const QString& message)
{
    if (!message.isEmpty())
        ShowMessageBox(message, MB_OK | MB_ICONERROR);
}

void TfrmSQL::actOpenExecute()
{
    TFileDialogOptions options;
    options.title = fsqlmsg::OpenTitle;
    options.filter = fsqlmsg::FileFilter;
    const TFileChoice choice = OpenFileDialog(options, true);
    if (!choice.accepted() || !MayReplaceText())
        return;
    ShowLoadFailure(LoadFiles(choice.files));
}

void TfrmSQL::actSaveExecute()
{
    TFileDialogOptions options;
    options.title = fsqlmsg::SaveTitle;
    options.fileName = QStringLiteral("Script.sql");
    options.filter = fsqlmsg::FileFilter;
    options.overwritePrompt = true;
    const TFileChoice choice = SaveFileDialog(options);
    if (!choice.accepted())
        return;
    QString fileName = choice.file();
    if (!IsKnownFileExtension(fileName))
        fileName += choice.filterIndex == 2 ? QStringLiteral(".txt") : QStringLiteral(".sql");
    if (!WriteScriptFile(fileName, txtSQL->Text(), false)) {
        ShowMessageBox(fsqlmsg::Unwritable.arg(fileName), MB_OK | MB_ICONERROR);
        return;
    }
    KeepText();
    ShowMessageBox(fsqlmsg::Saved, MB_OK | MB_ICONINFORMATION);
}

void TfrmSQL::actSQLPlusExecute()
{
    TfrmObject* connection = Connection();
    if (!connection)
        return;
    TSQLPlusHandOver handOver;
    handOver.program = SQLPlusProgramFor(connection->dbsMain.params().database(), GlobalOption.SQLPlus);
    handOver.headLines = GlobalOption.SQLPlusOP;
    if (actExec->isEnabled() || Running()) {
        const bool partial = GlobalOption.UsePartial && txtSQL->Selected();
        handOver.scriptText = partial ? txtSQL->SelText() : txtSQL->Text();
    }
    handOver.folder = GlobalOption.TempDir;
    switch (StartSQLPlus(handOver, connection->dbsMain.params())) {
    case TSQLPlusStart::Started:
        return;
    case TSQLPlusStart::NoTerminal:
        ShowMessageBox(fsqlmsg::NoTerminal, MB_OK | MB_ICONWARNING);
        return;
    case TSQLPlusStart::ScriptUnwritable:
        ShowMessageBox(
            fsqlmsg::SQLPlusScriptUnwritable.arg(QDir::toNativeSeparators(handOver.folder)), MB_OK | MB_ICONERROR);
        return;
    case TSQLPlusStart::NotStarted:
        ShowMessageBox(fsqlmsg::SQLPlusNotStarted.arg(handOver.program), MB_OK | MB_ICONERROR);
        return;
    }
}

void TfrmSQL::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmSQL::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    if (!files.isEmpty() && MayReplaceText())
        ShowLoadFailure(LoadFiles(files));
}

// The SQL builder

void TfrmSQL::ShowBuilder(bool Visible)
{
    pnlBuild->setVisible(Visible);
    if (!Visible)
        return;
    // The page takes two thirds of the room above the results, the design half of the page.
    const int height = splBuild->height();
    const int page = height * 2 / 3;
    splBuild->setSizes({ page, height - page });
    pnlBuild->setSizes({ page / 2, page - page / 2 });
    RunCommand([this] { SQLDesign->SQLToDesign(); });
}

void TfrmSQL::ReadBackDesign()
{
    if (pnlBuild->isVisible())
        RunCommand([this] { SQLDesign->SQLToDesign(); });
}

void TfrmSQL::actInsTableExecute()
{
    TfrmObject* connection = Connection();
    if (!connection)
        return;
    QStringList tables;
    TfrmTableList::ShowWindow(connection, tables);
    if (tables.isEmpty())
        return;
    if (!SQLDesign->Design().IsSelectKind())
        tables = tables.mid(0, 1);
    RunCommand([&] {
        const auto regenerate = qScopeGuard([this] { SQLDesign->DesignToSQL(); });
        for (const QString& table : std::as_const(tables))
            SQLDesign->AddTable(table);
    });
}

void TfrmSQL::actDelTableExecute()
{
    if (SQLDesign->Selected())
        SQLDesign->RemoveTable(SQLDesign->Selected());
}

QStringList TfrmSQL::DroppedTables(const QObject* source) const
{
    const auto isTableOrView = [](int kind) { return kind == 45 || kind == 47; };
    QStringList tables;
    if (TMainWindowAccess* main = MainWindow()) {
        for (const TklWorkSpace& entry : main->DraggedWorkSpaceEntries(source)) {
            if (isTableOrView(entry.ObjectType))
                tables.append(entry.Schema + u'.' + entry.ObjectName);
        }
    }
    TfrmObject* connection = Connection();
    if (!connection || !connection->ObjectPane() || source != connection->ObjectPane()->lstObject)
        return tables;
    for (const TObjectPane::TSelectedObject& object : connection->ObjectPane()->SelectedObjects()) {
        if (isTableOrView(object.Kind))
            tables.append(object.Owner + u'.' + object.Name);
    }
    return tables;
}

void TfrmSQL::popSQLTypeClick(TklSQLType kind)
{
    const TklSQLType current = SQLDesign->SQLType();
    if (kind == sqltCreateView) {
        QString name = SQLDesign->ViewName();
        if (!InputDialog(ApplicationTitle, fsqlmsg::ViewName, name, false))
            return;
        SQLDesign->SetViewName(name);
    }
    // Between SELECT and CREATE VIEW the design stays.
    const bool keep
        = (kind == sqltSelect && current == sqltCreateView) || (kind == sqltCreateView && current == sqltSelect);
    SQLDesign->SetSQLDesign(keep);
    SQLDesign->SetSQLType(kind);
    SQLDesign->SetSQLDesign(false);
    if (kind == sqltSelect || kind == sqltCreateView)
        SQLDesign->DesignToSQL();
}

void TfrmSQL::SQLDesignConnectDblClick(int joinIndex)
{
    if (!TfrmSQLBldConnect::ShowWindow(*SQLDesign, joinIndex))
        return;
    SQLDesign->Background()->update();
    SQLDesign->DesignToSQL();
}

void TfrmSQL::btnInsColumnClick()
{
    grdColumn->setFocus();
    grdColumn->InsertRow(std::max(1, grdColumn->Row()));
}

void TfrmSQL::btnDelColumnClick()
{
    const int row = grdColumn->Row();
    if (row < 1)
        return;
    if (row < grdColumn->RowCount() - 1)
        grdColumn->DeleteRow(row);
    if (grdColumn->Row() == grdColumn->RowCount() - 1) {
        for (int col = 0; col < grdColumn->ColCount(); ++col)
            grdColumn->setCells(col, grdColumn->Row(), QString());
    }
    grdColumn->viewport()->update();
    SQLDesign->DesignToSQL();
}

void TfrmSQL::SwapColumnRows(int row, int other)
{
    for (int col = 0; col < grdColumn->ColCount(); ++col) {
        const QString text = grdColumn->Cells(col, row);
        grdColumn->setCells(col, row, grdColumn->Cells(col, other));
        grdColumn->setCells(col, other, text);
    }
    grdColumn->setCurrentCell(std::max(0, grdColumn->Col()), other);
    SQLDesign->DesignToSQL();
}

void TfrmSQL::btnUpColumnClick()
{
    if (grdColumn->Row() > 1)
        SwapColumnRows(grdColumn->Row(), grdColumn->Row() - 1);
}

void TfrmSQL::btnDownColumnClick()
{
    if (grdColumn->Row() >= 1 && grdColumn->Row() < grdColumn->RowCount() - 2)
        SwapColumnRows(grdColumn->Row(), grdColumn->Row() + 1);
}
