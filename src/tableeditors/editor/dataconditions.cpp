/*
 * Lets a user narrow and order the rows of a database object, turns the inputs into a SELECT and
 * opens it in a result frame. ShowColumns fills the condition grid and the column types that
 * BuildDataSQL later passes to BuildDataSelect. OpenData prepares that statement, lets
 * SyncParamGrid match the bind grid to its parameters and opens the frame unless bind values are
 * still to be typed. The panel does not reload by itself: ExecRequested and ShowRequested leave
 * that to the editor. FShowFld holds the columns to select and is carried over from one load to
 * the next.
 */
#include "tableeditors/editor/dataconditions.h"

#include "connections/fobject.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "controls/rdata.h"
#include "platform/db/param.h"
#include "shell/forms/ffldlist.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/serverfeatures.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/klmrulist.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "tableeditors/editor/autoquote.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace dataconditionsmsg {
const QString Exec = QStringLiteral("データを表示");
const QString Field = QStringLiteral("表示項目の指定");
const QString Where = QStringLiteral("抽出条件・ソート順設定");
const QString WhereClear = QStringLiteral("抽出条件・ソート順設定クリア");
const QString ExecSQL = QStringLiteral("指定した条件のSELECT文をクリップボードに出力");
const QString Condition = QStringLiteral(" 条件");
const QString Record = QStringLiteral("表示件数");
// The order must follow TConditionCell, as must kWhereWidths. The sign of a bound is read from the
// value's side: a value under ≦ is at or below the column, so it becomes column >= value.
const QStringList WhereHeader { QStringLiteral("項目名"), QStringLiteral("＝(一致)"), QStringLiteral("＜＞(不一致)"),
    QStringLiteral("≦(下限値)"), QStringLiteral("≧(上限値)"), QStringLiteral("LIKE(部分一致)"),
    QStringLiteral("ソート順序") };
const QStringList ParamHeader { QStringLiteral("バインド変数名"), QStringLiteral("値") };
const QString RecordInvalid = QStringLiteral("表示件数には1以上の整数を入力して下さい。");
const QString ConfirmWhereClear = QStringLiteral("抽出条件・ソート順をクリアしますか？");
const QString Copied = QStringLiteral("指定した条件のSELECT文を、\nクリップボードに出力しました。");
const QString EnterBinds = QStringLiteral("バインド変数値を入力して下さい。");
} // namespace dataconditionsmsg

namespace picture {
constexpr int Exec = 28;
constexpr int Field = 12;
constexpr int Where = 96;
constexpr int WhereClear = 117;
constexpr int ExecSQL = 10;
} // namespace picture

constexpr int kWhereWidths[] = { 200, 120, 120, 120, 120, 120, 80 };
constexpr int kParamWidths[] = { 120, 134 };
constexpr int kRowHeight = 18;
// Used both for the entries the drop-down shows at once and for the entries saved.
constexpr int kHistoryLength = 20;
constexpr int kRecordDigits = 9;
// The types whose condition values are quoted: exactly these, and any date or timestamp type.
const QStringList kQuotedTypes { QStringLiteral("CHAR"), QStringLiteral("VARCHAR"), QStringLiteral("VARCHAR2"),
    QStringLiteral("NCHAR"), QStringLiteral("NVARCHAR2"), QStringLiteral("RAW"), QStringLiteral("VIRTUAL") };

// Whether a condition typed for a column of this type is quoted into a literal when the page reloads.
bool quotesCondition(const QString& type, const QString& cell)
{
    // A cell that already starts with a quote is left alone, so a condition quoted on one reload
    // is not quoted again on the next.
    if (cell.isEmpty() || cell.startsWith(u'\'') || IsSqlValueExpression(cell))
        return false;
    if (kQuotedTypes.contains(type))
        return true;
    // For dates a conversion inside a longer expression counts too: TO_DATE(:D) + 1 does not end
    // in a parenthesis, so IsSqlValueExpression rejects it, yet it must not become a literal.
    const QString upper = cell.toUpper();
    return (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIMESTAMP")))
        && !upper.contains(QLatin1String("TO_DATE")) && !upper.contains(QLatin1String("TO_TIMESTAMP"));
}

} // namespace

TklStringGrid* NewEditorGrid(QWidget* parent, const QString& name, const QStringList& header, int fixedCols)
{
    auto* grid = new TklStringGrid(parent);
    grid->setObjectName(name);
    grid->setColCount(int(header.size()));
    grid->setFixedRows(1);
    grid->setFixedCols(fixedCols);
    grid->setRowCount(2);
    grid->setHeader(header);
    grid->setGridMode(geAccess);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    return grid;
}

