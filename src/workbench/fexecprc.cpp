/*
 * Lets the user run a stored procedure, function, trigger or packaged sub-program with argument
 * values typed into a tree. FormCreate reads the arguments from the data dictionary through
 * LoadArguments, which makes one node per argument, field, attribute or array element. PrepareRun
 * flattens that tree, builds the call and binds the values on qryExec, and ShowRunResults reads
 * the results and the DBMS_OUTPUT lines back. Flattened positions double as parameter names, so
 * the tree must stay unchanged between a run and its results. The value being typed lives in
 * txtParam until StorePreviousValue writes it to FPreNode, which has to happen before the tree is
 * flattened.
 */
#include "workbench/fexecprc.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/timestampvalue.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/kldict.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kldatetimeformats.h"
#include "shell/settings/klregistry.h"
#include "shell/sqlquoting.h"
#include "shell/widgethelpers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

namespace fexecprcmsg {
const QString CaptionHead = QStringLiteral("ストアドプログラム実行 - ");
const QString Exec = QStringLiteral("実行(&E)");
const QString ExecHint = QStringLiteral("ストアドプログラムを実行します。");
const QString Debug = QStringLiteral("&DEBUG");
const QString Exit = QStringLiteral("終了(&X)");
const QString ExitHint = QStringLiteral("画面を閉じます。");
const QString SchemaLabel = QStringLiteral("スキーマ");
const QString NameLabel = QStringLiteral("名前");
const QString SubProgram = QStringLiteral(" サブプログラム");
const QString NameColumn = QStringLiteral("名前");
const QString TypeColumn = QStringLiteral("タイプ");
const QString ValueColumn = QStringLiteral("値");
// Fills the output pane until the first run replaces it.
const QStringList OutputIntro { QStringLiteral("【 デバッグ情報 】"), QString(),
    QStringLiteral("DBMS_OUTPUT.PUT_LINE 関数を利用したデバッグ情報を表示します。") };
const QString Running = QStringLiteral("ストアドプログラム実行中...");
const QString ResultsHead = QStringLiteral("【 実行後パラメータ値 】");
const QString OutputHead = QStringLiteral("【 DBMS_OUTPUT 値 】");
const QString DebugErrorsHead = QStringLiteral("【 デバッグ実行エラー 】");
const QString NoRows = QStringLiteral("(レコードが見つかりませんでした)");
const QString Executed = QStringLiteral("プログラムを実行しました。");
} // namespace fexecprcmsg

// What the window sends besides the call.
namespace fexecprcsql {
// Disabling throws away what is still in the buffer, so this may be sent after the lines have been
// fetched, not before.
const QString OutputDisable = QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; END;");
// STATUS comes back as 0 while a line was delivered and as 1 when the buffer is empty; OutputLines
// loops on that.
const QString OutputGetLine = QStringLiteral("BEGIN\n  DBMS_OUTPUT.GET_LINE(:LINE, :STATUS);\nEND;");
const QString ProbeVersion = QStringLiteral("BEGIN\n  DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR);\nEND;");
// UPPER_BOUND is the declared maximum size of the VARRAY, not the number of elements in a value.
const QString Varray = QStringLiteral("SELECT UPPER_BOUND, ELEM_TYPE_NAME FROM ALL_COLL_TYPES WHERE OWNER = :OWNER AND "
                                      "TYPE_NAME = :NAME");
} // namespace fexecprcsql

// A window opened with one of these three types runs the program itself; with another type
// FormCreate takes the name for a package and offers its sub-programs.
constexpr int kProcedure = 51;
constexpr int kFunction = 52;
constexpr int kTrigger = 57;
constexpr int kRunPicture = 28;
constexpr int kExitPicture = 42;
constexpr int kDebugPicture = 43;
// Both version limits are compared with DBVer, where 120100 stands for 12.1 and 80000 for 8.0.
constexpr int kDebugVersion = 80000;
constexpr int kLiteralVersion = 120100;
const QString kExecProcSettingsKey = QStringLiteral("EXECPROC");

// Columns of the argument query.
enum ArgumentColumn {
    // The order must match the select list in LoadArguments, because the rows are read by index.
    // The last entry also bounds the loop that copies a row, so a new column goes in before it or
    // takes over that role.
    colPosition,
    colSequence,
    colName,
    colDataType,
    colDefault,
    colInOut,
    colLevel,
    colLength,
    colPrecision,
    colScale,
    colTypeOwner,
    colTypeName,
    colTypeSubname,
    colCharUsed
};

// The node's sub items: the type, the value and the declared type.
constexpr int kTypeItem = 0;
// What the user typed, or at first the default from the dictionary. This is the sub item that
// txtParam edits.
constexpr int kValueItem = 1;
// The tree has three columns, for name, type and value, so this sub item has no header. It tells
// IsEditable that a node is an object and goes along in the flattened tree.
constexpr int kDeclaredItem = 2;

// Text other than OUT and IN/OUT counts as an input, an empty one included.
int directionOf(const QString& inOut)
{
    if (inOut == u"OUT")
        return rdOut;
    if (inOut == u"IN/OUT")
        return rdInOut;
    return rdIn;
}

void setPicture(TklTreeNode* node, int picture)
{
    // The direction serves as the picture number. It is stored a second time as user data because
    // an icon cannot be turned back into its number, and ArgumentTree needs the direction.
    node->setIcon(0, MainWindowPicture(picture));
    node->setData(0, Qt::UserRole, picture);
}

