/*
 * Builds and runs the statement that makes a pluggable database, either new, cloned or plugged in
 * from an XML file, as set by the mode given at construction. The constructor makes the widgets,
 * and FormCreate then shows the page of the mode and fills the lists from the server through the
 * shared query qrySub. Definition gathers the input, Statement turns it into lines, and the source
 * page shows them with the password masked. Compile checks the input, sets the session's creation
 * folder, applies the script and puts the folder back. The modified mark, FShownPage and
 * FChangingPage together decide whether leaving the source page asks a question first.
 */
#include "admin/containers/fpdb.h"

#include "admin/containers/pdbsql.h"
#include "connections/fobject.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "platform/db/dberror.h"
#include "shell/ddl/ddlapply.h"
#include "shell/ddl/ddllogeditor.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/klregistry.h"
#include "shell/sqlquoting.h"
#include "shell/widgethelpers.h"
#include "sqleditor/completion/codecompletion.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/rmemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

namespace fpdbmsg {
const QString Caption = QStringLiteral("プラガブルDB - 新規");
const QString TaskCaption = QStringLiteral("新規");
const QString Compile = QStringLiteral("作成(&C)");
const QString CompileHint = QStringLiteral(
    "現在の設定値を元にオブジェクトを作成・修正します。|現在の設定値を元にオブジェクトを作成・修正します。");
const QString Exit = QStringLiteral("終了(&X)");
const QString Name = QStringLiteral("名前");
const QString NomalPage = QStringLiteral("新規作成");
const QString ClonePage = QStringLiteral("クローン");
const QString PlugInPage = QStringLiteral("プラグイン");
const QString StoragePage = QStringLiteral("領域情報");
const QString SourcePage = QStringLiteral("ソース");
const QString User = QStringLiteral("管理者ユーザー名");
const QString Password = QStringLiteral("パスワード");
const QString Confirm = QStringLiteral("(確認入力)");
const QString DefaultTablespace = QStringLiteral("デフォルト表領域");
const QString SourcePdb = QStringLiteral("ソースPDB");
const QString DbLink = QStringLiteral("DBリンク");
const QString XmlFile = QStringLiteral("XMLファイル");
const QString DefChangePath = QStringLiteral("DBFファイルの定義パス変換");
const QString SizeLimit = QStringLiteral("サイズの制限");
const QString TotalSize = QStringLiteral("合計サイズ");
const QString TempSize = QStringLiteral("一時表領域サイズ");
const QString SetLimit = QStringLiteral("制限を指定");
const QString FileConv = QStringLiteral("ファイル名の変更");
const QString CreateDir = QStringLiteral("PDB作成場所");
// None, Change and DirectChange are combo entries and also the values that Definition, CheckInput
// and the grid handlers compare the combo text with. Entries and comparisons have to use the same
// constants.
const QString None = QStringLiteral("なし");
const QString Change = QStringLiteral("変更");
const QString DirectChange = QStringLiteral("直接変更");
// Added as the first entry of the link list and recognised by its index 0, not by its text.
const QString NoLink = QStringLiteral("(未使用)");
const QString CloseSession = QStringLiteral("一度セッションを閉じて下さい。");
const QString NoReadOnlyPdb = QStringLiteral("READ ONLYモードでOPENしているプラガブルDBが存在しません。");
const QString NameMissing = QStringLiteral("名前を入力して下さい。");
const QString UserMissing = QStringLiteral("管理者ユーザー名を入力して下さい。");
const QString PasswordMissing = QStringLiteral("パスワードを入力して下さい。");
const QString PasswordMismatch = QStringLiteral("パスワードが一致しません。");
const QString SourceMissing = QStringLiteral("ソースPDBを入力して下さい。");
const QString XmlMissing = QStringLiteral("XMLファイルを入力して下さい。");
const QString DefChangePathMissing = QStringLiteral("DBFファイルの定義パス変換を入力して下さい。");
const QString TotalMissing = QStringLiteral("合計サイズを入力して下さい。");
const QString TempMissing = QStringLiteral("一時表領域サイズを入力して下さい。");
const QString FilesMissing = QStringLiteral("ファイル名変換を入力して下さい。");
const QString NoSourceChosen = QStringLiteral("ソースPDBを指定してください。");
const QString FolderOnServer = QStringLiteral("サーバー上に存在するフォルダを指定してください。");
// Starts with a space because it is appended straight to the PDB name.
const QString Created = QStringLiteral(" を作成しました。");
const QString ConfirmCreate = QStringLiteral("情報が変更されています。プラガブルDBを作成しますか？");
const QString DefaultDir = QStringLiteral("(データベースの既定の場所)");
} // namespace fpdbmsg