TDataConditionPanel::TDataConditionPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlWhere"));
    setupUi();
}

void TDataConditionPanel::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FTop = new QWidget(this);
    auto* top = new QHBoxLayout(FTop);
    top->setContentsMargins(0, 0, 0, 0);
    tolField = new QToolBar(FTop);
    tolField->setObjectName(QStringLiteral("tolField"));
    tolField->setIconSize(QSize(16, 16));
    const auto tool = [this](int image, const QString& hint) {
        QAction* action = tolField->addAction(MainWindowPicture(image), QString());
        action->setToolTip(hint);
        action->setStatusTip(hint);
        return action;
    };
    btnExec = tool(picture::Exec, dataconditionsmsg::Exec);
    btnField = tool(picture::Field, dataconditionsmsg::Field);
    btnWhere = tool(picture::Where, dataconditionsmsg::Where);
    btnWhere->setCheckable(true);
    btnGrdWhereClear = tool(picture::WhereClear, dataconditionsmsg::WhereClear);
    btnExecSQL = tool(picture::ExecSQL, dataconditionsmsg::ExecSQL);
    top->addWidget(tolField);
    pnlWhere3 = new QWidget(FTop);
    pnlWhere3->setObjectName(QStringLiteral("pnlWhere3"));
    auto* where3 = new QHBoxLayout(pnlWhere3);
    where3->setContentsMargins(4, 0, 4, 0);
    where3->addWidget(new QLabel(dataconditionsmsg::Condition, pnlWhere3));
    cmbWhere = new TklComboBox(pnlWhere3);
    cmbWhere->setObjectName(QStringLiteral("cmbWhere"));
    cmbWhere->setEditable(true);
    cmbWhere->setMaxVisibleItems(kHistoryLength);
    // Enter must not add an entry by itself; PutOnTopOfHistory decides what enters the list.
    cmbWhere->setInsertPolicy(QComboBox::NoInsert);
    where3->addWidget(cmbWhere, 1);
    where3->addWidget(new QLabel(dataconditionsmsg::Record, pnlWhere3));
    txtRecord = new TklNumEdit(pnlWhere3);
    txtRecord->setObjectName(QStringLiteral("txtRecord"));
    txtRecord->setMaxLength(kRecordDigits);
    txtRecord->setMaximumWidth(90);
    where3->addWidget(txtRecord);
    top->addWidget(pnlWhere3, 1);
    layout->addWidget(FTop);

    spl2 = new QSplitter(Qt::Horizontal, this);
    spl2->setObjectName(QStringLiteral("spl2"));
    grdWhere = NewEditorGrid(spl2, QStringLiteral("grdWhere"), dataconditionsmsg::WhereHeader, 1);
    for (int c = 0; c < cdCellCount; ++c)
        grdWhere->setColumnWidth(c, kWhereWidths[c]);
    grdParam = NewEditorGrid(spl2, QStringLiteral("grdParam"), dataconditionsmsg::ParamHeader, 1);
    for (int c = 0; c < 2; ++c)
        grdParam->setColumnWidth(c, kParamWidths[c]);
    grdParam->horizontalHeader()->setStretchLastSection(true);
    // SyncParamGrid takes the hidden state as a sign that the bind values have not been asked for
    // yet.
    grdParam->hide();
    layout->addWidget(spl2, 1);

    connect(btnExec, &QAction::triggered, this, &TDataConditionPanel::ExecRequested);
    connect(btnField, &QAction::triggered, this, [this] { RunCommand([this] { btnFieldClick(); }); });
    connect(btnWhere, &QAction::triggered, this, &TDataConditionPanel::btnWhereClick);
    connect(btnGrdWhereClear, &QAction::triggered, this, &TDataConditionPanel::btnGrdWhereClearClick);
    connect(btnExecSQL, &QAction::triggered, this, [this] { RunCommand([this] { btnExecSQLClick(); }); });
    connect(cmbWhere->lineEdit(), &QLineEdit::returnPressed, this, &TDataConditionPanel::ShowRequested);
    connect(txtRecord, &QLineEdit::returnPressed, this, &TDataConditionPanel::ShowRequested);
}

void TDataConditionPanel::Init(TfrmObject* connection, const QString& schema, const QString& name, int rows)
{
    FConnection = connection;
    FSchema = schema;
    FName = name;
    if (rows > 0)
        txtRecord->setText(QString::number(rows));
    btnWhere->setChecked(GlobalOption.ShowWhereGrid);
    // setChecked does not emit triggered, so the layout for the button's state has to be applied
    // by hand.
    btnWhereClick();
    QStringList history;
    LoadMruList(schema, name, history);
    cmbWhere->addItems(history);
    // Filling an empty combo box selects its first entry, which would make a saved condition part
    // of the next SELECT; index -1 leaves the field blank.
    cmbWhere->setCurrentIndex(-1);
}