int pictureOf(const QTreeWidgetItem* node)
{
    return node->data(0, Qt::UserRole).toInt();
}

QString subItem(const QTreeWidgetItem* item, int index)
{
    // The cast is needed because From takes a non-const item; nothing is changed through it. A
    // missing sub item gives an empty string, as does an item that is no TklTreeNode.
    const TklTreeNode* node = TklTreeNode::From(const_cast<QTreeWidgetItem*>(item));
    return node ? node->SubItems().value(index) : QString();
}

// The values of a dictionary query: literals in the text from 12.1 on, else parameters bound in the order they
// appear.
class TDictionaryValues
{
public:
    explicit TDictionaryValues(bool literal)
        : m_literal(literal)
    {
    }
    // Returns the piece of SQL that stands for the value. For OWNER and SCOTT that is the quoted
    // literal 'SCOTT' in literal mode, and values() stays empty; otherwise it is :OWNER, and SCOTT
    // is added to values(). The list carries no names, so the calls have to follow the order of
    // the placeholders in the text.
    QString operator()(const QString& param, const QString& text)
    {
        if (m_literal)
            return QuoteLiteral(text);
        m_values.append(text);
        return u':' + param;
    }
    const QStringList& values() const { return m_values; }

private:
    bool m_literal;
    QStringList m_values;
};

// The rows of a result as lines: the field names, then one line per row, separated by tabs.
QStringList rowLines(platform::db::Query& query)
{
    // A closed query and one without rows both give the single "no records" line, without field
    // names. Otherwise reading starts at the current row and leaves the query at its end; closing
    // it is up to the caller.
    if (!query.isOpen() || query.eof())
        return { fexecprcmsg::NoRows };
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i)
        names.append(query.field(i).name());
    QStringList lines { names.join(u'\t') };
    for (; !query.eof(); query.next()) {
        QStringList values;
        for (int i = 0; i < query.fieldCount(); ++i)
            values.append(query.field(i).asString());
        lines.append(values.join(u'\t'));
    }
    return lines;
}

// The selected node is drawn in white on the highlight colour, also while the value editor has the focus; the
// value editor lying over the node's value takes the same colours, so that the whole row shows as selected.
void ShowSelectionAlways(QTreeWidget& tree, QLineEdit& valueEditor)
{
    QPalette palette = tree.palette();
    // Taken from the active group before the loop, so that the inactive group gets the active
    // colour instead of its own paler one.
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    tree.setPalette(palette);
    QPalette edit = valueEditor.palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        edit.setColor(group, QPalette::Base, highlight);
        edit.setColor(group, QPalette::Text, Qt::white);
        // Marked text needs a shade of its own, since the editor's background already has the
        // highlight colour.
        edit.setColor(group, QPalette::Highlight, highlight.darker(160));
        edit.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    valueEditor.setPalette(edit);
}

} // namespace

// Builds the widgets without touching the database; what depends on the connection waits for
// FormCreate.
TfrmExecProc::TfrmExecProc(QWidget* AOwner, int ObjectType, const QString& Value, const QString& Schema)
    : TklForm(AOwner)
    , FObjType(ObjectType)
    , FSchema(Schema)
    , FName(Value)
{
    setObjectName(QStringLiteral("frmExecProc"));
    setupUi();
}

TfrmExecProc::~TfrmExecProc() = default;

// Ends in, for example, "SCOTT.PAY @ ORCL". The caption also identifies the window: Create
// searches for it and FormCreate sets it as the title, so both must get it from here.
QString TfrmExecProc::Caption(const QString& Schema, const QString& Name, const QString& Database)
{
    return fexecprcmsg::CaptionHead + Schema + u'.' + Name + QStringLiteral(" @ ") + Database;
}

TfrmExecProc* TfrmExecProc::Create(TfrmObject& AOwner, int ObjectType, const QString& Value, const QString& Schema)
{
    // One window per program and database: if one with this caption is open it comes to the front,
    // and Abort ends the call before a second one is made.
    if (BringChildToFront<TfrmExecProc>(Caption(Schema, Value, AOwner.dbsMain.params().database())))
        Abort();
    return TklForm::Create<TfrmExecProc>(&AOwner, ObjectType, Value, Schema);
}