constexpr int kPdbPicture = 127;
constexpr int kCompilePicture = 15;
constexpr int kExitPicture = 42;
constexpr int kToolButtonWidth = 78;
constexpr int kGridMargin = 32;
const QStringList kUnits
    = { QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B") };

TklStrEdit* NewEdit(QWidget* parent, const char* name, TEditCharCase charCase)
{
    auto* edit = new TklStrEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetCharCase(charCase);
    return edit;
}

QComboBox* NewCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    return combo;
}

// The data rows of a two-column grid (the header row left out) as pairs.
QList<QPair<QString, QString>> Pairs(const TklStringGrid& grid, int rows)
{
    // Row 0 is the header, and rows is an exclusive bound. With rows = 3 the result holds rows 1
    // and 2, and with rows = 1 it is empty.
    QList<QPair<QString, QString>> pairs;
    for (int r = 1; r < rows; ++r)
        pairs.append({ grid.Cells(0, r), grid.Cells(1, r) });
    return pairs;
}

} // namespace

TfrmPdb::TfrmPdb(QWidget* AOwner, TPdbProcMode Mode, const QString& SourcePdb)
    : TklForm(AOwner)
    , L_wPdbProcMode(Mode)
    , FSourcePdb(SourcePdb)
{
    setObjectName(QStringLiteral("frmPdb"));
    setupUi();
}

TfrmPdb* TfrmPdb::Create(TfrmObject& Owner, TPdbProcMode Mode, const QString& SourcePdb)
{
    return TklForm::Create<TfrmPdb>(&Owner, Mode, SourcePdb);
}

// Tabs appear in the order of these calls. Other code finds a page through indexOf or its pointer,
// so it doesn't depend on that order.
QWidget* TfrmPdb::NewPage(const char* name, const QString& caption)
{
    auto* page = new QWidget(pagPdb);
    page->setObjectName(QLatin1String(name));
    pagPdb->addTab(page, caption);
    return page;
}

TklStringGrid* TfrmPdb::NewGrid(QWidget* page, const char* name, const QStringList& headers)
{
    auto* grid = new TklStringGrid(page);
    grid->setObjectName(QLatin1String(name));
    grid->setColCount(2);
    // One header row plus one blank data row, which is the least the loaders and checks count on
    // when they read row 1.
    grid->setRowCount(2);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    grid->setHeader(headers);
    // Editing starts switched off. The select-cell handlers turn it on for the cells that may be
    // typed into at that moment.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The saved cells are the baseline the edit handler below compares with.
    grid->Save();
    grid->installEventFilter(this);
    // An edit counts as a change only when the cell differs from its saved value. A row added
    // after the last Save has no saved value and is compared with an empty string, so opening and
    // leaving a blank cell there doesn't mark the form.
    connect(grid, &TklStringGrid::OnSetEditText, this, [this, grid](int col, int row) {
        if (grid->Cells(col, row) != (row < grid->SaveRowCount() ? grid->GetSaveCells(col, row) : QString()))
            OnChange();
    });
    return grid;
}