void TDataConditionPanel::ShowColumns(const QString& schema, const QString& name, const QList<TColumn>& columns)
{
    FSchema = schema;
    FName = name;
    // What was typed is kept by column name, not by row, so it follows a column that changed its
    // place. A column renamed or dropped loses its conditions.
    QHash<QString, QStringList> typed;
    for (int row = 1; row < grdWhere->RowCount(); ++row) {
        QStringList cells;
        for (int c = cdEqual; c < cdCellCount; ++c)
            cells.append(grdWhere->Cells(c, row));
        typed.insert(grdWhere->Cells(cdColumn, row), cells);
    }
    const QSignalBlocker blocker(grdWhere);
    grdWhere->Clear();
    grdWhere->setRowCount(std::max(int(columns.size()) + 1, 2));
    FColumnTypes.clear();
    QStringList names;
    int row = 1;
    for (const TColumn& column : columns) {
        FColumnTypes.insert(column.Name, column.Type);
        names.append(column.Name);
        grdWhere->setCells(cdColumn, row, column.Name);
        const QStringList cells = typed.value(column.Name);
        for (int c = cdEqual; c < cdCellCount; ++c) {
            // A column that was not there before has no saved cells, and value() then gives empty
            // strings. The sort cell is exempt from quoting because it holds a position.
            QString cell = cells.value(c - cdEqual);
            if (c != cdSort && GlobalOption.WhereAutoQuote && quotesCondition(column.Type, cell))
                cell = QuoteLiteral(cell);
            grdWhere->setCells(c, row, cell);
        }
        ++row;
    }
    // A choice of columns survives the reload, and a new column does not join it: with A and B
    // shown and A and C loaded, only A is shown. An empty list, at first or after
    // ClearShownColumns, takes all columns.
    FShowFld.removeIf([&names](const QString& shown) { return !names.contains(shown); });
    if (FShowFld.isEmpty())
        FShowFld = names;
}

// Reads the inputs, has BuildDataSelect compose the text and writes the renumbered sort positions
// back into the grid. The row count is only checked here; it is not part of the statement, and
// OpenData hands it to the frame.
QString TDataConditionPanel::BuildDataSQL()
{
    const QString rowCount = txtRecord->text().trimmed();
    // An empty field is accepted. Text that is not a number converts to 0 and is refused together
    // with 0 and negative numbers.
    if (!rowCount.isEmpty() && rowCount.toLongLong() <= 0) {
        ShowMessageBox(dataconditionsmsg::RecordInvalid, MB_OK | MB_ICONWARNING);
        txtRecord->setFocus();
        Abort();
    }
    TDataPageInput input;
    input.Schema = FSchema;
    input.Table = FName;
    input.ShownColumns = FShowFld;
    input.ColumnTypes = FColumnTypes;
    for (int row = 1; row < grdWhere->RowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < cdCellCount; ++c)
            cells.append(grdWhere->Cells(c, row));
        input.Conditions.append(cells);
    }
    input.FreeCondition = cmbWhere->currentText();
    input.TableRows = FTableRows;
    input.ForClipboard = WhereCopy;
    input.DateFormat = GlobalOption.DateFormat;
    input.ClobToChar = GlobalOption.CLOB_TO_CHAR;
    const TDataPageSelect select = BuildDataSelect(input);
    // Condition row 0 is grid row 1, below the header. A sort cell that named no position comes
    // back empty.
    for (int row = 1; row < grdWhere->RowCount(); ++row)
        grdWhere->setCells(cdSort, row, select.SortCells.value(row - 1));
    if (!input.FreeCondition.isEmpty())
        PutOnTopOfHistory(input.FreeCondition);
    return select.Sql;
}

// Moves the condition to the top of the list, or adds it there, and saves the list under the
// present schema and name.
void TDataConditionPanel::PutOnTopOfHistory(const QString& condition)
{
    const QSignalBlocker blocker(cmbWhere);
    // Going backwards keeps the indexes still to be visited valid after a removal.
    for (int i = cmbWhere->count() - 1; i >= 0; --i) {
        if (cmbWhere->itemText(i) == condition)
            cmbWhere->removeItem(i);
    }
    cmbWhere->insertItem(0, condition);
    cmbWhere->setCurrentIndex(0);
    QStringList history;
    for (int i = 0; i < cmbWhere->count() && i < kHistoryLength; ++i)
        history.append(cmbWhere->itemText(i));
    SaveMruList(FSchema, FName, history);
}