void TfrmExecProc::setupUi()
{
    const auto [layout, bar, barLayout, commandBar] = AddCommandBar(*this);
    tolCmd = commandBar;
    const auto add = [this](const QString& caption, const QString& hint, int picture) {
        QAction* action = tolCmd->addAction(MainWindowPicture(picture), caption);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        return action;
    };
    btnExec = add(fexecprcmsg::Exec, fexecprcmsg::ExecHint, kRunPicture);
    btnDebug = add(fexecprcmsg::Debug, QString(), kDebugPicture);
    btnExit = add(fexecprcmsg::Exit, fexecprcmsg::ExitHint, kExitPicture);
    tolCmd->addSeparator();
    connect(btnExec, &QAction::triggered, this, [this] { RunCommand([this] { btnExecClick(); }); });
    connect(btnDebug, &QAction::triggered, this, [this] { RunCommand([this] { btnDebugClick(); }); });
    connect(btnExit, &QAction::triggered, this, [this] { FormFrame()->close(); });
    barLayout->addWidget(tolCmd);

    pnlName = new QWidget(bar);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    // Schema and name are for display. The code works with FSchema and FName and does not read
    // these fields back.
    pnlName->setEnabled(false);
    auto* nameLayout = new QHBoxLayout(pnlName);
    nameLayout->setContentsMargins(4, 0, 4, 0);
    nameLayout->addWidget(new QLabel(fexecprcmsg::SchemaLabel, pnlName));
    cmbSchema = new TklComboBox(pnlName);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setEditable(true);
    cmbSchema->SetCharCase(ecUpperCase);
    nameLayout->addWidget(cmbSchema);
    nameLayout->addWidget(new QLabel(fexecprcmsg::NameLabel, pnlName));
    txtName = new TklStrEdit(pnlName);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->SetCharCase(ecUpperCase);
    nameLayout->addWidget(txtName);
    barLayout->addWidget(pnlName);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    pnlObj = new QWidget(this);
    pnlObj->setObjectName(QStringLiteral("pnlObj"));
    auto* objLayout = new QHBoxLayout(pnlObj);
    objLayout->setContentsMargins(4, 2, 4, 2);
    objLayout->addWidget(new QLabel(fexecprcmsg::SubProgram, pnlObj));
    cmbObj = new TklComboBox(pnlObj);
    cmbObj->setObjectName(QStringLiteral("cmbObj"));
    cmbObj->SetCharCase(ecUpperCase);
    cmbObj->setMaxVisibleItems(20);
    cmbObj->setMinimumWidth(240);
    objLayout->addWidget(cmbObj);
    objLayout->addStretch(1);
    layout->addWidget(pnlObj);
    // Reacts to the index, not the text, so that moving between two overloads of the same name
    // reloads the arguments too. An emptied list has no current text and loads nothing.
    connect(cmbObj, &QComboBox::currentIndexChanged, this, [this] {
        if (!cmbObj->currentText().isEmpty())
            RunCommand([this] { LoadArguments(); });
    });

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    lstParam = new TklTreeView(spl1);
    lstParam->setObjectName(QStringLiteral("lstParam"));
    lstParam->setColumnCount(3);
    lstParam->setHeaderLabels({ fexecprcmsg::NameColumn, fexecprcmsg::TypeColumn, fexecprcmsg::ValueColumn });
    lstParam->SetHeaderControl(lstParam->header());
    lstParam->header()->resizeSection(0, 200);
    lstParam->header()->resizeSection(1, 110);
    lstParam->header()->resizeSection(2, 416);
    lstParam->header()->setStretchLastSection(true);
    // Values are typed into txtParam, which lies over the value column, so the tree's own editor
    // stays off.
    lstParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstParam->installEventFilter(this);
    connect(lstParam, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { SelectNode(item); });
    // The editor is a separate widget and does not follow the tree by itself; it has to be placed
    // again when a column changes its width or the tree scrolls.
    connect(lstParam->header(), &QHeaderView::sectionResized, this, [this] { PlaceEditor(); });
    lstParam->SetOnScroll([this](TklTreeView*) { PlaceEditor(); });

    // As a child of the viewport the editor shares the coordinates of visualItemRect and is
    // clipped at the edge of the visible area.
    txtParam = new TklStrEdit(lstParam->viewport());
    txtParam->setObjectName(QStringLiteral("txtParam"));
    txtParam->setFrame(false);
    txtParam->SetWantTabs(true);
    txtParam->SetWantReturns(false);
    txtParam->hide();
    // eventFilter takes Tab, Shift+Tab, Up and Down from the editor and moves between the
    // arguments with them.
    txtParam->installEventFilter(this);
    ShowSelectionAlways(*lstParam, *txtParam);

    txtOutput = new QPlainTextEdit(spl1);
    txtOutput->setObjectName(QStringLiteral("txtOutput"));
    txtOutput->setReadOnly(true);
    txtOutput->setPlainText(fexecprcmsg::OutputIntro.join(u'\n'));
    spl1->addWidget(lstParam);
    spl1->addWidget(txtOutput);
    // Height gained by enlarging the window goes to the tree.
    spl1->setStretchFactor(0, 1);
    layout->addWidget(spl1, 1);

    // Lives as long as the window, because ResultLines reads the out values from its parameters
    // after the run. A debug run uses the same query through RunQuery.
    qryExec = new TklQuery(this);
    qryExec->setObjectName(QStringLiteral("qryExec"));
    resize(760, 520);
}

TfrmObject& TfrmExecProc::Connection() const
{
    // The runner cannot work without a connection window as its owner, so another owner raises an
    // error instead of handing a null pointer to the callers.
    auto* window = qobject_cast<TfrmObject*>(OwnerForm());
    if (!window)
        throw std::logic_error("stored-program runner without its connection window");
    return *window;
}

void TfrmExecProc::FormCreate()
{
    setWindowTitle(Caption(FSchema, FName, Connection().dbsMain.params().database()));
    CreateTaskButton();
    SetFormImage(this, kRunPicture);
    SetTaskCaption(FName);
    for (QAction* action : tolCmd->actions()) {
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(78);
    }
    qryExec->setConnection(&Connection().dbsMain);
    cmbSchema->setCurrentText(FSchema);
    txtName->setText(FName);
    // A dictionary error leaves the tree as far as it was built.
    RunCommand([this] {
        if (FObjType == kProcedure || FObjType == kFunction || FObjType == kTrigger) {
            // The hidden panel is also the mark of a program without a package: LoadArguments,
            // AddObjectAttributes and Program test it to decide whether cmbObj counts.
            pnlObj->hide();
            cmbObj->clear();
        } else {
            // Filling the empty list makes its first entry current, which would start
            // LoadArguments through the signal. With the signal blocked the arguments are loaded
            // once, by the call after this branch.
            const QSignalBlocker blocker(cmbObj);
            LoadSubPrograms(FSchema, FName);
            if (cmbObj->count() > 0)
                cmbObj->setCurrentIndex(0);
        }
        LoadArguments();
    });
    // Has to come before the next line, which takes DebugVersion() into account.
    ReadProbeVersion();
    // The command line switch turns debugging on regardless of versions. Otherwise the DBMS_DEBUG
    // version must be above 2.0, so that 2.2 passes and 2.0 does not, and the server must be at
    // least 8.0.
    btnDebug->setEnabled(CmdLineDebug || (DebugVersion() > 2.0 && Connection().DBVer >= kDebugVersion));
}