void TfrmPdb::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->setIconSize(QSize(16, 16));
    actCompile = new QAction(MainWindowPicture(kCompilePicture), fpdbmsg::Compile, this);
    actCompile->setObjectName(QStringLiteral("actCompile"));
    // The hint holds a short and a long text parted by a bar: for "A|B" the tool tip gets "A" and
    // the status bar gets "B".
    actCompile->setToolTip(fpdbmsg::CompileHint.section(u'|', 0, 0));
    actCompile->setStatusTip(fpdbmsg::CompileHint.section(u'|', 1));
    actExit = new QAction(MainWindowPicture(kExitPicture), fpdbmsg::Exit, this);
    actExit->setObjectName(QStringLiteral("actExit"));
    tolCmd->addActions({ actCompile, actExit });
    tolCmd->addSeparator();
    pnlName = new QWidget(tolCmd);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto* name = new QHBoxLayout(pnlName);
    name->setContentsMargins(4, 0, 4, 0);
    name->addWidget(new QLabel(fpdbmsg::Name, pnlName));
    txtName = NewEdit(pnlName, "txtName", ecUpperCase);
    txtName->setMinimumWidth(200);
    name->addWidget(txtName);
    tolCmd->addWidget(pnlName);
    layout->addWidget(tolCmd);

    pagPdb = new QTabWidget(this);
    pagPdb->setObjectName(QStringLiteral("pagPdb"));
    tabNomal = NewPage("tabNomal", fpdbmsg::NomalPage);
    auto* nomal = new QFormLayout(tabNomal);
    txtUser = NewEdit(tabNomal, "txtUser", ecUpperCase);
    nomal->addRow(fpdbmsg::User, txtUser);
    // The password keeps the case it is typed in.
    txtPassword1 = NewEdit(tabNomal, "txtPassword1", ecNormal);
    txtPassword1->setEchoMode(QLineEdit::Password);
    txtPassword2 = NewEdit(tabNomal, "txtPassword2", ecNormal);
    txtPassword2->setEchoMode(QLineEdit::Password);
    auto* passwords = new QHBoxLayout;
    passwords->addWidget(txtPassword1);
    passwords->addWidget(new QLabel(fpdbmsg::Confirm, tabNomal));
    passwords->addWidget(txtPassword2);
    nomal->addRow(fpdbmsg::Password, passwords);
    txtDefTbsName = NewEdit(tabNomal, "txtDefTbsName", ecUpperCase);
    nomal->addRow(fpdbmsg::DefaultTablespace, txtDefTbsName);

    tabClone = NewPage("tabClone", fpdbmsg::ClonePage);
    auto* clone = new QFormLayout(tabClone);
    cmbSourcePdb = NewCombo(tabClone, "cmbSourcePdb", {});
    clone->addRow(fpdbmsg::SourcePdb, cmbSourcePdb);
    cmbDbLink = NewCombo(tabClone, "cmbDbLink", {});
    clone->addRow(fpdbmsg::DbLink, cmbDbLink);

    tabPlugIn = NewPage("tabPlugIn", fpdbmsg::PlugInPage);
    auto* plugIn = new QFormLayout(tabPlugIn);
    txtXmlFile = NewEdit(tabPlugIn, "txtXmlFile", ecNormal);
    plugIn->addRow(fpdbmsg::XmlFile, txtXmlFile);
    cmbDefChangePath = NewCombo(tabPlugIn, "cmbDefChangePath", { fpdbmsg::None, fpdbmsg::Change });
    plugIn->addRow(fpdbmsg::DefChangePath, cmbDefChangePath);
    grdDefChangePath
        = NewGrid(tabPlugIn, "grdDefChangePath", { QStringLiteral("定義パス"), QStringLiteral("移動後パス") });
    plugIn->addRow(grdDefChangePath);

    tabStorage = NewPage("tabStorage", fpdbmsg::StoragePage);
    auto* storage = new QFormLayout(tabStorage);
    auto* limits = new QGroupBox(fpdbmsg::SizeLimit, tabStorage);
    auto* limitRows = new QFormLayout(limits);
    // The widget pointers are passed by reference, so each call fills the form's own members for
    // one limit row.
    const auto limitRow = [&](const QString& caption, QCheckBox*& check, const char* checkName, TklStrEdit*& size,
                              const char* sizeName, QComboBox*& unit, const char* unitName) {
        auto* row = new QHBoxLayout;
        check = new QCheckBox(fpdbmsg::SetLimit, limits);
        check->setObjectName(QLatin1String(checkName));
        size = NewEdit(limits, sizeName, ecNormal);
        // Nine digits at most keeps the number, up to 999999999, well inside the 64-bit value
        // CheckInput reads. The validator below also lets the field be empty, which CheckInput
        // reads as 0 and refuses if the limit is ticked.
        size->setMaxLength(9);
        size->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), size));
        size->setText(QStringLiteral("0"));
        unit = NewCombo(limits, unitName, kUnits);
        unit->setCurrentText(QStringLiteral("GB"));
        row->addWidget(check);
        row->addWidget(size);
        row->addWidget(unit);
        limitRows->addRow(caption, row);
    };
    limitRow(fpdbmsg::TotalSize, chkSizeLimitTotal, "chkSizeLimitTotal", txtSizeLimitTotal, "txtSizeLimitTotal",
        cmbSizeLimitTotalUnit, "cmbSizeLimitTotalUnit");
    limitRow(fpdbmsg::TempSize, chkSizeLimitTemp, "chkSizeLimitTemp", txtSizeLimitTemp, "txtSizeLimitTemp",
        cmbSizeLimitTempUnit, "cmbSizeLimitTempUnit");
    storage->addRow(limits);
    cmbFileConv = NewCombo(tabStorage, "cmbFileConv", { fpdbmsg::None, fpdbmsg::DirectChange });
    storage->addRow(fpdbmsg::FileConv, cmbFileConv);
    grdFiles = NewGrid(tabStorage, "grdFiles", { QStringLiteral("変換前"), QStringLiteral("変換後") });
    storage->addRow(grdFiles);
    txtCreateDir = NewEdit(tabStorage, "txtCreateDir", ecNormal);
    txtCreateDir->setPlaceholderText(fpdbmsg::DefaultDir);
    storage->addRow(fpdbmsg::CreateDir, txtCreateDir);

    tabSource = NewPage("tabSource", fpdbmsg::SourcePage);
    auto* source = new QVBoxLayout(tabSource);
    source->setContentsMargins(0, 0, 0, 0);
    fraMemo = new TfraMemo(tabSource);
    fraMemo->setObjectName(QStringLiteral("fraMemo"));
    source->addWidget(fraMemo);
    layout->addWidget(pagPdb);
    qrySub = new TklQuery(this);
    qrySub->setObjectName(QStringLiteral("qrySub"));

    connect(actCompile, &QAction::triggered, this, [this] { Compile(actCompile); });
    connect(actExit, &QAction::triggered, this, [this] { FormFrame()->close(); });
    // Connected after the pages are added, because adding the first tab already emits
    // currentChanged.
    connect(pagPdb, &QTabWidget::currentChanged, this, &TfrmPdb::pagPdbChanging);
    connect(cmbFileConv, &QComboBox::activated, this, [this] { RunCommand([this] { cmbFileConvSelect(); }); });
    connect(grdFiles, &QTableWidget::currentCellChanged, this, &TfrmPdb::grdFilesSelectCell);
    connect(grdDefChangePath, &QTableWidget::currentCellChanged, this, &TfrmPdb::grdDefChangePathSelectCell);
    connect(grdDefChangePath, &TklStringGrid::OnSetEditText, this, &TfrmPdb::grdDefChangePathSetEditText);
    // textChanged also fires when code sets a text, so filling these fields marks the form
    // modified. The places that fill them clear the mark afterwards.
    for (TklStrEdit* edit : { txtName, txtUser, txtPassword1, txtPassword2, txtDefTbsName, txtXmlFile,
             txtSizeLimitTotal, txtSizeLimitTemp, txtCreateDir })
        connect(edit, &QLineEdit::textChanged, this, &TfrmPdb::OnChange);
    // activated comes only from the user's choice, so filling a list or setting its index in code
    // leaves the modified mark alone. cmbFileConv isn't in this list because its own handler sets
    // the mark.
    for (QComboBox* combo : { cmbSourcePdb, cmbDbLink, cmbDefChangePath, cmbSizeLimitTotalUnit, cmbSizeLimitTempUnit })
        connect(combo, &QComboBox::activated, this, &TfrmPdb::OnChange);
    for (QCheckBox* check : { chkSizeLimitTotal, chkSizeLimitTemp })
        connect(check, &QCheckBox::toggled, this, &TfrmPdb::OnChange);
    connect(fraMemo->txtSQL, &QsciScintilla::textChanged, this, &TfrmPdb::OnChange);
    resize(640, 480);
}

