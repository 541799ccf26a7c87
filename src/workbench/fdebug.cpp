#include "workbench/fdebug.h"

#include "connections/fobject.h"
#include "controls/klgrid.h"
#include "platform/db/dberror.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/klwindowbounds.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/sqlquoting.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/klmemoapply.h"
#include "workbench/runstatement.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The statements the window sends, all on the background connection.
namespace fdebugsql {
const QString Synchronize = QStringLiteral("DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\nBEGIN\n"
                                           "  :RET := DBMS_DEBUG.SYNCHRONIZE(RUNTIME_INFO, 14);\n"
                                           "  DBMS_DEBUG.DEFAULT_TIMEOUT := 600;\nEND;");
const QString Continue
    = QStringLiteral("DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\n  RESULT BINARY_INTEGER;\nBEGIN\n"
                     "  :RET := DBMS_DEBUG.CONTINUE(RUNTIME_INFO, :FLAG, DBMS_DEBUG.INFO_GETSTACKDEPTH + "
                     "DBMS_DEBUG.INFO_GETBREAKPOINT + DBMS_DEBUG.INFO_GETLINEINFO);\n"
                     "  :LINE := RUNTIME_INFO.LINE#;\n  :TERMINATED := RUNTIME_INFO.TERMINATED;\n"
                     "  :BREAKPOINT := RUNTIME_INFO.BREAKPOINT;\n  :STACKDEPTH := RUNTIME_INFO.STACKDEPTH;\n"
                     "  :INTDEPTH := RUNTIME_INFO.INTERPRETERDEPTH;\n  :REASON := RUNTIME_INFO.REASON;\n"
                     "  :NAMESPACE := RUNTIME_INFO.PROGRAM.NAMESPACE;\n  :NAME := RUNTIME_INFO.PROGRAM.NAME;\n"
                     "  :OWNER := RUNTIME_INFO.PROGRAM.OWNER;\n  :DBLINK := RUNTIME_INFO.PROGRAM.DBLINK;\nEND;");
const QString SetBreakPoint = QStringLiteral("DECLARE\n  PINFO DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n"
                                             "  :RET := DBMS_DEBUG.SET_BREAKPOINT(PINFO, :LINENUM, :BREAK);\nEND;");
const QString DelBreakPoint = QStringLiteral("BEGIN\n  :RET := DBMS_DEBUG.DELETE_BREAKPOINT(:BREAK);\nEND;");
const QString GetValue2 = QStringLiteral("BEGIN\n  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, :FRAME, :PVAR);\nEND;");
const QString PackageHandle = QStringLiteral("DECLARE\n  PHND DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n"
                                             "  PHND.NAMESPACE := :NAMESPACE;\n  PHND.NAME := :OBJNAME;\n"
                                             "  PHND.OWNER := :SCHEMA;\n%1\nEND;");
const QString GetValue1 = PackageHandle.arg(QStringLiteral("  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, PHND, :PVAR);"));
const QString SetValue2 = QStringLiteral("BEGIN\n   :RET := DBMS_DEBUG.SET_VALUE(:FRAME, :STATEMENT);\nEND;");
const QString SetValue1 = PackageHandle.arg(QStringLiteral("  :RET := DBMS_DEBUG.SET_VALUE(PHND, :STATEMENT);"));
const QString Source = QStringLiteral(
    "SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE NOT IN ('PACKAGE', 'TYPE')");
const QString Var
    = QStringLiteral("SELECT PIECE FROM SYS.ORA_KGLR7_IDL_CHAR WHERE OWNER = :OWNER AND NAME = :NAME AND PART > 0");
const QString Breakpoints = QStringLiteral(" DECLARE sListing  VARCHAR2(4000); BEGIN "
                                           "DBMS_DEBUG.SHOW_BREAKPOINTS(sListing); :LISTING := sListing; END;");
const QString KeepAlive = QStringLiteral("SELECT 1 FROM DUAL");
const QString Detach = QStringLiteral("BEGIN DBMS_DEBUG.DETACH_SESSION; END;");
} // namespace fdebugsql

namespace text {
const QString Caption = QStringLiteral("デバッグ実行");
const QString ConnectFailed = QStringLiteral("デバッグセッションの接続に失敗しました。");
const QString BreakExists = QStringLiteral("指定した行には既にブレークポイントが設定されています。");
const QString BreakMissing = QStringLiteral("指定した行にはブレークポイントが設定されていません。");
const QString IllegalLine = QStringLiteral("この行にブレークポイントは設定できません。");
const QString BadHandle = QStringLiteral("該当するプログラムユニットが存在しません。");
const QString NoValue = QStringLiteral("(変数名が正しくないか、現フレームから参照できません)");
const QString Collection = QStringLiteral("(コレクション：要素は 変数名(添字) で参照できます)");
const QString AbortQuestion = QStringLiteral("デバッグを終了しますか？");
const QString ValueNote
    = QStringLiteral("値の欄に入力した内容は PL/SQL の式として、デバッグ中のセッションで実行されます。");
const QString Unknown = QStringLiteral("<不明>");
} // namespace text