void TfrmExecProc::ReadProbeVersion()
{
    FMajor = 0;
    FMinor = 0;
    try {
        platform::db::Query probe(&Connection().dbsMain);
        probe.setSql(fexecprcsql::ProbeVersion);
        // The zeros give both out parameters a numeric type before the call; the call then
        // overwrites them.
        probe.paramByName(QStringLiteral("MAJOR")).setAsFloat(0);
        probe.paramByName(QStringLiteral("MINOR")).setAsFloat(0);
        probe.execSql();
        FMajor = probe.paramByName(QStringLiteral("MAJOR")).value().toInt();
        FMinor = probe.paramByName(QStringLiteral("MINOR")).value().toInt();
    } catch (const platform::db::DatabaseError&) {
        // Without the package the version stays 0 and the debug run is off.
    }
}

void TfrmExecProc::LoadSubPrograms(const QString& Schema, const QString& Name)
{
    TfrmObject& connection = Connection();
    // Before 12.1 the names come from ALL_ARGUMENTS, which has a row per argument, so GROUP BY
    // folds them into one row per name and overload. From 12.1 on they come from ALL_PROCEDURES,
    // where the package itself has a row with an empty PROCEDURE_NAME that must be left out. Both
    // forms return the name first and the overload second, as the loop below expects. A procedure
    // PUT with overloads 1 and 2 gives two entries PUT, with 1 and 2 as their data.
    platform::db::Query& query = connection.DBVer < kLiteralVersion
        ? connection.OpenSQL(
            QStringLiteral("SELECT OBJECT_NAME, OVERLOAD FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = ")
                + QuoteLiteral(Name) + QStringLiteral(" GROUP BY OBJECT_NAME, OVERLOAD ORDER BY OBJECT_NAME"),
            { Schema })
        : connection.OpenSQL(
            QStringLiteral(
                "SELECT DECODE(OBJECT_TYPE, 'PACKAGE', PROCEDURE_NAME, OBJECT_NAME) AS OBJECT_NAME, OVERLOAD "
                "FROM ALL_PROCEDURES WHERE OWNER = ")
            + QuoteLiteral(Schema) + QStringLiteral(" AND OBJECT_NAME = ") + QuoteLiteral(Name)
            + QStringLiteral(" AND OBJECT_TYPE = 'PACKAGE' AND PROCEDURE_NAME IS NOT NULL GROUP BY OBJECT_NAME, "
                             "PROCEDURE_NAME, OBJECT_TYPE, OVERLOAD ORDER BY OBJECT_NAME, PROCEDURE_NAME"));
    cmbObj->clear();
    // Each entry keeps its own overload, so that an overloaded sub-program's entries load their own arguments.
    for (; !query.eof(); query.next())
        cmbObj->addItem(query.field(0).asString(), query.field(1).value());
    query.close();
}

void TfrmExecProc::LoadArguments()
{
    // Editor and FPreNode are let go before the tree is cleared. Clearing deletes the nodes, and a
    // later StorePreviousValue would write through a dangling pointer.
    txtParam->hide();
    FPreNode = nullptr;
    // Keeps SelectNode from running while nodes are deleted and added.
    const QSignalBlocker blocker(lstParam);
    const TSqlWaitCursor cursor;
    lstParam->clear();
    TfrmObject& connection = Connection();
    const bool literal = connection.DBVer >= kLiteralVersion;
    // isHidden rather than !isVisible: it reports the explicit hide() and so gives the right
    // answer while the window itself is not on the screen yet, as during FormCreate.
    const bool subProgram = !pnlObj->isHidden();
    const QVariant overload = subProgram ? cmbObj->currentData() : QVariant();
    // A sub-program that is not overloaded has no overload number; a condition on it would then
    // find no rows.
    const bool byOverload = !overload.isNull() && !overload.toString().isEmpty();
    TDictionaryValues value(literal);
    // Has to deliver the fourteen columns of ArgumentColumn in their order. Servers that lack the
    // type columns or CHAR_USED get blank constants in their place, so the indexes hold for each
    // version; AddArgumentRow trims the blank type names to empty strings.
    QString text = QStringLiteral("SELECT POSITION, SEQUENCE, ARGUMENT_NAME, DATA_TYPE, DEFAULT_VALUE, IN_OUT, "
                                  "DATA_LEVEL, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ")
        + connection.VerStr(
            80000, QStringLiteral("TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, "), QStringLiteral("' ', ' ', ' ', "))
        + connection.VerStr(90000, QStringLiteral("CHAR_USED "), QStringLiteral("' ' "))
        + QStringLiteral("FROM ALL_ARGUMENTS ") + QStringLiteral("WHERE OWNER = ")
        + value(QStringLiteral("OWNER"), FSchema) + u' ';
    // SEQUENCE > 0 leaves out the placeholder row that the dictionary keeps for a sub-program
    // without arguments.
    if (subProgram) {
        text += QStringLiteral("AND PACKAGE_NAME = ") + QuoteLiteral(FName) + QStringLiteral(" AND OBJECT_NAME = ")
            + value(QStringLiteral("SUBNAME"), cmbObj->currentText()) + QStringLiteral(" AND SEQUENCE > 0 ");
        if (byOverload)
            text += QStringLiteral("AND OVERLOAD = ") + value(QStringLiteral("OVERLOAD"), overload.toString()) + u' ';
    } else {
        text += QStringLiteral("AND (PACKAGE_NAME IS NULL OR PACKAGE_NAME = OBJECT_NAME) AND OBJECT_NAME = ")
            + value(QStringLiteral("NAME"), FName) + QStringLiteral(" AND SEQUENCE > 0 ");
    }
    text += QStringLiteral("ORDER BY SEQUENCE");

    // A query of its own, apart from the shared one that OpenSQL returns.
    platform::db::Query semanticsQuery(&connection.dbsMain);
    const QString semantics = GetNlsLengthSemantics(semanticsQuery);
    platform::db::Query& query = connection.OpenSQL(text, value.values());
    // These four variables carry the position in the tree from one row to the next; AddArgumentRow
    // changes them by reference.
    int level = 0;
    TklTreeNode* parent = nullptr;
    TklTreeNode* last = nullptr;
    bool skipLevels = false;
    // The rows are read first: the VARRAY and object queries below use the same shared query.
    QList<QList<QVariant>> rows;
    for (; !query.eof(); query.next()) {
        QList<QVariant> row;
        for (int c = 0; c <= colCharUsed; ++c)
            row.append(query.field(c).value());
        rows.append(row);
    }
    query.close();
    // The rows must stay in SEQUENCE order, since a nested row finds its parent through the rows
    // before it.
    for (const QList<QVariant>& row : rows)
        AddArgumentRow(row, semantics, level, parent, last, skipLevels);
    lstParam->expandAll();
}