void TfrmPdb::FormCreate()
{
    CreateTaskButton();
    SetFormImage(this, kPdbPicture);
    setWindowTitle(fpdbmsg::Caption);
    SetTaskCaption(fpdbmsg::TaskCaption);
    SetObjType(kPdbPicture);
    txtName->clear();
    // Just one of the three mode pages stays visible. The storage and source pages are shown in
    // every mode.
    QWidget* modePage = L_wPdbProcMode == ppNomal ? tabNomal : L_wPdbProcMode == ppClone ? tabClone : tabPlugIn;
    {
        // Hiding tabs and changing the current page would emit currentChanged and start the
        // page-leaving logic before the form is filled. With the signal held back, FShownPage has
        // to be set by hand.
        const QSignalBlocker quiet(pagPdb);
        for (QWidget* page : { tabNomal, tabClone, tabPlugIn })
            pagPdb->setTabVisible(pagPdb->indexOf(page), page == modePage);
        pagPdb->setCurrentWidget(modePage);
        FShownPage = pagPdb->currentIndex();
    }
    cmbFileConv->setEnabled(L_wPdbProcMode != ppPlugin);
    // Closes the shared query on each way out, including the aborts and database errors further
    // down.
    const auto done = qScopeGuard([this] { qrySub->close(); });
    txtCreateDir->clear();
    L_wBeforeCreateDir.clear();
    qrySub->setSql(pdbsql::CreateFileDest);
    qrySub->open();
    // The folder in force now is kept for Compile to put back after its run. If the query gives no
    // row, both the kept value and the field stay empty.
    if (!qrySub->eof()) {
        L_wBeforeCreateDir = qrySub->field(1).asString();
        txtCreateDir->setText(L_wBeforeCreateDir);
    }
    qrySub->close();
    qrySub->setSql(pdbsql::SourcePdbs);
    for (qrySub->open(); !qrySub->eof(); qrySub->next())
        cmbSourcePdb->addItem(qrySub->field(0).asString());
    qrySub->close();
    // With no source given the first PDB in the list stays selected. A given name that isn't in
    // the list yields index -1, so nothing is selected and CheckInput asks for a source.
    if (!FSourcePdb.isEmpty())
        cmbSourcePdb->setCurrentIndex(cmbSourcePdb->findText(FSourcePdb));
    cmbDbLink->addItem(fpdbmsg::NoLink);
    // Only the link query gets its own message, which tells the user to close the session first
    // and adds the server's text. Errors from the queries above pass to the caller.
    try {
        qrySub->setSql(pdbsql::DbLinks);
        for (qrySub->open(); !qrySub->eof(); qrySub->next())
            cmbDbLink->addItem(qrySub->field(0).asString());
    } catch (const platform::db::DatabaseError& error) {
        ShowMessageBox(
            fpdbmsg::CloseSession + QStringLiteral("\r\n\r\n") + QString::fromUtf8(error.what()), MB_OK | MB_ICONERROR);
        Abort();
    }
    cmbDbLink->setCurrentIndex(0);
    if (L_wPdbProcMode == ppClone && cmbSourcePdb->count() == 0) {
        ShowMessageBox(fpdbmsg::NoReadOnlyPdb, MB_OK | MB_ICONWARNING);
        // Setting the folder text above may already have marked the form, though the user has
        // entered nothing.
        SetModified(false);
        Abort();
    }
    fraMemo->ShowData();
    pagPdbChange();
}