// Works in two passes. When the grid was hidden or its rows or names no longer fit the parameters,
// it is brought into line and the answer is false, with nothing bound. A later call that finds the
// grid unchanged binds what the cells hold, empty cells included.
bool TDataConditionPanel::SyncParamGrid(platform::db::ParamList& params)
{
    if (params.isEmpty()) {
        grdParam->hide();
        return true;
    }
    bool changed = false;
    if (grdParam->isHidden()) {
        const int width = spl2->width() / 3;
        spl2->setSizes({ spl2->width() - width, width });
        changed = true;
    }
    if (grdParam->RowCount() != params.count() + 1) {
        grdParam->setRowCount(params.count() + 1);
        changed = true;
    }
    grdParam->setHeader(dataconditionsmsg::ParamHeader);
    for (int i = 0; i < params.count(); ++i) {
        const int row = i + 1;
        // Names are compared row by row, so a value stays only while its variable keeps its place.
        if (grdParam->Cells(0, row) != params[i].name()) {
            grdParam->setCells(1, row, QString());
            changed = true;
        }
        grdParam->setCells(0, row, params[i].name());
    }
    grdParam->setCurrentCell(1, 1);
    grdParam->show();
    if (changed) {
        if (TMainWindowAccess* main = MainWindow())
            main->SetStatusText(dataconditionsmsg::EnterBinds);
        return false;
    }
    for (int i = 0; i < params.count(); ++i) {
        const QString value = grdParam->Cells(1, i + 1);
        if (OciVersion < kWideBindClient)
            params[i].setAsString(value);
        else
            params[i].setAsWideString(value);
    }
    return true;
}

void TDataConditionPanel::OpenData(TfraData& frame)
{
    frame.TableName = FSchema + u'.' + FName;
    frame.setSQL(BuildDataSQL());
    if (frame.SQL().isEmpty())
        return;
    frame.setRowLimitText(txtRecord->text());
    // The bind variables are taken from the prepared statement, so Prepare has to come before
    // SyncParamGrid.
    frame.Prepare();
    if (SyncParamGrid(frame.query().params()))
        frame.Open();
}

void TDataConditionPanel::SelectFirstCondition()
{
    grdWhere->setCurrentCell(cdEqual, 1);
}

void TDataConditionPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FSized)
        return;
    // Before the first show the splitter may not have its real height, so the split is computed
    // again here, once; later shows leave a split the user has dragged.
    FSized = true;
    btnWhereClick();
}

// The grid shown: the panel takes a third of its splitter's height; hidden: only its top row.
void TDataConditionPanel::btnWhereClick()
{
    const bool shown = btnWhere->isChecked();
    spl2->setVisible(shown);
    btnGrdWhereClear->setVisible(shown);
    btnExecSQL->setVisible(shown);
    // With the grid hidden the maximum height stops the splitter from stretching the panel beyond
    // its top row.
    setMaximumHeight(shown ? QWIDGETSIZE_MAX : FTop->sizeHint().height());
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    if (!splitter)
        return;
    const int height = splitter->height();
    // With a splitter height of 600 and the grid shown, the panel gets 200 and the other part 400.
    const int panel = shown ? height / 3 : FTop->sizeHint().height();
    QList<int> sizes(splitter->count(), 0);
    const int index = splitter->indexOf(this);
    for (int i = 0; i < sizes.size(); ++i)
        sizes[i] = i == index ? panel : std::max(height - panel, 0);
    splitter->setSizes(sizes);
}

void TDataConditionPanel::btnGrdWhereClearClick()
{
    if (ShowMessageBox(dataconditionsmsg::ConfirmWhereClear, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    for (int row = 1; row < grdWhere->RowCount(); ++row) {
        // Starts after the column name, which stays. The sort cells are cleared too, while the
        // free condition is not touched.
        for (int c = cdEqual; c < cdCellCount; ++c)
            grdWhere->setCells(c, row, QString());
    }
}

void TDataConditionPanel::btnExecSQLClick()
{
    WhereCopy = true;
    // The guard resets the flag even when BuildDataSQL leaves through Abort; otherwise the next
    // SELECT for a table's rows would lack ROWID.
    const auto clear = qScopeGuard([this] { WhereCopy = false; });
    QApplication::clipboard()->setText(BuildDataSQL());
    ShowMessageBox(dataconditionsmsg::Copied, MB_OK | MB_ICONINFORMATION);
}

void TDataConditionPanel::btnFieldClick()
{
    if (!FConnection)
        return;
    TfrmFieldList::ShowWindow(FConnection, FConnection->dbsMain, FSchema, FName, FShowFld);
    emit ExecRequested();
}