void TfrmExecProc::AddArgumentRow(const QList<QVariant>& row, const QString& semantics, int& level,
    TklTreeNode*& parent, TklTreeNode*& last, bool& skipLevels)
{
    const int rowLevel = row[colLevel].toInt();
    // The rows beneath a TABLE argument describe its element and get no nodes. They are dropped
    // until the next row of level 0, and since this returns early, level, parent and last still
    // belong to the TABLE node.
    if (skipLevels && rowLevel > 0)
        return;
    skipLevels = false;
    // DATA_LEVEL gives the depth, and a deeper row belongs to the node before it. Take levels 0,
    // 1, 1, 0 for P_REC, F1, F2, P2: F1 goes under P_REC, and F2 keeps that parent because its
    // level is equal. P2 climbs 1 - 0 + 1 = 2 steps from F2, past P_REC to no parent, and becomes
    // a root node. The extra step is there because climbing starts at the last node and not at its
    // parent.
    if (rowLevel > level) {
        parent = last;
    } else if (rowLevel < level) {
        TklTreeNode* node = last;
        for (int i = 0; i < level - rowLevel + 1 && node; ++i)
            node = TklTreeNode::From(node->parent());
        parent = node;
    }
    level = rowLevel;
    const QString name = row[colName].toString();
    // Position 0 marks the return value of a function. It has no name in the dictionary and is
    // shown as RESULT, a text that AddObjectAttributes recognises again.
    const bool result = row[colPosition].toInt() == 0;
    if (!result && name.isEmpty() && last && last->parent()
        && subItem(last->parent(), kTypeItem) == QStringLiteral("VARRAY")) {
        parent = nullptr;
        return;
    }
    TklTreeNode* node = parent ? new TklTreeNode(parent, result ? QStringLiteral("RESULT") : name)
                               : new TklTreeNode(lstParam, result ? QStringLiteral("RESULT") : name);
    // Set before elements or attributes are added below, so that these do not count as the last
    // row and the next row's level is measured from this node.
    last = node;
    const QString dataType = row[colDataType].toString();
    const QString typeOwner = row[colTypeOwner].toString().trimmed();
    const QString typeName = row[colTypeName].toString().trimmed();
    const QString typeSubname = row[colTypeSubname].toString().trimmed();
    // An object shows its type name, such as HR.ADDRESS, instead of the word OBJECT. The declared
    // type keeps OBJECT, and IsEditable relies on it.
    const QString type = dataType != u"OBJECT" ? dataType
        : typeOwner.isEmpty()                  ? typeName
                                               : typeOwner + u'.' + typeName;
    QStringList items { type, row[colDefault].toString().trimmed() };
    if (IsCompositeType(dataType)) {
        // The owner is written when the type belongs to a schema other than the login user's. For
        // the login user SCOTT his own type reads PKG.T_REC, one of HR reads HR.PKG.T_REC.
        const QString owner
            = !typeOwner.isEmpty() && typeOwner != Connection().LoginUserName() ? typeOwner + u'.' : QString();
        items.append(owner + typeName + (typeSubname.isEmpty() ? QString() : u'.' + typeSubname));
    } else if (dataType == u"VARRAY") {
        // Without a type name the declared item is left out and later reads as an empty string.
        if (!typeName.isEmpty())
            items.append(typeName);
    } else {
        // The list has fixed places: length, precision, scale, an entry left empty here, and
        // CHAR_USED. AddObjectAttributes fills it the same way. A type without a size text stands
        // alone, without brackets.
        const QString size = ColumnSizeText(dataType,
            { row[colLength], row[colPrecision], row[colScale], QVariant(), row[colCharUsed].toString() }, semantics);
        items.append(size.isEmpty() ? dataType : dataType + u'(' + size + u')');
    }
    node->SetSubItems(items);
    setPicture(node, result ? rdResult : directionOf(row[colInOut].toString()));
    // The tests use the raw data type, because the shown type of an object has already been
    // replaced by its name.
    if (dataType == u"TABLE")
        skipLevels = true;
    else if (dataType == u"VARRAY")
        AddVarrayElements(node, typeOwner, typeName);
    else if (dataType == u"OBJECT")
        AddObjectAttributes(node, typeOwner, typeName, semantics);
}