const QString kDebugSettingsKey = QStringLiteral("\\Software\\Zentravik\\KL13\\GUI\\DEBUG");

constexpr int kFlagExec = 2;
constexpr int kFlagNextLine = 32;
constexpr int kFlagAnyCall = 12;
constexpr int kFlagAnyReturn = 512;
constexpr int kFlagAbort = 8192;
constexpr int kMaxAbortLevels = 100;
constexpr int kNamespacePackageBody = 2;
constexpr int kErrorTimeout = 31;
constexpr int kErrorIndexedTable = 18;
constexpr int kErrorNullValue = 32;
constexpr int kMarkCurrentLine = 1 << 1;
constexpr int kMarkBreakpoint = 1 << 2;

// A variable the list shows: one with a value, NULL, or a collection whose elements are read by index.
bool Readable(int ret)
{
    return ret == 0 || ret == kErrorNullValue || ret == kErrorIndexedTable;
}

bool IsNumber(const QString& text, int* value = nullptr)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (value)
        *value = n;
    return ok;
}

// A variable as DBMS_DEBUG names it: each part of a record's field path quoted as it needs ("R_EMP.SAL").
// The end of the element index that opens at a parenthesis (quoted texts in it kept whole).
qsizetype IndexEnd(const QString& text, qsizetype open)
{
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == u'\'')
            quoted = !quoted;
        else if (!quoted && text[i] == u'(')
            ++depth;
        else if (!quoted && text[i] == u')' && --depth == 0)
            return i + 1;
    }
    return text.size();
}

// A watched name as the debugger reads it: each name quoted where it needs to be, record fields after dots and
// element indexes in parentheses kept as typed ("V_TAB(1).SAL").
QString VariableName(const QString& name)
{
    const QString text = name.trimmed();
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = i;
        bool quoted = false;
        while (i < text.size() && (quoted || (text[i] != u'.' && text[i] != u'('))) {
            if (text[i] == u'"')
                quoted = !quoted;
            ++i;
        }
        if (i > start)
            out += QuoteIdentifier(SplitQualifiedName(text.mid(start, i - start).trimmed()).value(0));
        while (i < text.size() && text[i] == u'(') {
            const qsizetype end = IndexEnd(text, i);
            out += text.mid(i, end - i);
            i = end;
        }
        if (i < text.size() && text[i] == u'.') {
            out += u'.';
            ++i;
        } else if (i == start) {
            // nothing this reading knows: the rest goes as typed
            out += text.mid(i);
            break;
        }
    }
    return out;
}

QString SetValueMessage(int ret, bool byFrame)
{
    switch (ret) {
    case 5:
        return QStringLiteral("指定した値を設定できません。");
    case 6:
        return QStringLiteral("変数はNOT NULLで指定されているため、NULLは設定できません。");
    case 7:
        return QStringLiteral("値が正しくありません。 ");
    case 8:
        return QStringLiteral("エラーが発生しました。 ");
    case 11:
        return QStringLiteral("代入文をスカラーに変換できません。");
    case 17:
        return byFrame ? QStringLiteral("その変数に値を書き込むことはできません。")
                       : QStringLiteral("その変数には値を設定できません。");
    default:
        return {};
    }
}

} // namespace

TBreakpoints ParseBreakpointListing(const QString& Listing)
{
    TBreakpoints entries;
    for (const QString& raw : Listing.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line == u"No breakpoints currently set")
            break;
        const qsizetype dot = line.indexOf(u'.');
        if (dot >= 0 && line.mid(dot + 1).trimmed() == u"unused")
            continue;
        TBreakpoint b;
        int number = -1;
        b.nBreakpointNo = IsNumber(line.left(std::max<qsizetype>(dot, 0)), &number) ? number : -1;
        const qsizetype comma = line.indexOf(u',', dot + 1);
        b.sProgramName = line.mid(dot + 1, comma < 0 ? -1 : comma - dot - 1).trimmed();
        const qsizetype at = line.indexOf(QStringLiteral("Line"), comma < 0 ? dot + 1 : comma);
        const qsizetype bracket = at < 0 ? -1 : line.indexOf(u'[', at);
        int lineNo = 0;
        b.nLine = at >= 0 && IsNumber(line.mid(at + 4, bracket < 0 ? -1 : bracket - at - 4), &lineNo) ? lineNo - 1 : -1;
        entries.push_back(b);
    }
    return entries;
}