// The work after the base call is done on the first show only, so showing the window again keeps
// the modified mark as it is.
void TfrmPdb::showEvent(QShowEvent* event)
{
    TklForm::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    for (QAction* action : tolCmd->actions()) {
        // The last action holds the name panel, which keeps its own width.
        if (QWidget* button = tolCmd->widgetForAction(action); button && action != tolCmd->actions().last())
            button->setMinimumWidth(kToolButtonWidth);
    }
    // Drops the marks that filling the fields has raised, so from here on the mark stands for the
    // user's changes.
    SetModified(false);
}

bool TfrmPdb::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        for (TklStringGrid* grid : { grdFiles, grdDefChangePath }) {
            if (watched != grid)
                continue;
            // The widget already has its new size when the resize event arrives. Both columns
            // share what is left after the margin: a grid 632 wide gives (632 - 32) / 2 = 300 for
            // each.
            const int width = qRound((grid->width() - kGridMargin) / 2.0);
            grid->setColumnWidth(0, width);
            grid->setColumnWidth(1, width);
        }
    }
    return TklForm::eventFilter(watched, event);
}

void TfrmPdb::OnChange()
{
    SetModified(true);
}

// Takes a snapshot of the fields without checking them. Names and the XML path are trimmed, but
// the password is taken exactly as typed, since blanks in it count.
TPdbDefinition TfrmPdb::Definition() const
{
    TPdbDefinition definition;
    definition.Mode = L_wPdbProcMode;
    definition.Name = txtName->text().trimmed();
    definition.User = txtUser->text().trimmed();
    definition.Password = txtPassword1->text();
    definition.DefaultTablespace = txtDefTbsName->text().trimmed();
    definition.SourcePdb = cmbSourcePdb->currentText();
    // Index 0 is the entry for no link and becomes an empty string, as does an index of -1.
    definition.DbLink = cmbDbLink->currentIndex() > 0 ? cmbDbLink->currentText() : QString();
    definition.XmlFile = txtXmlFile->text().trimmed();
    definition.ConvertSourcePaths = cmbDefChangePath->currentText() != fpdbmsg::None;
    // The last row of this grid is the blank one to type into, so it is left out. The file grid
    // below has no such row and is read to its end.
    definition.SourcePaths = Pairs(*grdDefChangePath, grdDefChangePath->RowCount() - 1);
    definition.LimitTotal = chkSizeLimitTotal->isChecked();
    definition.TotalSize = txtSizeLimitTotal->text();
    definition.TotalUnit = cmbSizeLimitTotalUnit->currentText();
    definition.LimitTemp = chkSizeLimitTemp->isChecked();
    definition.TempSize = txtSizeLimitTemp->text();
    definition.TempUnit = cmbSizeLimitTempUnit->currentText();
    definition.ConvertFileNames = cmbFileConv->currentText() != fpdbmsg::None;
    definition.FileNames = Pairs(*grdFiles, grdFiles->RowCount());
    return definition;
}

QStringList TfrmPdb::Statement() const
{
    const TSqlWaitCursor cursor;
    return BuildPdbStatement(Definition(), FormatOption.Indent);
}