void TfrmExecProc::AddVarrayElements(TklTreeNode* node, const QString& owner, const QString& type)
{
    platform::db::Query& query = Connection().OpenSQL(fexecprcsql::Varray, { owner, type });
    // A type that the dictionary does not show gives 0 and so no elements. Both values are read
    // before close(), while the row is still there.
    const int upperBound = query.eof() ? 0 : int(query.field(0).asInteger());
    const QString elementType = query.eof() ? QString() : query.field(1).asString();
    query.close();
    // One node per possible element, named by its index: an upper bound of 3 gives 1, 2 and 3.
    // Each takes the picture of the array and with it the direction, and starts with an empty
    // value.
    for (int i = 1; i <= upperBound; ++i) {
        auto* element = new TklTreeNode(node, QString::number(i));
        element->SetSubItems({ elementType, QString() });
        setPicture(element, pictureOf(node));
    }
}

void TfrmExecProc::AddObjectAttributes(
    TklTreeNode* node, const QString& owner, const QString& type, const QString& semantics)
{
    TfrmObject& connection = Connection();
    const bool literal = connection.DBVer >= kLiteralVersion;
    const bool subProgram = !pnlObj->isHidden();
    TDictionaryValues value(literal);
    // The return value has no ARGUMENT_NAME, so the query has to look for NULL instead of the text
    // RESULT.
    const bool result = node->text(0) == u"RESULT";
    // ALL_ARGUMENTS ties the type to the argument of this program, and ATTR_NO lists the
    // attributes in the order of the type's declaration. The package name is a literal in each
    // version, so it adds nothing to the bound values.
    const QString text = QStringLiteral("SELECT A.ATTR_NAME, A.ATTR_TYPE_NAME, A.LENGTH, A.PRECISION, A.SCALE, "
                                        "A.CHAR_USED FROM ALL_TYPE_ATTRS A, ALL_TYPES T, ALL_ARGUMENTS G "
                                        "WHERE A.OWNER = T.OWNER AND A.TYPE_NAME = T.TYPE_NAME "
                                        "AND G.TYPE_OWNER = T.OWNER AND G.TYPE_NAME = T.TYPE_NAME AND G.OWNER = ")
        + value(QStringLiteral("POWNER"), FSchema) + QStringLiteral(" AND G.OBJECT_NAME = ")
        + value(QStringLiteral("PNAME"), subProgram ? cmbObj->currentText() : FName)
        + (subProgram ? QStringLiteral(" AND G.PACKAGE_NAME = ") + QuoteLiteral(FName) : QString())
        + QStringLiteral(" AND T.OWNER = ") + value(QStringLiteral("TOWNER"), owner)
        + QStringLiteral(" AND T.TYPE_NAME = ") + value(QStringLiteral("TNAME"), type)
        + (result ? QStringLiteral(" AND G.ARGUMENT_NAME IS NULL")
                  : QStringLiteral(" AND G.ARGUMENT_NAME = ") + value(QStringLiteral("ANAME"), node->text(0)))
        + QStringLiteral(" ORDER BY A.ATTR_NO");
    platform::db::Query& query = connection.OpenSQL(text, value.values());
    for (; !query.eof(); query.next()) {
        const QString attrType = query.field(1).asString();
        const QString size = ColumnSizeText(attrType,
            { query.field(2).value(), query.field(3).value(), query.field(4).value(), QVariant(),
                query.field(5).asString() },
            semantics);
        auto* attribute = new TklTreeNode(node, query.field(0).asString());
        attribute->SetSubItems({ size.isEmpty() ? attrType : attrType + u'(' + size + u')', QString() });
        // Attributes have no direction of their own and take over that of the object argument.
        setPicture(attribute, pictureOf(node));
    }
    query.close();
}

TRunTree TfrmExecProc::ArgumentTree() const
{
    TRunTree tree;
    QHash<const QTreeWidgetItem*, int> indexes;
    // The iterator visits a parent before its children, so the parent's index is known when a
    // child needs it. P_REC with the fields F1 and F2, followed by P2, gives the positions 0 to 3
    // with the parents -1, 0, 0 and -1.
    for (QTreeWidgetItemIterator it(lstParam); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        indexes.insert(item, int(tree.size()));
        tree.push_back({ item->text(0), pictureOf(item), subItem(item, kTypeItem), subItem(item, kValueItem),
            subItem(item, kDeclaredItem), item->parent() ? indexes.value(item->parent(), -1) : -1 });
    }
    return tree;
}

TRunProgram TfrmExecProc::Program() const
{
    // An empty sub-program name stands for a program outside a package.
    return { FSchema, FName, pnlObj->isHidden() ? QString() : cmbObj->currentText(),
        Connection().dbsMain.params().userName() };
}