TfrmDebug::TfrmDebug(QWidget* AOwner, const QString& SessionId, TfrmObject* Connection, double ProbeVersion)
    : QWidget(AOwner, Qt::Window | Qt::WindowStaysOnTopHint)
    , FSerial(SessionId)
    , FOwner(Connection)
    , FProbeVersion(ProbeVersion)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FDepth.push_back({ 1, QString(), QString() });
    setupUi();
    LoadFormSettings();
    if (!isMaximized())
        CentreOnMainWindow(*this);
    for (TklQuery** q :
        { &qrySynchronize, &qryContinue, &qrySetBreakPoint, &qryDelBreakPoint, &qryGetValue1, &qryGetValue2,
            &qrySetValue1, &qrySetValue2, &qryDebug, &qrySource, &qryVar, &qryKeepAlive, &qryBreakpoints })
        *q = new TklQuery(this, &FOwner->dbsBG);
    qrySynchronize->setSql(fdebugsql::Synchronize);
    qryContinue->setSql(fdebugsql::Continue);
    qrySetBreakPoint->setSql(fdebugsql::SetBreakPoint);
    qryDelBreakPoint->setSql(fdebugsql::DelBreakPoint);
    qryGetValue1->setSql(fdebugsql::GetValue1);
    qryGetValue2->setSql(fdebugsql::GetValue2);
    qrySetValue1->setSql(fdebugsql::SetValue1);
    qrySetValue2->setSql(fdebugsql::SetValue2);
    qrySource->setSql(fdebugsql::Source);
    qryVar->setSql(fdebugsql::Var);
    qryKeepAlive->setSql(fdebugsql::KeepAlive);
    qryBreakpoints->setSql(fdebugsql::Breakpoints);
    tmrKeepAlive->setInterval(std::max(1, GlobalOption.KeepAliveInterval) * 1000);
    if (GlobalOption.KeepAliveEnabled)
        tmrKeepAlive->start();
    if (!FOwner->dbsBG.isOpen()) {
        try {
            FOwner->dbsBG.open();
        } catch (const std::exception&) {
        }
    }
    if (!FOwner->dbsBG.isOpen()) {
        ShowMessageBox(text::ConnectFailed, MB_ICONWARNING);
        Abort();
    }
    show();
}

TfrmDebug::~TfrmDebug() = default;