// Always returns false, so a check can refuse and leave in one statement. Pass a null page for a
// field that is visible on every page, such as the name in the toolbar.
bool TfrmPdb::Refuse(const QString& message, QWidget* page, QWidget* field)
{
    ShowMessageBox(message, MB_OK | MB_ICONWARNING);
    if (page && pagPdb->currentWidget() != page) {
        // The flag keeps pagPdbChanging from asking about changes while the code itself moves to
        // the faulty field. FShownPage and the page refresh, which that handler would otherwise
        // see to, are therefore done here.
        FChangingPage = true;
        pagPdb->setCurrentWidget(page);
        FShownPage = pagPdb->currentIndex();
        FChangingPage = false;
        pagPdbChange();
    }
    field->setFocus();
    return false;
}

// Stops at the first failing check, with the name first, then the fields of the mode, then the
// storage settings. Compile calls it from the source page too, so the fields must be complete even
// when the text there is what runs.
bool TfrmPdb::CheckInput()
{
    if (txtName->text().trimmed().isEmpty())
        return Refuse(fpdbmsg::NameMissing, nullptr, txtName);
    if (L_wPdbProcMode == ppNomal) {
        if (txtUser->text().trimmed().isEmpty())
            return Refuse(fpdbmsg::UserMissing, tabNomal, txtUser);
        if (txtPassword1->text().isEmpty())
            return Refuse(fpdbmsg::PasswordMissing, tabNomal, txtPassword1);
        if (txtPassword2->text().isEmpty())
            return Refuse(fpdbmsg::PasswordMissing, tabNomal, txtPassword2);
        if (txtPassword1->text() != txtPassword2->text())
            return Refuse(fpdbmsg::PasswordMismatch, tabNomal, txtPassword2);
    }
    if (L_wPdbProcMode == ppClone && cmbSourcePdb->currentText().isEmpty())
        return Refuse(fpdbmsg::SourceMissing, tabClone, cmbSourcePdb);
    if (L_wPdbProcMode == ppPlugin) {
        if (txtXmlFile->text().trimmed().isEmpty())
            return Refuse(fpdbmsg::XmlMissing, tabPlugIn, txtXmlFile);
        if (cmbDefChangePath->currentText() == fpdbmsg::Change) {
            // At least one row above the input row is needed, and in each the two paths must be
            // both filled or both blank. With 4 rows the input row is 3 and rows 1 and 2 are
            // checked; with 2 rows there is nothing to convert and the input is refused.
            const int inputRow = grdDefChangePath->RowCount() - 1;
            bool complete = inputRow > 1;
            for (int r = 1; r < inputRow; ++r)
                complete
                    = complete && grdDefChangePath->Cells(0, r).isEmpty() == grdDefChangePath->Cells(1, r).isEmpty();
            if (!complete)
                return Refuse(fpdbmsg::DefChangePathMissing, tabPlugIn, grdDefChangePath);
        }
    }
    // An empty or zero size reads as 0 and is refused, but only while its limit is ticked.
    if (chkSizeLimitTotal->isChecked() && txtSizeLimitTotal->text().toLongLong() <= 0)
        return Refuse(fpdbmsg::TotalMissing, tabStorage, txtSizeLimitTotal);
    if (chkSizeLimitTemp->isChecked() && txtSizeLimitTemp->text().toLongLong() <= 0)
        return Refuse(fpdbmsg::TempMissing, tabStorage, txtSizeLimitTemp);
    if (cmbFileConv->currentText() == fpdbmsg::DirectChange) {
        // The first data row needs both names, so an unfilled grid is refused. In later rows the
        // new name is required only where there is an old one.
        bool complete = !grdFiles->Cells(0, 1).isEmpty() && !grdFiles->Cells(1, 1).isEmpty();
        for (int r = 2; r < grdFiles->RowCount(); ++r)
            complete = complete && (grdFiles->Cells(0, r).isEmpty() || !grdFiles->Cells(1, r).isEmpty());
        if (!complete)
            return Refuse(fpdbmsg::FilesMissing, tabStorage, grdFiles);
    }
    return true;
}

// Lets a database error through. Both callers catch it, because they react differently.
void TfrmPdb::SetSessionCreateDir(const QString& folder)
{
    qrySub->setSql(pdbsql::SetCreateFileDest(folder));
    qrySub->execSql();
}