bool TfrmExecProc::IsEditable(const TklTreeNode* node) const
{
    // Arrays and records hold their values in their child nodes. An object at the top level does
    // so too and is recognised by its declared type; other nodes can be typed into. The node must
    // not be null.
    const QString type = node->SubItems().value(kTypeItem);
    if (type == u"VARRAY" || type == u"PL/SQL RECORD")
        return false;
    return node->parent() || node->SubItems().value(kDeclaredItem) != u"OBJECT";
}

void TfrmExecProc::StorePreviousValue()
{
    // Without a node under the editor there is nothing to store, and text left in the hidden
    // editor is ignored.
    if (FPreNode)
        FPreNode->SetSubItem(kValueItem, txtParam->text());
}

void TfrmExecProc::SelectNode(QTreeWidgetItem* item)
{
    // Comes first, while FPreNode still names the node whose value is in the editor; later the
    // text would land in the newly selected node.
    StorePreviousValue();
    TklTreeNode* node = TklTreeNode::From(item);
    if (!node || !IsEditable(node)) {
        FPreNode = nullptr;
        txtParam->hide();
        return;
    }
    // PlaceEditor finds the row through FPreNode, so it is set before the call. The editor is
    // shown before it gets the focus, as a hidden widget cannot take it.
    FPreNode = node;
    txtParam->setText(node->SubItems().value(kValueItem));
    PlaceEditor();
    txtParam->show();
    txtParam->raise();
    txtParam->setFocus();
    txtParam->selectAll();
}

void TfrmExecProc::PlaceEditor()
{
    if (!FPreNode) {
        txtParam->hide();
        return;
    }
    const QHeaderView* header = lstParam->header();
    const QRect row = lstParam->visualItemRect(FPreNode);
    // With the initial widths of 200 and 110 the value column starts at 310 and ends at 726. In a
    // viewport 600 wide the editor then runs from 312 to 600, which is 288 pixels. The lower limit
    // of 0 covers a column that lies outside the visible area, where the difference would be
    // negative.
    const int left = header->sectionViewportPosition(2) + 2;
    const int right
        = std::min(lstParam->viewport()->width(), header->sectionViewportPosition(2) + header->sectionSize(2));
    txtParam->setGeometry(left, row.top(), std::max(right - left, 0), row.height());
}

void TfrmExecProc::MoveSelection(bool forward)
{
    QTreeWidgetItem* current = lstParam->currentItem();
    if (!current)
        return;
    // Follows the rows as displayed, child nodes included. At the first and last row there is no
    // neighbour and the selection stays. setCurrentItem leads to SelectNode, which stores the old
    // value and loads the new one.
    if (QTreeWidgetItem* next = forward ? lstParam->itemBelow(current) : lstParam->itemAbove(current))
        lstParam->setCurrentItem(next);
}

bool TfrmExecProc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtParam && event->type() == QEvent::KeyPress) {
        // Shift+Tab can arrive as Backtab or as Tab with the modifier. It is tested first, because
        // the Tab test further down would take the second form for a forward step. Returning true
        // keeps the key from the editor and from the normal change of focus.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool back
            = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
        if (back || key->key() == Qt::Key_Up) {
            MoveSelection(false);
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Down) {
            MoveSelection(true);
            return true;
        }
    }
    // A click or Tab into the tree passes the focus on to the open editor, so that typing
    // continues there. The event itself still goes to the base class.
    if (watched == lstParam && event->type() == QEvent::FocusIn && txtParam->isVisible())
        txtParam->setFocus();
    return TklForm::eventFilter(watched, event);
}

bool TfrmExecProc::PrepareRun(bool Debug)
{
    // The same flattened tree serves for the statement and for the binding, so that both number
    // the parameters alike.
    const TRunTree tree = ArgumentTree();
    const TRunStatement statement = BuildRunStatement(tree, Program(), Debug);
    qryExec->close();
    // Must be on before setSql, which creates the parameters from the text; BindRunParams then
    // gives them their values. The result tells the caller whether to open the query or to execute
    // it.
    qryExec->setParamCreation(true);
    qryExec->setSql(statement.Lines.join(u'\n'));
    BindRunParams(tree, qryExec->params());
    return statement.IsQuery;
}

void TfrmExecProc::btnExecClick()
{
    const TSqlWaitCursor cursor;
    // Errors of an earlier debug run would otherwise show up again under the output of this one.
    L_DebugErrors.clear();
    // The value still in the editor is not in the tree yet and would be missing from the call.
    StorePreviousValue();
    TfrmObject& connection = Connection();
    // Before the call, because DBMS_OUTPUT discards lines that are put while it is disabled.
    connection.ExecuteSQL(OutputEnableStatement());
    const bool isQuery = PrepareRun(false);
    try {
        // the status says that the program runs until the statement has ended, also by an error
        const TLoopMessage running;
        running.ShowText(fexecprcmsg::Running);
        if (isQuery)
            qryExec->open();
        else
            qryExec->execSql();
        ExecStatus = esEndComplite;
    } catch (const EAbort&) {
        // An abort skips the results and leaves ExecStatus as it was.
        throw;
    } catch (const std::exception& error) {
        // The run goes on to ShowRunResults after the message, as output written before the error
        // can still be fetched.
        ExecStatus = esEndError;
        ShowException(error);
    }
    ShowRunResults();
}

void TfrmExecProc::btnDebugClick()
{
    StartDebugRun(*this);
}

platform::db::Query& TfrmExecProc::RunQuery()
{
    return *qryExec;
}

bool TfrmExecProc::BuildDebugStatement()
{
    // Differs from a normal run by the flag alone, so the parameters have the same names and
    // ResultLines can read either.
    return PrepareRun(true);
}