void TfrmDebug::setupUi()
{
    setWindowTitle(text::Caption);
    setWindowIcon(MainWindow() ? MainWindow()->Picture(43) : QIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tolCmd = new QToolBar(this);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto action = [&](const QString& caption, const QString& hint, int image) {
        auto* a = new QAction(caption, this);
        a->setToolTip(hint);
        if (MainWindow())
            a->setIcon(MainWindow()->Picture(image));
        return a;
    };
    actExec = action(QStringLiteral("実行(&E)"), QStringLiteral("継続して実行"), 28);
    actNextLine = action(QStringLiteral("ステップ(&S)"), QStringLiteral("ステップ実行"), 83);
    actAnyCall = action(QStringLiteral("トレース(&T)"), QStringLiteral("トレース実行"), 84);
    actAnyReturn = action(QStringLiteral("戻る(&R)"), QStringLiteral("呼び出し元に戻るまで実行"), 85);
    actAbort = action(QStringLiteral("中断(&A)"), QStringLiteral("処理を中断"), 42);
    actSetBreakPoint = action(QStringLiteral("ブレークポイントを追加"), QStringLiteral("ブレークポイントを追加"), 39);
    actDeleteBreakPoint
        = action(QStringLiteral("ブレークポイントを解除"), QStringLiteral("ブレークポイントを解除"), 40);
    for (QAction* a : { actExec, actNextLine, actAnyCall, actAnyReturn })
        tolCmd->addAction(a);
    tolCmd->addAction(actAbort);
    if (auto* abortButton = tolCmd->widgetForAction(actAbort))
        if (auto* button = qobject_cast<QToolButton*>(abortButton))
            button->setText(QStringLiteral("終了(&X)"));
    auto* breakBar = new QToolBar(this);
    breakBar->setIconSize(QSize(24, 24));
    breakBar->addAction(actSetBreakPoint);
    breakBar->addAction(actDeleteBreakPoint);
    tolCmd->addSeparator();
    tolCmd->addWidget(breakBar);
    layout->addWidget(tolCmd);

    connect(actExec, &QAction::triggered, this, [this] { RunCommand([this] { ContinueProgram(kFlagExec); }); });
    connect(actNextLine, &QAction::triggered, this, [this] { RunCommand([this] { ContinueProgram(kFlagNextLine); }); });
    connect(actAnyCall, &QAction::triggered, this, [this] { RunCommand([this] { ContinueProgram(kFlagAnyCall); }); });
    connect(
        actAnyReturn, &QAction::triggered, this, [this] { RunCommand([this] { ContinueProgram(kFlagAnyReturn); }); });
    connect(actAbort, &QAction::triggered, this, [this] { RunCommand([this] { actAbortExecute(); }); });
    connect(actSetBreakPoint, &QAction::triggered, this, [this] { RunCommand([this] { actSetBreakPointExecute(); }); });
    connect(actDeleteBreakPoint, &QAction::triggered, this,
        [this] { RunCommand([this] { actDeleteBreakPointExecute(); }); });

    auto* split = new QSplitter(Qt::Vertical, this);
    txtSource = new TklMemo(split);
    ApplyMemoOptions(*txtSource);
    txtSource->setReadOnly(true);
    auto* popDebug = new QMenu(txtSource);
    popDebug->addAction(actSetBreakPoint);
    popDebug->addAction(actDeleteBreakPoint);
    txtSource->PopupMenu = popDebug;
    // A click in the left bar sets a breakpoint on the line, or removes the one it has.
    txtSource->SetLeftBarClickable(true);
    connect(txtSource, &platform::editorkit::TEditor::leftBarClicked, this, [this](int row) {
        txtSource->SetCaretCharIndex(row, 0);
        RunCommand([this] {
            if (FBreak.contains(BreakKey(txtSource->Row())))
                actDeleteBreakPointExecute();
            else
                actSetBreakPointExecute();
        });
    });

    auto* pnlBottom = new QSplitter(Qt::Horizontal, split);
    auto* variables = new QWidget(pnlBottom);
    auto* variableLayout = new QVBoxLayout(variables);
    variableLayout->setContentsMargins(0, 0, 0, 0);
    grdVariable = new TklStringGrid(variables);
    grdVariable->setColCount(3);
    grdVariable->setRowCount(2);
    grdVariable->setFixedRows(1);
    grdVariable->setFixedCols(0);
    grdVariable->SetEditStyles(0, gePickList);
    grdVariable->setHeader({ QStringLiteral("フレーム"), QStringLiteral("変数名"), QStringLiteral("値") });
    grdVariable->setColumnWidth(0, 80);
    grdVariable->setColumnWidth(1, 100);
    grdVariable->horizontalHeader()->setStretchLastSection(true);
    lblValueNote = new QLabel(text::ValueNote, variables);
    lblValueNote->setWordWrap(true);
    variableLayout->addWidget(grdVariable);
    variableLayout->addWidget(lblValueNote);
    connect(grdVariable, &TklStringGrid::OnGetPickListitems, this, [this](int col, int, QStringList& items) {
        if (col == 0)
            items = PackageFrames();
    });
    connect(grdVariable, &QTableWidget::cellChanged, this,
        [this](int row, int col) { RunCommand([&] { grdVariableEdited(row, col); }); });
    txtLog = new TklMemo(pnlBottom);
    txtLog->setReadOnly(true);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    tmrKeepAlive = new QTimer(this);
    connect(tmrKeepAlive, &QTimer::timeout, this, [this] { tmrKeepAliveTimer(); });
    resize(800, 640);
}

void TfrmDebug::LoadFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(kDebugSettingsKey, true))
        return;
    if (reg.GetInteger(QStringLiteral("WindowState"), 0) == 2)
        setWindowState(Qt::WindowMaximized);
    else
        resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
}

void TfrmDebug::SaveFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(kDebugSettingsKey, true))
        return;
    reg.writeInteger(QStringLiteral("WindowState"), isMaximized() ? 2 : 0);
    if (!isMaximized() && !isMinimized()) {
        reg.writeInteger(QStringLiteral("Width"), width());
        reg.writeInteger(QStringLiteral("Height"), height());
    }
}

void TfrmDebug::ExecDebug(const QString& SQLText)
{
    qryDebug->setSql(SQLText);
    qryDebug->execSql();
}