void TfrmPdb::Compile(QObject*)
{
    RunCommand([this] {
        // A grid cell or field still being edited has to hand over its text first, or the check
        // and the statement would use the old value.
        CommitActiveControlEdit();
        if (!CheckInput())
            return;
        // The folder goes to the server before the script, so a folder it refuses is reported and
        // gets the focus while no PDB statement has run yet. The restore below is set up only once
        // this has succeeded.
        try {
            SetSessionCreateDir(txtCreateDir->text().trimmed());
        } catch (const platform::db::DatabaseError& error) {
            ShowMessageBox(QString::fromUtf8(error.what()) + QStringLiteral("\r\n\r\n") + fpdbmsg::FolderOnServer,
                MB_OK | MB_ICONERROR);
            txtCreateDir->setFocus();
            return;
        }
        // The session's creation folder is put back whatever the run gives, also when its restore is all that
        // fails.
        const auto restore = qScopeGuard([this] {
            // This runs in the guard's destructor, where an exception that got out would end the
            // program, so the error is shown here.
            try {
                SetSessionCreateDir(L_wBeforeCreateDir);
            } catch (const platform::db::DatabaseError& error) {
                ShowException(error);
            }
        });
        const QString name = txtName->text().trimmed();
        // On the source page the text as it stands there is run, including manual edits. On any
        // other page the statement is built afresh from the fields.
        QStringList script = pagPdb->currentWidget() == tabSource ? SourceStatement() : Statement();
        // The script must end with a line holding just a slash. The empty test comes first because
        // last() may not be called on an empty list.
        if (script.isEmpty() || script.last().trimmed() != u"/")
            script.append(QStringLiteral("/"));
        // Any other result leaves the window open with its input and its modified mark, so the
        // user can correct it and try again.
        if (ApplyDDLScript(Connection(), script, QString(), name, {}) != TDDLApplyResult::Applied)
            return;
        ShowMessageBox(name + fpdbmsg::Created, MB_OK | MB_ICONINFORMATION);
        // Cleared before closing, since what was entered has now been carried out.
        SetModified(false);
        emit Created();
        FormFrame()->close();
    });
}

QString TfrmPdb::ChangesQuestion() const
{
    return fpdbmsg::ConfirmCreate;
}

TfrmObject& TfrmPdb::Connection() const
{
    // The owner form must be a TfrmObject, which Create requires by its parameter type. For
    // another form the cast gives null, and the result is dereferenced unchecked.
    return *qobject_cast<TfrmObject*>(OwnerForm());
}

QStringList TfrmPdb::SourceStatement() const
{
    // The source page shows the password masked; where the mask still stands, the password typed goes in.
    static const QRegularExpression mask(
        QStringLiteral(R"((IDENTIFIED\s+BY\s+)\*\*\*\*\*)"), QRegularExpression::CaseInsensitiveOption);
    // The real password goes only into this list, and the editor keeps showing the mask.
    QStringList lines = fraMemo->txtSQL->Lines();
    const QString password = QuoteText(txtPassword1->text(), u'"');
    // The first match in each line is replaced by position, keeping the spacing as written:
    // IDENTIFIED BY ***** with the password Abc1 becomes IDENTIFIED BY "Abc1". The password goes
    // in as plain text, so a backslash and digit in it isn't read as a group reference. A line
    // where the user has typed over the mask doesn't match and stays as it is.
    for (QString& line : lines) {
        const QRegularExpressionMatch m = mask.match(line);
        if (m.hasMatch())
            line.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + password);
    }
    return lines;
}

// currentChanged arrives when the tab has already switched, so staying on the old page means
// switching back to it. FShownPage holds the page being left until the move is accepted.
void TfrmPdb::pagPdbChanging(int index)
{
    if (FChangingPage || index == FShownPage)
        return;
    // Showing the source page clears the mark, so a mark found here comes from a change made since
    // the text was built.
    if (FShownPage == pagPdb->indexOf(tabSource) && Modified()) {
        switch (ShowMessageBox(fpdbmsg::ConfirmCreate, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            Compile(pagPdb);
            break;
        case IDNO:
            SetModified(false);
            break;
        default:
            break;
        }
        // A mark that is still set means the user cancelled or the creation didn't go through, and
        // a hidden frame means it succeeded and closed. In each case the move is dropped, with the
        // flag keeping this handler from answering its own page switch.
        if (Modified() || !FormFrame()->isVisible()) {
            FChangingPage = true;
            pagPdb->setCurrentIndex(FShownPage);
            FChangingPage = false;
            return;
        }
    }
    FShownPage = index;
    RunCommand([this] { pagPdbChange(); });
}

// Rebuilds the source text each time that page is shown, replacing what was in the editor. For
// other pages there is nothing to prepare.
void TfrmPdb::pagPdbChange()
{
    setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { setUpdatesEnabled(true); });
    if (pagPdb->currentWidget() != tabSource)
        return;
    fraMemo->txtSQL->SetLines(MaskedLines(Statement()));
    // Without this, undo could bring back the text of an earlier build that no longer fits the
    // fields.
    fraMemo->txtSQL->ClearUndo();
    // Has to come after SetLines, whose textChanged signal marks the form modified.
    SetModified(false);
}