QStringList TfrmExecProc::ResultLines()
{
    QStringList lines { fexecprcmsg::ResultsHead };
    const TRunTree tree = ArgumentTree();
    for (int i = 0; i < int(tree.size()); ++i) {
        const TRunNode& node = tree[i];
        // A nested composite has no line of its own; its parts follow as separate nodes.
        if (node.Parent >= 0 && IsCompositeType(node.Type))
            continue;
        const QString path = ParamDisplayPath(tree, i);
        // The rows of a top-level TABLE argument are the result set of the statement itself, so
        // they are read from the open qryExec.
        if (node.Parent < 0 && node.Type == u"TABLE") {
            lines.append(path + QStringLiteral(" :"));
            lines.append(rowLines(*qryExec));
            qryExec->close();
            lines.append(QString());
        }
        // The parameter's name is the node's position in the flattened tree, "2" for the third
        // node. Nodes that were not bound have none and are passed over.
        const platform::db::Param* param = qryExec->params().find(QString::number(i));
        if (!param)
            continue;
        if (param->dataType() == platform::db::FieldType::Cursor) {
            lines.append(path + QStringLiteral(" :"));
            lines.append(CursorLines(*param));
            lines.append(QString());
        } else if (param->isNull()) {
            lines.append(path + QStringLiteral(" : (null)"));
        } else if (node.Type == u"PL/SQL BOOLEAN") {
            // The boolean travels as a number: 1 is shown as TRUE and 0 as FALSE, and another
            // number gives no line.
            const int flag = param->value().toInt();
            if (flag == 0 || flag == 1)
                lines.append(path + (flag ? QStringLiteral(" : TRUE") : QStringLiteral(" : FALSE")));
        } else {
            // a date or timestamp with the digits of its fraction
            const std::optional<platform::db::TimestampValue> stamp = platform::db::timestampOf(param->value());
            QString text = stamp ? platform::db::timestampText(
                               *stamp, FormatSettings.ShortDateFormat + u' ' + FormatSettings.LongTimeFormat, 0)
                                 : param->value().toString();
            // The server pads CHAR values with blanks up to the declared length, so "AB   " is
            // shown as "AB". Blanks at the end of other types belong to the value and stay.
            if (node.Type == u"CHAR" || node.Type == u"NCHAR") {
                while (text.endsWith(u' '))
                    text.chop(1);
            }
            lines.append(path + QStringLiteral(" : ") + text);
        }
    }
    return lines;
}

QStringList TfrmExecProc::CursorLines(const platform::db::Param& param)
{
    // A cursor that the program did not open has no result set and is shown as having no records.
    if (!param.resultSet())
        return { fexecprcmsg::NoRows };
    // A separate query takes over the cursor's result set, so qryExec and its remaining parameters
    // stay untouched while the rows are read.
    platform::db::Query rows(&Connection().dbsMain);
    rows.setResultSet(param.resultSet());
    rows.open();
    return rowLines(rows);
}

QStringList TfrmExecProc::OutputLines()
{
    QStringList lines { QString(), fexecprcmsg::OutputHead };
    try {
        platform::db::Query get(&Connection().dbsMain);
        get.setSql(fexecprcsql::OutputGetLine);
        // Both out parameters get a type before the first call; the loop then executes the same
        // statement again for each line.
        get.paramByName(QStringLiteral("LINE")).setAsWideString(QString());
        get.paramByName(QStringLiteral("STATUS")).setAsFloat(0);
        for (;;) {
            get.execSql();
            // Tested before the line is appended, because the call that reports the empty buffer
            // delivers no line.
            if (get.paramByName(QStringLiteral("STATUS")).value().toInt() != 0)
                break;
            lines.append(get.paramByName(QStringLiteral("LINE")).value().toString());
        }
        if (!L_DebugErrors.isEmpty())
            lines << QString() << fexecprcmsg::DebugErrorsHead << L_DebugErrors;
    } catch (const platform::db::DatabaseError&) {
        // The output ends where it can no longer be read.
    }
    return lines;
}

void TfrmExecProc::ShowRunResults()
{
    // Comes before anything is read, so that the results are collected after the debug run has
    // been wound up. A normal run passes through here too.
    FinishDebugRun(*this);
    QStringList lines = ResultLines();
    lines.append(OutputLines());
    txtOutput->setPlainText(lines.join(u'\n'));
    // After an error the user has already seen a message, so the closing one is left out and the
    // output stays enabled. DISABLE follows OutputLines because it would empty the buffer.
    if (ExecStatus == esEndComplite) {
        Connection().ExecuteSQL(fexecprcsql::OutputDisable);
        ShowMessageBox(fexecprcmsg::Executed, MB_OK | MB_ICONINFORMATION);
    }
}

void TfrmExecProc::LoadFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(kExecProcSettingsKey), true))
        return;
    ReadFormSize(reg);
    // the splitter's real height first; the output gets half of it until the user sets its own
    layout()->activate();
    const int output = reg.GetInteger(QStringLiteral("OutputHeight"), spl1->height() / 2);
    // In a splitter 400 high without a stored value both parts get 200. A stored height of 500
    // would leave -100 for the tree; the limit makes it 1.
    spl1->setSizes({ std::max(spl1->height() - output, 1), output });
}

void TfrmExecProc::SaveFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(kExecProcSettingsKey), true))
        return;
    WriteFormSize(reg);
    // Stores the real height of the pane, under the name that LoadFormSettings reads.
    reg.writeInteger(QStringLiteral("OutputHeight"), txtOutput->height());
}