void TfrmDebug::Attach()
{
    ExecDebug(OutputEnableStatement());
    ExecDebug(QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 10; END;"));
    ExecDebug(QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION(%1); END;").arg(QuoteLiteral(FSerial)));
    qrySynchronize->paramByName("RET").setAsInteger(0);
    qrySynchronize->execSql();
    if (qrySynchronize->paramByName("RET").value().toInt() == kErrorTimeout)
        return;
    for (int i = 0; i < 100 && FRInfo.StackDepth <= 1; ++i) {
        ContinueProgram(kFlagAnyCall);
        if (FRInfo.Terminated)
            break;
    }
}

TRInfo TfrmDebug::RunContinue(int Flag)
{
    qryContinue->paramByName("FLAG").setAsInteger(Flag);
    for (const char* name :
        { "RET", "LINE", "TERMINATED", "BREAKPOINT", "STACKDEPTH", "INTDEPTH", "REASON", "NAMESPACE" })
        qryContinue->paramByName(name).setAsInteger(0);
    for (const char* name : { "NAME", "OWNER", "DBLINK" })
        qryContinue->paramByName(name).setAsWideString(QString());
    tmrKeepAlive->blockSignals(true);
    const auto unblock = qScopeGuard([this] { tmrKeepAlive->blockSignals(false); });
    qryContinue->execSql();
    const auto integer = [&](const char* name) { return qryContinue->paramByName(name).value().toInt(); };
    const auto string = [&](const char* name) { return qryContinue->paramByName(name).value().toString(); };
    TRInfo info;
    info.Line = integer("LINE");
    info.Terminated = integer("TERMINATED");
    info.Breakpoint = integer("BREAKPOINT");
    info.StackDepth = integer("STACKDEPTH");
    info.InterpreterDepth = integer("INTDEPTH");
    info.Reason = integer("REASON");
    info.PRG_Namespace = integer("NAMESPACE");
    info.PRG_Name = string("NAME");
    info.PRG_Owner = string("OWNER");
    info.PRG_DBLink = string("DBLINK");
    return info;
}

void TfrmDebug::ContinueProgram(int BreakFlag)
{
    const TRInfo previous = FRInfo;
    FRInfo = RunContinue(BreakFlag == kFlagAbort ? kFlagAnyReturn : BreakFlag);
    if (BreakFlag == kFlagAbort) {
        // Each call leaves one level of the stack, the last one the statement itself: the run ends without
        // waiting for the user, however deep it stood.
        FDepth.clear();
        for (int level = 0; level < kMaxAbortLevels && !FRInfo.Terminated && FRInfo.StackDepth > 0; ++level)
            FRInfo = RunContinue(kFlagAnyReturn);
    }
    if (FRInfo.PRG_Name.isEmpty()) {
        if (FDepth.size() > 1) {
            FDepth.clear();
            ContinueProgram(kFlagNextLine);
        }
        return;
    }
    const int lines = txtSource->LineCount();
    if (previous.Line >= 1 && previous.Line <= lines)
        txtSource->SetListRowMarks(previous.Line - 1,
            txtSource->GetListRowMarks(previous.Line - 1) & ~platform::editorkit::TRowMarks(kMarkCurrentLine));
    BringStackToDepth();
    ShowBreakpointMarks();
    if (FRInfo.Line >= 1 && FRInfo.Line <= txtSource->LineCount()) {
        txtSource->setFocus();
        txtSource->SetListRowMarks(FRInfo.Line - 1, txtSource->GetListRowMarks(FRInfo.Line - 1) | kMarkCurrentLine);
        txtSource->SetCaretCharIndex(FRInfo.Line - 1, 0);
    }
    ShowLog();
    RefreshVariables();
}

void TfrmDebug::BringStackToDepth()
{
    const size_t depth = size_t(std::max(0, FRInfo.StackDepth));
    bool load = false;
    if (depth < FDepth.size()) {
        FDepth.resize(depth);
        if (!FDepth.empty()) {
            FDepth.back().FSchema = FRInfo.PRG_Owner;
            FDepth.back().FObjectName = FRInfo.PRG_Name;
        }
        load = true;
    } else if (depth > FDepth.size()) {
        while (FDepth.size() + 1 < depth)
            FDepth.push_back({ 1, text::Unknown, text::Unknown });
        FDepth.push_back({ FRInfo.PRG_Namespace, FRInfo.PRG_Owner, FRInfo.PRG_Name });
        load = true;
    } else if (depth > 0
        && (FDepth.back().FSchema != FRInfo.PRG_Owner || FDepth.back().FObjectName != FRInfo.PRG_Name)) {
        FDepth.back().FNameSpace = FRInfo.PRG_Namespace;
        FDepth.back().FSchema = FRInfo.PRG_Owner;
        FDepth.back().FObjectName = FRInfo.PRG_Name;
        load = true;
    }
    if (load) {
        LoadUnitSource(FRInfo.PRG_Owner, FRInfo.PRG_Name);
        ListFrameVariables();
    }
}

QString TfrmDebug::BreakKey(int Line) const
{
    return FRInfo.PRG_Name + FRInfo.PRG_Owner + FRInfo.PRG_DBLink + QString::number(Line);
}

void TfrmDebug::ShowLog()
{
    QStringList lines = { QStringLiteral("<プログラム実行情報>"),
        QStringLiteral("Namespace  : %1").arg(FRInfo.PRG_Namespace), QStringLiteral("Program    : ") + FRInfo.PRG_Name,
        QStringLiteral("Owner      : ") + FRInfo.PRG_Owner, QStringLiteral("DBLink     : ") + FRInfo.PRG_DBLink,
        QStringLiteral("Line       : %1").arg(FRInfo.Line), QStringLiteral("Terminated : %1").arg(FRInfo.Terminated),
        QStringLiteral("Breakpoint : %1").arg(FRInfo.Breakpoint),
        QStringLiteral("StackDepth : %1").arg(FRInfo.StackDepth), QStringLiteral("Reason     : %1").arg(FRInfo.Reason),
        QStringLiteral("<コールスタック情報>") };
    for (size_t i = 1; i < FDepth.size(); ++i)
        lines.append(QString(int(2 * i), u' ') + FDepth[i].FSchema + u'.' + FDepth[i].FObjectName);
    txtLog->SetLines(lines);
}

void TfrmDebug::RefreshVariables()
{
    FUpdatingGrid = true;
    const auto done = qScopeGuard([this] { FUpdatingGrid = false; });
    for (int row = 1; row < grdVariable->RowCount(); ++row) {
        const QString name = grdVariable->Cells(1, row).trimmed();
        if (name.isEmpty())
            continue;
        QString value;
        GetVariableValue(grdVariable->Cells(0, row).trimmed(), name, value);
        grdVariable->setCells(2, row, value);
    }
}

void TfrmDebug::LoadUnitSource(const QString& Owner, const QString& Name)
{
    txtSource->BeginUpdate();
    const auto end = qScopeGuard([this] { txtSource->EndUpdate(); });
    QStringList lines;
    try {
        qrySource->paramByName("OWNER").setAsWideString(Owner);
        qrySource->paramByName("NAME").setAsWideString(Name);
        qrySource->open();
        for (bool more = qrySource->first(); more; more = qrySource->next()) {
            QString line = qrySource->field(0).asString();
            if (line.endsWith(u'\n'))
                line.chop(1);
            lines.append(line);
        }
        qrySource->close();
    } catch (const platform::db::DatabaseError&) {
        lines.clear();
    }
    txtSource->SetLines(lines);
    ReadServerBreakpoints();
    ShowBreakpointMarks();
}

void TfrmDebug::ReadServerBreakpoints()
{
    qryBreakpoints->paramByName("LISTING").setAsWideString(QString());
    qryBreakpoints->execSql();
    L_wBreakpoints = ParseBreakpointListing(qryBreakpoints->paramByName("LISTING").value().toString());
}

void TfrmDebug::ShowBreakpointMarks()
{
    for (int row = 0; row < txtSource->LineCount(); ++row)
        txtSource->SetListRowMarks(
            row, txtSource->GetListRowMarks(row) & ~platform::editorkit::TRowMarks(kMarkBreakpoint));
    for (const TBreakpoint& b : L_wBreakpoints) {
        if (b.sProgramName == FRInfo.PRG_Name && b.nLine >= 0 && b.nLine < txtSource->LineCount())
            txtSource->SetListRowMarks(b.nLine, txtSource->GetListRowMarks(b.nLine) | kMarkBreakpoint);
    }
}

void TfrmDebug::DeleteProgramBreakpoints()
{
    ReadServerBreakpoints();
    for (const TBreakpoint& b : L_wBreakpoints) {
        if (b.sProgramName != FRInfo.PRG_Name)
            continue;
        qryDelBreakPoint->paramByName("RET").setAsInteger(0);
        qryDelBreakPoint->paramByName("BREAK").setAsInteger(b.nBreakpointNo);
        qryDelBreakPoint->execSql();
    }
}

void TfrmDebug::actSetBreakPointExecute()
{
    const int line = txtSource->Row();
    const QString key = BreakKey(line);
    if (FBreak.contains(key)) {
        ShowMessageBox(text::BreakExists, MB_ICONWARNING);
        return;
    }
    qrySetBreakPoint->paramByName("RET").setAsInteger(0);
    qrySetBreakPoint->paramByName("LINENUM").setAsInteger(line + 1);
    qrySetBreakPoint->paramByName("BREAK").setAsInteger(0);
    qrySetBreakPoint->execSql();
    switch (qrySetBreakPoint->paramByName("RET").value().toInt()) {
    case 0:
        FBreak.insert(key, qrySetBreakPoint->paramByName("BREAK").value().toInt());
        ReadServerBreakpoints();
        txtSource->SetListRowMarks(line, txtSource->GetListRowMarks(line) | kMarkBreakpoint);
        break;
    case 12:
        ShowMessageBox(text::IllegalLine, MB_ICONWARNING);
        break;
    case 16:
        ShowMessageBox(text::BadHandle, MB_ICONWARNING);
        break;
    default:
        break;
    }
}

void TfrmDebug::actDeleteBreakPointExecute()
{
    const int line = txtSource->Row();
    const QString key = BreakKey(line);
    if (!FBreak.contains(key)) {
        ShowMessageBox(text::BreakMissing, MB_ICONWARNING);
        return;
    }
    qryDelBreakPoint->paramByName("RET").setAsInteger(0);
    qryDelBreakPoint->paramByName("BREAK").setAsInteger(FBreak.value(key));
    qryDelBreakPoint->execSql();
    FBreak.remove(key);
    ReadServerBreakpoints();
    txtSource->SetListRowMarks(
        line, txtSource->GetListRowMarks(line) & ~platform::editorkit::TRowMarks(kMarkBreakpoint));
}

int TfrmDebug::GetVariableValue(const QString& Frame, const QString& Name, QString& Text)
{
    Text = text::NoValue;
    int ret = -1;
    int frame = 0;
    if (IsNumber(Frame, &frame)) {
        qryGetValue2->paramByName("RET").setAsInteger(0);
        qryGetValue2->paramByName("FRAME").setAsInteger(frame);
        qryGetValue2->paramByName("VALNAME").setAsWideString(VariableName(Name));
        qryGetValue2->paramByName("PVAR").setAsWideString(QString());
        qryGetValue2->execSql();
        ret = qryGetValue2->paramByName("RET").value().toInt();
        if (ret == 0)
            Text = qryGetValue2->paramByName("PVAR").value().toString();
    } else {
        if (FProbeVersion < 2.2)
            return -1;
        const qsizetype dot = Frame.indexOf(u'.');
        for (int nameSpace = 0; nameSpace <= 3; ++nameSpace) {
            qryGetValue1->paramByName("NAMESPACE").setAsInteger(nameSpace);
            qryGetValue1->paramByName("OBJNAME").setAsWideString(dot < 0 ? Frame : Frame.mid(dot + 1));
            qryGetValue1->paramByName("SCHEMA").setAsWideString(dot < 0 ? QString() : Frame.left(dot));
            qryGetValue1->paramByName("RET").setAsInteger(0);
            qryGetValue1->paramByName("VALNAME").setAsWideString(VariableName(Name));
            qryGetValue1->paramByName("PVAR").setAsWideString(QString());
            qryGetValue1->execSql();
            ret = qryGetValue1->paramByName("RET").value().toInt();
            if (ret == 0)
                Text = qryGetValue1->paramByName("PVAR").value().toString();
            if (ret == 0 || ret == kErrorNullValue || ret == kErrorIndexedTable)
                break;
        }
    }
    if (ret == kErrorNullValue)
        Text = QStringLiteral("(null)");
    else if (ret == kErrorIndexedTable)
        Text = text::Collection;
    return ret;
}

int TfrmDebug::SetVariableValue(const QString& Frame, const QString& Name, const QString& Value)
{
    const QString value = Value.isEmpty() || Value == u"(null)" ? QStringLiteral("NULL") : Value;
    const QString statement = VariableName(Name) + QStringLiteral(" := ") + value + u';';
    int ret = -1;
    int frame = 0;
    const bool byFrame = IsNumber(Frame, &frame);
    if (byFrame) {
        qrySetValue2->paramByName("RET").setAsInteger(0);
        qrySetValue2->paramByName("FRAME").setAsInteger(frame);
        qrySetValue2->paramByName("STATEMENT").setAsWideString(statement);
        qrySetValue2->execSql();
        ret = qrySetValue2->paramByName("RET").value().toInt();
        if (const QString message = SetValueMessage(ret, true); !message.isEmpty())
            ShowMessageBox(message, MB_ICONWARNING);
        return ret;
    }
    if (FProbeVersion < 2.2)
        return -1;
    const qsizetype dot = Frame.indexOf(u'.');
    for (int nameSpace = 0; nameSpace <= 3; ++nameSpace) {
        qrySetValue1->paramByName("NAMESPACE").setAsInteger(nameSpace);
        qrySetValue1->paramByName("OBJNAME").setAsWideString(dot < 0 ? Frame : Frame.mid(dot + 1));
        qrySetValue1->paramByName("SCHEMA").setAsWideString(dot < 0 ? QString() : Frame.left(dot));
        qrySetValue1->paramByName("RET").setAsInteger(0);
        qrySetValue1->paramByName("STATEMENT").setAsWideString(statement);
        qrySetValue1->execSql();
        ret = qrySetValue1->paramByName("RET").value().toInt();
        if (const QString message = SetValueMessage(ret, false); !message.isEmpty())
            ShowMessageBox(message, MB_ICONWARNING);
        if (ret == 0 || ret == 5 || ret == 6 || ret == 7 || ret == 8 || ret == 11)
            break;
    }
    return ret;
}

void TfrmDebug::ListFrameVariables()
{
    if (FProbeVersion < 2.2 || FDepth.empty())
        return;
    const int depth = int(FDepth.size());
    FUpdatingGrid = true;
    const auto done = qScopeGuard([this] { FUpdatingGrid = false; });
    for (int row = grdVariable->RowCount() - 1; row >= 1; --row) {
        int frame = 0;
        if (IsNumber(grdVariable->Cells(0, row), &frame) && frame > depth && row < grdVariable->RowCount() - 1)
            grdVariable->DeleteRow(row);
    }
    try {
        qryVar->paramByName("OWNER").setAsWideString(FDepth.back().FSchema);
        qryVar->paramByName("NAME").setAsWideString(FDepth.back().FObjectName);
        qryVar->open();
        QString pieces;
        for (bool more = qryVar->first(); more; more = qryVar->next())
            pieces += qryVar->field(0).asString();
        qryVar->close();
        const QString object = FDepth.back().FSchema + u'.' + FDepth.back().FObjectName;
        // A unit names most of its identifiers many times: each is looked up once.
        QSet<QString> tried;
        for (const QString& line : pieces.replace(u'"', u'\n').split(u'\n')) {
            const QString name = line.trimmed();
            if (name.isEmpty() || tried.contains(name))
                continue;
            tried.insert(name);
            bool listed = false;
            for (int row = 1; row < grdVariable->RowCount() && !listed; ++row) {
                int frame = depth;
                IsNumber(grdVariable->Cells(0, row), &frame);
                listed = grdVariable->Cells(1, row) == line && frame == depth;
            }
            if (listed)
                continue;
            QString value;
            QString frame = QString::number(depth);
            int ret = GetVariableValue(frame, name, value);
            if (!Readable(ret)) {
                frame = object;
                ret = GetVariableValue(frame, name, value);
            }
            if (!Readable(ret))
                continue;
            const int row = grdVariable->RowCount() - 1;
            grdVariable->setCells(0, row, frame);
            grdVariable->setCells(1, row, name);
            grdVariable->setCells(2, row, value);
            grdVariable->setRowCount(row + 2);
        }
    } catch (const std::exception&) {
        // The dictionary of identifiers is not readable: the user types the names.
    }
}

QStringList TfrmDebug::PackageFrames() const
{
    QStringList frames;
    for (size_t i = 1; i < FDepth.size(); ++i) {
        if (FDepth[i].FNameSpace == kNamespacePackageBody)
            frames.append(FDepth[i].FSchema + u'.' + FDepth[i].FObjectName);
    }
    return frames;
}

void TfrmDebug::grdVariableEdited(int row, int col)
{
    if (FUpdatingGrid || row < 1)
        return;
    FUpdatingGrid = true;
    const auto done = qScopeGuard([this] { FUpdatingGrid = false; });
    QString frame = grdVariable->Cells(0, row).trimmed();
    const QString name = grdVariable->Cells(1, row).trimmed();
    // a name typed without a frame is looked up in the frame the program stands in
    if (frame.isEmpty() && !name.isEmpty() && !FDepth.empty()) {
        frame = QString::number(FDepth.size());
        grdVariable->setCells(0, row, frame);
    }
    if (row == grdVariable->RowCount() - 1 && !grdVariable->Cells(col, row).isEmpty())
        grdVariable->setRowCount(row + 2);
    if (name.isEmpty())
        return;
    if (col == 2)
        SetVariableValue(frame, name, grdVariable->Cells(2, row).trimmed());
    QString value;
    GetVariableValue(frame, name, value);
    grdVariable->setCells(2, row, value);
}

void TfrmDebug::actAbortExecute()
{
    if (ShowMessageBox(text::AbortQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (OnAbort)
        OnAbort();
    DeleteProgramBreakpoints();
    ContinueProgram(kFlagAbort);
}

void TfrmDebug::CloseByRunner()
{
    FCloseByRunner = true;
    close();
}

void TfrmDebug::closeEvent(QCloseEvent* event)
{
    if (!FCloseByRunner) {
        event->ignore();
        RunCommand([this] { actAbortExecute(); });
        return;
    }
    tmrKeepAlive->stop();
    try {
        ExecDebug(fdebugsql::Detach);
    } catch (const std::exception&) {
    }
    SaveFormSettings();
    event->accept();
}

void TfrmDebug::tmrKeepAliveTimer()
{
    if (!FOwner->dbsBG.isOpen()) {
        tmrKeepAlive->stop();
        return;
    }
    try {
        qryKeepAlive->open();
        qryKeepAlive->close();
    } catch (const std::exception&) {
    }
}