void TfrmPdb::cmbFileConvSelect()
{
    SetModified(true);
    // More than one data row means the list was loaded before, and choosing the entry again then
    // keeps the names already typed.
    if (cmbFileConv->currentText() != fpdbmsg::DirectChange || grdFiles->RowCount() > 2)
        return;
    // A new PDB takes its files from the seed, so those are the names to convert unless another
    // PDB is being cloned.
    QString source = QStringLiteral("PDB$SEED");
    if (L_wPdbProcMode == ppClone) {
        if (cmbSourcePdb->currentText().isEmpty()) {
            ShowMessageBox(fpdbmsg::NoSourceChosen, MB_OK | MB_ICONWARNING);
            // The choice goes back to no conversion, as there is no file list to go with it.
            // Setting the index in code doesn't emit activated, so this handler isn't entered
            // again.
            cmbFileConv->setCurrentIndex(0);
            Abort();
        }
        source = cmbSourcePdb->currentText();
    }
    // Parameter creation is on for this statement alone. The guard turns it off again even after
    // an error, because the same query object runs the form's other statements.
    const auto done = qScopeGuard([this] {
        qrySub->close();
        qrySub->setParamCreation(false);
    });
    qrySub->setParamCreation(true);
    qrySub->setSql(pdbsql::SourceFiles);
    qrySub->paramByName(QStringLiteral("PDB_NAME")).setAsWideString(source);
    for (qrySub->open(); !qrySub->eof(); qrySub->next()) {
        // The first file goes into the blank row 1 that the grid starts with, and later ones each
        // add a row: at a row count of 2 the second file gets row 2 and the count becomes 3.
        int row = 1;
        if (!grdFiles->Cells(0, 1).isEmpty()) {
            row = grdFiles->RowCount();
            grdFiles->setRowCount(row + 1);
        }
        grdFiles->setCells(0, row, qrySub->field(0).asString());
    }
    for (int r = 1; r < grdFiles->RowCount(); ++r)
        grdFiles->setCells(1, r, CloneFileName(grdFiles->Cells(0, r)));
    // Makes the proposed names the new baseline, so only a departure from them counts as an edit.
    grdFiles->Save();
}

// Edit triggers apply to a whole grid, so they are set anew each time the current cell moves.
void TfrmPdb::grdFilesSelectCell(int row, int col)
{
    // Only the new name can be typed, never the server's own file name. Row 1 also needs a file in
    // it, since that row exists even before the list is loaded.
    const bool editable = col == 1 && cmbFileConv->currentText() == fpdbmsg::DirectChange
        && (row > 1 || !grdFiles->Cells(0, 1).isEmpty());
    grdFiles->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

void TfrmPdb::grdDefChangePathSelectCell(int, int)
{
    grdDefChangePath->setEditTriggers(cmbDefChangePath->currentText() == fpdbmsg::Change
            ? QAbstractItemView::AllEditTriggers
            : QAbstractItemView::NoEditTriggers);
}

// Text in row 1 of a 2-row grid makes it 3 rows. The grid only grows, so a row that is cleared
// again stays as a blank pair, which CheckInput accepts.
void TfrmPdb::grdDefChangePathSetEditText(int, int row)
{
    // The grid always ends with one empty row to type into.
    if (row == grdDefChangePath->RowCount() - 1
        && !(grdDefChangePath->Cells(0, row).isEmpty() && grdDefChangePath->Cells(1, row).isEmpty()))
        grdDefChangePath->setRowCount(row + 2);
}

// Completion borrows qrySub as well, so no other read on it may be in progress when this runs.
void TfrmPdb::WMCodeAssist(int x, int y)
{
    TfrmObject& connection = Connection();
    RunCommand([&] {
        RunCodeAssist(fraMemo->txtSQL, this, *qrySub, connection.dbsMain.params().userName(), connection.DBVer,
            connection.DBAMODE, x, y);
    });
}

// If the key can't be opened the window keeps the size it has. SaveFormSettings must use the same
// key for the size to be found again.
void TfrmPdb::LoadFormSettings()
{
    TklRegistry reg;
    if (reg.openKey(FormSettingsKey(QStringLiteral("PDB")), false))
        ReadFormSize(reg);
}

void TfrmPdb::SaveFormSettings()
{
    TklRegistry reg;
    if (reg.openKey(FormSettingsKey(QStringLiteral("PDB")), true))
        WriteFormSize(reg);
}
