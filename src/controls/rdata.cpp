#include "controls/rdata.h"
#include "shell/forms/sqlwaitcursor.h"

#include "controls/flob.h"
#include "controls/klinifile.h"

#include "shell/forms/fmemo.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/klsub.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/records/compositerows.h"
#include "platform/db/records/rowidselect.h"
#include "platform/db/timestampvalue.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolBar>

using platform::db::CompositeRows;
using platform::db::DatabaseError;
using platform::db::DataSet;
using platform::db::FieldType;
using platform::db::TimestampValue;

namespace {

// The frame's messages.
const QString kNotWritable = QStringLiteral("この結果セットには書き込み出来ません。");
const QString kNoAggregate = QStringLiteral("集計情報を求めることができません。");
const QString kNoRecords = QStringLiteral("レコードがありません");
const QString kUnpostedEdit = QStringLiteral("編集中のデータは保存されていません。\r\n保存しますか？\r\n"
                                             "［はい］保存　［いいえ］破棄　［キャンセル］閉じない");
const QString kAskCopy = QStringLiteral("結果をクリップボードにコピーしますか？");
const QString kCopyTitles = QStringLiteral("見出しを出力する");
const QString kCopyComma = QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)");
const QString kCopied = QStringLiteral("クリップボードに出力しました。");
const QString kCopyStopped = QStringLiteral("中断しました。%1 件をクリップボードに出力しました。");
const QString kRowLimitNotNumber = QStringLiteral("件数には整数を指定してください。");

bool isLobKind(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Clob || type == FieldType::NClob
        || type == FieldType::LongString || type == FieldType::WideLongString || type == FieldType::LongBytes
        || type == FieldType::Bytes || type == FieldType::BFile;
}

bool isCharacterKind(FieldType type)
{
    return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::WideString
        || type == FieldType::FixedWideChar;
}

bool isDateKind(FieldType type)
{
    return type == FieldType::DateTime || type == FieldType::Timestamp;
}

bool isMemoKind(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Clob || type == FieldType::NClob
        || type == FieldType::LongString || type == FieldType::WideLongString || type == FieldType::LongBytes;
}

// Scans SQL text for literals, quoted names and comments.
struct SqlScanner
{
    const QString& text;
    qsizetype i = 0;

    // Skips a literal or quoted name starting at i; true when one was skipped.
    bool skipQuoted()
    {
        const QChar c = text[i];
        if (c != u'\'' && c != u'"')
            return false;
        for (++i; i < text.size(); ++i) {
            if (text[i] == c) {
                if (c == u'\'' && i + 1 < text.size() && text[i + 1] == c) {
                    ++i;
                    continue;
                }
                ++i;
                return true;
            }
        }
        return true;
    }
};

// The values of the parameters a query's new text still names.
void restoreParams(const platform::db::ParamList& saved, platform::db::Query& query)
{
    for (const platform::db::Param& p : saved) {
        if (platform::db::Param* q = query.params().find(p.name()))
            *q = p;
    }
}

} // namespace

TfraData::TfraData(QWidget* owner)
    : QWidget(owner)
{
    setupUi();
    m_data.setDateTimeFormats(
        GlobalOption.DateFormat.isEmpty() ? QStringLiteral("yyyy/MM/dd") : GlobalOption.DateFormat,
        GlobalOption.TimeClient.isEmpty() ? QStringLiteral("HH:mm:ss") : GlobalOption.TimeClient);
    btnUpdate->setChecked(GlobalOption.UpdateMode);
    m_gridType = false;
    btnGridTypeClick();
    connect(&m_data, &DataSet::activeChanged, this, [this] { qryDataAfterOpenClose(); });
    qryDataAfterOpenClose();
}

TfraData::~TfraData()
{
    if (m_data.isActive())
        qryDataBeforeClose();
    // The grids outlive the dataset member; a shown frame closing asks them for titles on its way out.
    grdData1->setDataSet(nullptr);
    grdData2->setDataSet(nullptr);
}

void TfraData::setupUi()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setOrientation(Qt::Vertical);
    m_toolBar->setIconSize(QSize(16, 16));
    auto button = [this](const QString& hint, const char* icon) {
        QAction* action = m_toolBar->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), hint);
        action->setToolTip(hint);
        return action;
    };
    btnUpdate = button(QStringLiteral("結果を編集可能にする"), "document-edit");
    btnUpdate->setCheckable(true);
    btnGridType = button(QStringLiteral("出力方向変更"), "object-rotate-right");
    m_toolBar->addSeparator();
    btnExcel = button(QStringLiteral("結果をExcelファイルに出力する"), "x-office-spreadsheet");
    btnCopy = button(QStringLiteral("結果をクリップボードに出力する"), "edit-copy");
    m_toolBar->addSeparator();
    btnIns = button(QStringLiteral("レコードの挿入"), "list-add");
    btnDel = button(QStringLiteral("レコードの削除"), "list-remove");
    btnFirst = button(QString(), "go-first");
    btnPrev = button(QString(), "go-previous");
    btnNext = button(QString(), "go-next");
    btnLast = button(QString(), "go-last");
    layout->addWidget(m_toolBar);

    auto* grids = new QStackedWidget(this);
    grdData1 = new TklDBGridV(grids);
    grdData2 = new TklDBGridH(grids);
    grids->addWidget(grdData1);
    grids->addWidget(grdData2);
    layout->addWidget(grids, 1);
    const TDBGridOptions options = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize | dgColLines
        | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit | dgMultiSelect;
    for (TklDBGrid* grid : std::initializer_list<TklDBGrid*> { grdData1, grdData2 }) {
        grid->setOptions(options);
        grid->setDataSet(&m_data);
        ApplyEditorOptions(grid);
        grid->setDrawCellHandler([this](QPainter& p, const QRect& r, int record, int column, bool h, QColor& bg) {
            return drawCell(p, r, record, column, h, bg);
        });
        connect(grid, &TklDBGrid::TitleClick, this, &TfraData::SortByColumn);
        connect(grid, &TklDBGrid::DblClick, this, &TfraData::EditCell);
        connect(grid, &TklDBGrid::EditButtonClick, this, &TfraData::EditCell);
        // The titles carry the column menu, the indicator the record menu.
        QHeaderView* titles = grid->isTransposed() ? grid->verticalHeader() : grid->horizontalHeader();
        QHeaderView* indicator = grid->isTransposed() ? grid->horizontalHeader() : grid->verticalHeader();
        titles->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(titles, &QWidget::customContextMenuRequested, this, [this, grid, titles](const QPoint& pos) {
            showColumnMenu(*grid, titles->logicalIndexAt(pos), titles->mapToGlobal(pos));
        });
        indicator->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(indicator, &QWidget::customContextMenuRequested, this,
            [this, indicator](const QPoint& pos) { showRecordMenu(indicator->mapToGlobal(pos)); });
    }
    dtpInputDate = new QDateTimeEdit(this);
    dtpInputDate->setCalendarPopup(true);
    dtpInputDate->hide();

    popRecord = new QMenu(this);
    QAction* insert = popRecord->addAction(QStringLiteral("レコードの挿入(&I)"), this, &TfraData::btnInsClick);
    QAction* copy
        = popRecord->addAction(QStringLiteral("レコードのコピー(&C)"), this, [this] { visibleGrid().CopyBlock(); });
    QAction* paste = popRecord->addAction(
        QStringLiteral("レコードの貼り付け(&V)"), this, [this] { RunCommand([&] { visibleGrid().PasteRecords(); }); });
    QAction* remove = popRecord->addAction(QStringLiteral("レコードの削除(&D)"), this, &TfraData::btnDelClick);
    insert->setObjectName(QStringLiteral("mnuIns"));
    copy->setObjectName(QStringLiteral("mnuCopy"));
    paste->setObjectName(QStringLiteral("mnuPaste"));
    remove->setObjectName(QStringLiteral("mnuDel"));
    popColumn = new QMenu(this);
    popColumn->addAction(QStringLiteral("並び替え(&S)"), this, [this] { SortByColumn(SelectedColumn); });
    QMenu* totals = popColumn->addMenu(QStringLiteral("集計情報を表示(&T)"));
    const std::pair<const char*, TAggregate> items[]
        = { { "件数(&C)", TAggregate::Count }, { "合計(&S)", TAggregate::Sum }, { "平均(&A)", TAggregate::Avg },
              { "最大(&M)", TAggregate::Max }, { "最小(&N)", TAggregate::Min } };
    for (const auto& [text, kind] : items)
        totals->addAction(QString::fromUtf8(text), this, [this, kind = kind] { ShowAggregate(kind, SelectedColumn); });

    connect(btnUpdate, &QAction::triggered, this, &TfraData::btnUpdateClick);
    connect(btnGridType, &QAction::triggered, this, &TfraData::btnGridTypeClick);
    connect(btnExcel, &QAction::triggered, this, [this] { RunCommand([this] { btnExcelClick(); }); });
    connect(btnCopy, &QAction::triggered, this, &TfraData::btnCopyClick);
    connect(btnIns, &QAction::triggered, this, &TfraData::btnInsClick);
    connect(btnDel, &QAction::triggered, this, &TfraData::btnDelClick);
    connect(btnFirst, &QAction::triggered, this, [this] { moveRecord([](DataSet& d) { d.first(); }); });
    connect(btnPrev, &QAction::triggered, this, [this] { moveRecord([](DataSet& d) { d.moveBy(-1); }); });
    connect(btnNext, &QAction::triggered, this, [this] { moveRecord([](DataSet& d) { d.moveBy(1); }); });
    connect(btnLast, &QAction::triggered, this,
        [this] { moveRecord([](DataSet& d) { d.last([] { return !EscapePressed(); }); }); });
}

void TfraData::setConnection(platform::db::Connection* connection)
{
    m_connection = connection;
    m_data.close();
    m_data.query().setConnection(connection);
}

void TfraData::setSQL(const QString& sql)
{
    m_sql = sql;
    FSort.clear();
    FDesc = false;
}

TklDBGrid& TfraData::visibleGrid()
{
    return m_gridType ? static_cast<TklDBGrid&>(*grdData1) : static_cast<TklDBGrid&>(*grdData2);
}

bool TfraData::ownerIsEditor() const
{
    return m_ownerKind == TDataOwnerKind::TableEditor || m_ownerKind == TDataOwnerKind::ViewEditor
        || m_ownerKind == TDataOwnerKind::MViewEditor;
}

bool TfraData::readOnlyResult() const
{
    return !m_data.canModify();
}

// Statement texts

QString TfraData::StripComments(const QString& sql)
{
    // Comments are removed outside literals and quoted names; the lines stay.
    QString out;
    out.reserve(sql.size());
    SqlScanner scan { sql };
    bool block = false;
    while (scan.i < sql.size()) {
        if (block) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), scan.i);
            // The line breaks inside the comment are kept, so the statement keeps its lines.
            const qsizetype stop = end < 0 ? sql.size() : end;
            for (qsizetype k = scan.i; k < stop; ++k) {
                if (sql[k] == u'\n')
                    out += u'\n';
            }
            scan.i = end < 0 ? sql.size() : end + 2;
            block = false;
            continue;
        }
        const qsizetype start = scan.i;
        if (scan.skipQuoted()) {
            out += sql.mid(start, scan.i - start);
            continue;
        }
        if (sql.mid(scan.i, 2) == u"--") {
            const qsizetype eol = sql.indexOf(u'\n', scan.i);
            scan.i = eol < 0 ? sql.size() : eol;
            continue;
        }
        if (sql.mid(scan.i, 2) == u"/*") {
            block = true;
            scan.i += 2;
            continue;
        }
        out += sql[scan.i++];
    }
    return out;
}

QString TfraData::SortedText(const QString& text, const QString& sort, bool desc)
{
    QString joined = text.simplified();
    if (joined.endsWith(u';'))
        joined.chop(1);
    joined = joined.trimmed();
    // The statement's own ORDER BY at the top level (not inside parentheses, literals or names) goes.
    SqlScanner scan { joined };
    int depth = 0;
    static const QRegularExpression orderBy(
        QStringLiteral("\\AORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    while (scan.i < joined.size()) {
        if (scan.skipQuoted())
            continue;
        const QChar c = joined[scan.i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && (c == u'O' || c == u'o') && (scan.i == 0 || !joined[scan.i - 1].isLetterOrNumber())) {
            const QString rest = joined.mid(scan.i);
            if (orderBy.match(rest).hasMatch()) {
                joined = joined.left(scan.i).trimmed();
                break;
            }
        }
        ++scan.i;
    }
    return joined + QStringLiteral(" ORDER BY ") + sort + (desc ? QStringLiteral(" DESC") : QString());
}

QString TfraData::RowLimitedText(const QString& text, const QString& count)
{
    bool ok = false;
    const qlonglong n = count.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        throw DatabaseError(kRowLimitNotNumber);
    QString inner = text.trimmed();
    while (inner.endsWith(u';'))
        inner = inner.chopped(1).trimmed();
    return QStringLiteral("SELECT * FROM (") + inner + QStringLiteral(") WHERE ROWNUM <= ") + QString::number(n);
}

bool TfraData::AskUnpostedEdit()
{
    TklDBGrid& grid = visibleGrid();
    try {
        if (!grid.HasUnpostedEdit())
            return true;
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
    switch (ShowMessageBox(kUnpostedEdit, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return grid.PostEdit();
    case IDNO:
        m_data.cancel();
        return true;
    default:
        return false;
    }
}

void TfraData::CloseResult()
{
    if (m_data.isActive())
        qryDataBeforeClose();
    m_data.close();
    grdData1->setDataSet(nullptr);
    grdData2->setDataSet(nullptr);
}

void TfraData::Prepare()
{
    const TSqlWaitCursor wait;
    if (m_data.isActive())
        qryDataBeforeClose();
    m_data.close();
    // a close question the user cancelled left the grids without their result
    for (TklDBGrid* grid : std::initializer_list<TklDBGrid*> { grdData1, grdData2 }) {
        if (grid->dataSet() != &m_data)
            grid->setDataSet(&m_data);
    }
    QString text = StripComments(m_sql);
    // A statement terminator at the end is not part of the statement.
    static const QRegularExpression terminator(QStringLiteral(";\\s*\\z"));
    text.remove(terminator);
    const bool editable = btnUpdate->isChecked();
    // The SQL window's query of a whole table carries the ROWID as the table editor's does, so that its rows can
    // be written back.
    const QString withRowId
        = editable && m_ownerKind == TDataOwnerKind::SqlWindow ? platform::db::selectWithRowId(text) : QString();
    m_rowIdAdded = !withRowId.isEmpty();
    if (m_rowIdAdded) {
        m_ownText = text;
        text = withRowId;
    }
    if (!FSort.isEmpty())
        text = SortedText(text, FSort, FDesc);
    m_data.query().setSql(text);
    ApplyEditMode(editable);
}

bool TfraData::DropAddedRowId()
{
    if (!m_rowIdAdded)
        return false;
    m_rowIdAdded = false;
    platform::db::Query& query = m_data.query();
    const platform::db::ParamList saved = query.params();
    query.setSql(FSort.isEmpty() ? m_ownText : SortedText(m_ownText, FSort, FDesc));
    restoreParams(saved, query);
    return true;
}

void TfraData::ApplyEditMode(bool editable)
{
    m_data.setReadOnly(!editable);
    for (TklDBGrid* grid : std::initializer_list<TklDBGrid*> { grdData1, grdData2 }) {
        const TDBGridOptions options = grid->Options();
        grid->setOptions(
            editable ? (options | dgEditing | dgAlwaysShowEditor) : (options & ~(dgEditing | dgAlwaysShowEditor)));
    }
}

void TfraData::FollowWritability()
{
    if (!m_data.isActive() || !btnUpdate->isChecked() || m_data.canModify())
        return;
    btnUpdate->setChecked(false);
    ApplyEditMode(false);
    UpdateRecordCommands();
}

void TfraData::Open()
{
    const TSqlWaitCursor wait;
    platform::db::Query& query = m_data.query();
    const bool limited = ownerIsEditor() && !m_rowLimit.trimmed().isEmpty();
    if (limited) {
        // Keep the binds across the change of text.
        platform::db::ParamList saved = query.params();
        query.setSql(RowLimitedText(query.sql(), m_rowLimit));
        restoreParams(saved, query);
    }
    if (ownerIsEditor())
        platform::db::setColumnSizeInChars(true);
    try {
        query.setLobFetching(true);
        try {
            try {
                m_data.open();
            } catch (const DatabaseError&) {
                if (!DropAddedRowId())
                    throw;
                m_data.open();
            }
        } catch (const DatabaseError& e) {
            if (!e.message().contains(QStringLiteral("ORA-22290")))
                throw;
            query.setLobFetching(false);
            m_data.open();
        }
    } catch (const DatabaseError& e) {
        platform::db::setColumnSizeInChars(false);
        ShowMessageBox(e.message(), MB_OK | MB_ICONERROR);
        Abort();
    }
    platform::db::setColumnSizeInChars(false);
    for (int i = 0; i < m_data.fieldCount(); ++i)
        m_data.field(i).required = false;
    FollowWritability();
}

void TfraData::UpdateRecordCommands()
{
    const bool open = m_data.isActive();
    const bool writable = open && !readOnlyResult() && btnUpdate->isChecked();
    for (QAction* a : { btnCopy, btnFirst, btnPrev, btnNext, btnLast })
        a->setEnabled(open);
    for (QAction* a : popColumn->actions())
        a->setEnabled(open);
    for (QAction* a : popRecord->actions()) {
        const QString name = a->objectName();
        a->setEnabled(name == u"mnuCopy" ? open : writable);
    }
    btnIns->setEnabled(writable);
    btnDel->setEnabled(writable);
}

void TfraData::qryDataAfterOpenClose()
{
    UpdateRecordCommands();
    if (!m_data.isActive())
        return;
    const int last = m_data.fieldCount() - 1;
    if ((m_ownerKind == TDataOwnerKind::TableEditor || m_rowIdAdded) && last >= 0)
        m_data.field(last).visible = false;
    for (int i = 0; i < m_data.fieldCount(); ++i) {
        const FieldType type = m_data.field(i).column.type;
        if (((type == FieldType::Blob || type == FieldType::Clob) && m_ownerKind != TDataOwnerKind::TableEditor)
            || m_data.field(i).column.typeName == u"RAW")
            m_data.field(i).readOnly = m_data.field(i).readOnly || type == FieldType::Blob || type == FieldType::Clob;
    }
    m_data.disableControls();
    m_data.enableControls();
    const int columns = grdData1->dataLink().fieldCount();
    if (columns < 100 || GlobalOption.Draw100ColOver) {
        const int cap = QFontMetrics(grdData1->font()).horizontalAdvance(QString(GlobalOption.DataColWidthV, u'A'));
        QMap<QString, int> widths;
        int all = 0;
        if (m_ownerKind == TDataOwnerKind::TableEditor && !TableName.isEmpty()) {
            const TklIniFile ini(ColumnWidthFile());
            widths = ini.section(QStringLiteral("COLWIDTH_V"));
            all = ini.section(QStringLiteral("COLWIDTH_H")).value(QStringLiteral("(ALL)"));
        }
        for (int c = 0; c < columns; ++c) {
            const int saved = widths.value(grdData1->dataLink().title(c));
            // a date or time is never longer than its type allows: it keeps its whole width, zone and fraction
            const int field = grdData1->dataLink().fieldIndex(c);
            const bool dateOrTime = field >= 0 && isDateKind(m_data.field(field).column.type);
            const int width
                = dateOrTime ? grdData1->columnWidth(c) : std::min(grdData1->columnWidth(c), std::max(cap, 16));
            grdData1->setColumnWidth(c, saved >= 1 ? saved : width);
        }
        if (all > 0)
            grdData2->setDefaultRecordWidth(all);
    }
    setCellButtons();
}

void TfraData::qryDataBeforeClose()
{
    if (m_ownerKind != TDataOwnerKind::TableEditor || TableName.isEmpty())
        return;
    const int columns = grdData1->dataLink().fieldCount();
    if (columns >= 100 && !GlobalOption.Draw100ColOver)
        return;
    TklIniFile ini(ColumnWidthFile());
    for (int c = 0; c < columns; ++c)
        ini.setValue(QStringLiteral("COLWIDTH_V"), grdData1->dataLink().title(c), grdData1->columnWidth(c));
    ini.setValue(QStringLiteral("COLWIDTH_H"), QStringLiteral("(ALL)"), grdData2->DefaultColWidth());
    ini.save();
}

QString TfraData::ColumnWidthFile() const
{
    QString folder = GlobalOption.TempDir;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + SanitizeFileName(TableName) + QStringLiteral(".ini");
}

void TfraData::setCellButtons()
{
    for (TklDBGrid* grid : std::initializer_list<TklDBGrid*> { grdData1, grdData2 }) {
        QList<TColumn>& columns = grid->Columns();
        for (int c = 0; c < columns.size(); ++c) {
            const int field = grid->dataLink().fieldIndex(c);
            if (field < 0)
                continue;
            const FieldType type = m_data.field(field).column.type;
            const bool button = isLobKind(type) || isCharacterKind(type) || isDateKind(type)
                || CompositeRows::opensAsRows(m_data.field(field).column);
            columns[c].ButtonStyle = button ? cbsEllipsis : cbsAuto;
        }
    }
}

void TfraData::btnGridTypeClick()
{
    m_gridType = !m_gridType;
    auto* stack = static_cast<QStackedWidget*>(grdData1->parentWidget());
    stack->setCurrentWidget(m_gridType ? static_cast<QWidget*>(grdData1) : grdData2);
    setCellButtons();
}

// Drawing

bool TfraData::drawCell(
    QPainter& painter, const QRect& rect, int record, int dataColumn, bool highlighted, QColor& background)
{
    TklDBGrid& grid = visibleGrid();
    const int field = grid.dataLink().fieldIndex(dataColumn);
    if (field < 0)
        return false;
    if (GlobalOption.AddStripe && !highlighted && record % 2 == 1) {
        background = QColor(0xFF, 0xFF, 0xCC);
        painter.setPen(Qt::black);
    }
    const FieldType type = m_data.field(field).column.type;
    const bool null = m_data.isNull(record, field);
    QString text = m_data.displayText(record, field);
    bool right = false;
    if (platform::db::isNumericType(type)) {
        if (text.startsWith(u'.'))
            text.prepend(u'0');
        right = !null;
    }
    if (null && GlobalOption.ShowNull) {
        text = QStringLiteral("(NULL)");
        painter.setPen(Qt::blue);
    }
    painter.fillRect(rect, background);
    const QRect area = rect.adjusted(2, 2, -2, 0);
    const bool value
        = !null && (type == FieldType::DateTime || type == FieldType::Timestamp || type == FieldType::Interval);
    drawCellText(painter, area, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, text, value);
    return true;
}

// Commands

void TfraData::SortByColumn(int dataColumn)
{
    if (!m_data.isActive())
        return;
    const int field = visibleGrid().dataLink().fieldIndex(dataColumn);
    if (field < 0 || isMemoKind(m_data.field(field).column.type))
        return;
    const QString position = QString::number(m_data.fieldPosition(field) + 1);
    if (FSort != position) {
        FSort = position;
        FDesc = false;
    } else {
        FDesc = !FDesc;
    }
    const platform::db::ParamList saved = m_data.query().params();
    Prepare();
    restoreParams(saved, m_data.query());
    Open();
}

void TfraData::btnUpdateClick()
{
    if (!m_data.isActive())
        return;
    const bool wanted = btnUpdate->isChecked();
    const platform::db::ParamList saved = m_data.query().params();
    Prepare();
    restoreParams(saved, m_data.query());
    Open();
    if (wanted && readOnlyResult())
        ShowMessageBox(kNotWritable, MB_OK | MB_ICONWARNING);
}

void TfraData::btnInsClick()
{
    if (!m_data.isActive())
        return;
    RunCommand([&] {
        visibleGrid().SelectedRecords().Clear();
        m_data.insert();
    });
}

void TfraData::btnDelClick()
{
    if (!m_data.isActive())
        return;
    if (ShowMessageBox(kDeleteRecordQuestion, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    platform::db::Connection* connection = m_data.query().connection();
    TBookmarkList& selected = visibleGrid().SelectedRecords();
    RunCommand([&] {
        connection->setAutoCommit(GlobalOption.UpdateToCommit);
        if (selected.Count() > 0) {
            selected.Delete();
            connection->setAutoCommit(false);
            m_data.close();
            m_data.open();
        } else {
            m_data.deleteRecord();
        }
    });
    connection->setAutoCommit(false);
}

void TfraData::moveRecord(void (*move)(DataSet&))
{
    if (!m_data.isActive())
        return;
    RunCommand([&] {
        visibleGrid().SelectedRecords().Clear();
        move(m_data);
    });
}

void TfraData::showColumnMenu(TklDBGrid& grid, int title, const QPoint& globalPos)
{
    if (!btnUpdate->isVisible())
        return;
    // The column under the pointer becomes the selected one, which the menu's commands act on.
    if (title >= 0 && grid.linkActive())
        grid.setSelectedIndex(title);
    SelectedColumn = std::max(grid.SelectedIndex(), 0);
    popColumn->popup(globalPos);
}

void TfraData::showRecordMenu(const QPoint& globalPos)
{
    if (btnUpdate->isVisible())
        popRecord->popup(globalPos);
}

void TfraData::ShowAggregate(TAggregate kind, int dataColumn)
{
    const int field = visibleGrid().dataLink().fieldIndex(dataColumn);
    if (!m_data.isActive() || field < 0)
        return;
    static const char* const functions[] = { "COUNT", "SUM", "AVG", "MAX", "MIN" };
    static const char* const labels[] = { "列の件数 = ", "列の合計 = ", "列の平均 = ", "列の最大 = ", "列の最小 = " };
    const QString name = m_data.field(field).column.name;
    QString inner = StripComments(m_sql).trimmed();
    while (inner.endsWith(u';'))
        inner = inner.chopped(1).trimmed();
    platform::db::Query aggregate(m_data.query().connection());
    aggregate.setSql(QStringLiteral("SELECT %1(%2) FROM (%3)")
                         .arg(QString::fromLatin1(functions[int(kind)]), QuoteIdentifier(name), inner));
    restoreParams(m_data.query().params(), aggregate);
    QString value;
    try {
        auto hold = m_data.holdConnection();
        aggregate.open();
        if (aggregate.field(0).isNull()) {
            ShowMessageBox(kNoRecords, MB_OK | MB_ICONWARNING);
            Abort();
        }
        value = m_data.displayText(aggregate.field(0).value(), field);
        if (kind == TAggregate::Count || kind == TAggregate::Avg || kind == TAggregate::Sum)
            value = aggregate.field(0).asString();
    } catch (const DatabaseError&) {
        ShowMessageBox(kNoAggregate, MB_OK | MB_ICONWARNING);
        return;
    }
    ShowMessageBox(u'"' + name + u'"' + QString::fromUtf8(labels[int(kind)]) + value, MB_OK);
}

// Cell editors

void TfraData::EditCell()
{
    if (!m_data.isActive())
        return;
    const int field = visibleGrid().selectedField();
    if (field < 0 || m_data.current() < 0)
        return;
    try {
        if (visibleGrid().ShowPopupEditor(visibleGrid().SelectedIndex()))
            return;
        EditStringValue(field);
        EditDateValue(field);
        EditLobValue(field);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TfraData::EditStringValue(int field)
{
    const FieldType type = m_data.field(field).column.type;
    if (type != FieldType::String && type != FieldType::WideString)
        return;
    m_toolBar->setFocus();
    QString text = m_data.displayText(m_data.current(), field);
    const QString before = text;
    const bool readOnly = m_ownerKind == TDataOwnerKind::MViewEditor || !btnUpdate->isChecked() || readOnlyResult()
        || !m_data.fieldCanModify(field);
    if (TfrmMemo::ShowWindow(text, readOnly) == QDialog::Accepted && text != before)
        m_data.setFieldText(field, text);
    visibleGrid().setFocus();
}

namespace {

QDateTime wholeSeconds(const QDateTime& at, Qt::TimeSpec spec)
{
    const QTime time = at.time();
    return QDateTime(at.date(), QTime(time.hour(), time.minute(), time.second()), spec);
}

// The value the picker's wall clock makes of a cell's value `before`: a date to the second, a timestamp with the
// fraction and zone it had.
QVariant pickedValue(const QDateTime& picked, const std::optional<TimestampValue>& before, FieldType type)
{
    const QDateTime clock = wholeSeconds(picked, Qt::LocalTime);
    if (!before || type != FieldType::Timestamp)
        return clock;
    return platform::db::timestampVariant(platform::db::inZoneOf(clock, before->at), before->nanos);
}

} // namespace

void TfraData::EditDateValue(int field)
{
    if (!isDateKind(m_data.field(field).column.type) || m_ownerKind == TDataOwnerKind::MViewEditor
        || !btnUpdate->isChecked() || readOnlyResult())
        return;
    // the previous cell's connections go first: setting the picker up must not change that cell
    disconnect(dtpInputDate, nullptr, this, nullptr);
    TklDBGrid& grid = visibleGrid();
    const QRect cell = grid.visualRect(grid.currentIndex());
    const QPoint origin = grid.viewport()->mapTo(this, cell.topLeft());
    dtpInputDate->setGeometry(origin.x() + 1, origin.y() + 1, cell.width() + 1, cell.height() + 2);
    const QString dateFormat
        = GlobalOption.DateFormat.isEmpty() ? QStringLiteral("yyyy/MM/dd") : GlobalOption.DateFormat;
    const QString timeFormat = GlobalOption.TimeClient.isEmpty() ? QStringLiteral("HH:mm:ss") : GlobalOption.TimeClient;
    const QString shown = m_data.displayText(m_data.current(), field).trimmed();
    dtpInputDate->setDisplayFormat(
        shown.size() > dateFormat.size() || shown.isEmpty() ? dateFormat + u' ' + timeFormat : dateFormat);
    // The picker sets the wall clock to the second (in UTC, which has no gaps): the value keeps its fraction and zone.
    const std::optional<TimestampValue> before = platform::db::timestampOf(m_data.fieldValue(field));
    dtpInputDate->setTimeSpec(Qt::UTC);
    dtpInputDate->setDateTime(wholeSeconds(before ? before->at : QDateTime(QDate::currentDate(), QTime()), Qt::UTC));
    const FieldType type = m_data.field(field).column.type;
    connect(dtpInputDate, &QDateTimeEdit::dateTimeChanged, this, [this, field, before, type](const QDateTime& when) {
        RunCommand([&] { m_data.setFieldValue(field, pickedValue(when, before, type)); });
    });
    connect(dtpInputDate, &QDateTimeEdit::editingFinished, this, [this] {
        dtpInputDate->hide();
        visibleGrid().setFocus();
    });
    dtpInputDate->show();
    dtpInputDate->raise();
    dtpInputDate->setFocus();
}

QString TfraData::GetLobColumnType(const QString& column)
{
    if (m_ownerKind != TDataOwnerKind::TableEditor && m_ownerKind != TDataOwnerKind::ViewEditor)
        return QStringLiteral("CLOB");
    platform::db::Query dictionary(m_data.query().connection());
    const qsizetype dot = TableName.indexOf(u'.');
    if (dot >= 0) {
        dictionary.setSql(QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLS WHERE OWNER = :OWNER AND TABLE_NAME = "
                                         ":TABLE_NAME AND COLUMN_NAME = :COLUMN_NAME"));
        dictionary.paramByName(QStringLiteral("OWNER")).setAsWideString(TableName.left(dot));
        dictionary.paramByName(QStringLiteral("TABLE_NAME")).setAsWideString(TableName.mid(dot + 1));
    } else {
        dictionary.setSql(QStringLiteral(
            "SELECT DATA_TYPE FROM ALL_TAB_COLS WHERE TABLE_NAME = :TABLE_NAME AND COLUMN_NAME = :COLUMN_NAME"));
        dictionary.paramByName(QStringLiteral("TABLE_NAME")).setAsWideString(TableName);
    }
    dictionary.paramByName(QStringLiteral("COLUMN_NAME")).setAsWideString(column);
    try {
        auto hold = m_data.holdConnection();
        dictionary.open();
        if (!dictionary.eof())
            return dictionary.field(0).asString().toUpper();
    } catch (const DatabaseError&) {
    }
    return QStringLiteral("CLOB");
}

void TfraData::EditLobValue(int field)
{
    const FieldType type = m_data.field(field).column.type;
    if (!isMemoKind(type) && type != FieldType::Bytes && type != FieldType::BFile)
        return;
    const QString name = m_data.field(field).column.name;
    const QString columnType = GetLobColumnType(name);
    bool readOnly = true;
    if (m_ownerKind != TDataOwnerKind::SqlWindow && m_ownerKind != TDataOwnerKind::ViewEditor
        && m_ownerKind != TDataOwnerKind::MViewEditor && btnUpdate->isChecked())
        readOnly = readOnlyResult() || columnType == u"BFILE" || !m_data.fieldCanModify(field);
    QByteArray stream;
    if (!TfrmLob::ShowWindow(m_data, field, stream, readOnly, m_dbVersion, columnType == u"LONG"))
        return;
    if (m_dbVersion < 90000 || m_dbVersion > 99999 || columnType != u"CLOB") {
        if (type == FieldType::Clob || type == FieldType::NClob || type == FieldType::LongString
            || type == FieldType::WideLongString)
            m_data.setFieldValue(field, TfrmLob::StreamText(stream, columnType == u"LONG"));
        else
            m_data.setFieldValue(field, stream);
        return;
    }
    writeClob(name, stream);
}

void TfraData::writeClob(const QString& column, const QByteArray& value)
{
    // The rewrite is one unit: a failure part way rolls back to before the first chunk, so that a later
    // COMMIT never stores a cut value.
    if (value.size() % 2 != 0)
        throw DatabaseError(QStringLiteral("CLOB の値の長さが不正です。"));
    platform::db::Connection& connection = *m_data.query().connection();
    const QString rowId = m_data.fieldValue(m_data.fieldCount() - 1).toString();
    const qsizetype dot = TableName.indexOf(u'.');
    const QString table = dot < 0
        ? QuoteIdentifier(TableName)
        : QuoteIdentifier(TableName.left(dot)) + u'.' + QuoteIdentifier(TableName.mid(dot + 1));
    const QString name = QuoteIdentifier(column);
    auto hold = m_data.holdConnection();
    platform::db::Query lob(&connection);
    lob.setSql(QStringLiteral("SAVEPOINT KL_CLOB_WRITE"));
    lob.execSql();
    try {
        lob.setSql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + name
            + QStringLiteral(" = EMPTY_CLOB() WHERE ROWID = :c"));
        lob.paramByName(QStringLiteral("c")).setAsString(rowId);
        lob.execSql();
        lob.setSql(QStringLiteral("DECLARE  LEN INTEGER := :a;  BUFFER CLOB := :b;  CLOB_COL CLOB;BEGIN  SELECT ")
            + name + QStringLiteral(" INTO CLOB_COL FROM ") + table
            + QStringLiteral(
                "  WHERE ROWID = :c FOR UPDATE NOWAIT;  DBMS_LOB.WRITEAPPEND(CLOB_COL, LEN, BUFFER);END;"));
        constexpr qsizetype kChunk = 10 * 1024;
        for (qsizetype at = 0; at < value.size(); at += kChunk) {
            const QByteArray chunk = value.mid(at, kChunk);
            lob.paramByName(QStringLiteral("a")).setAsInteger(chunk.size() / 2);
            lob.paramByName(QStringLiteral("b")).setAsWideString(TfrmLob::StreamText(chunk, false));
            lob.paramByName(QStringLiteral("c")).setAsString(rowId);
            lob.execSql();
        }
    } catch (...) {
        lob.setSql(QStringLiteral("ROLLBACK TO SAVEPOINT KL_CLOB_WRITE"));
        lob.execSql();
        throw;
    }
    connection.commit();
    if (parentWidget())
        SendWindowMessage(parentWidget(), WM_RELOAD);
}

// Copy

bool TfraData::ClipboardText(bool titles, QChar separator, QString& text, int& records)
{
    TklDBGrid& grid = visibleGrid();
    const TGridDataLink& link = grid.dataLink();
    text.clear();
    records = 0;
    if (titles) {
        for (int c = 0; c < link.fieldCount(); ++c) {
            if (c > 0)
                text += separator;
            QString title = link.title(c);
            if (m_comments && GlobalOption.PasteTitle == tmComment) {
                const QString comment = m_comments(m_data.field(link.fieldIndex(c)).column.name);
                if (!comment.isEmpty())
                    title = comment;
            }
            text += title;
        }
        text += QStringLiteral("\r\n");
    }
    if (!m_data.fetchAll([] { return !EscapePressed(); }))
        return false;
    const int count = m_data.recordCount();
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < link.fieldCount(); ++c) {
            if (c > 0)
                text += separator;
            const int field = link.fieldIndex(c);
            if (field < 0)
                continue;
            const FieldType type = m_data.field(field).column.type;
            if (isMemoKind(type) && type != FieldType::LongBytes)
                continue;
            QString value = m_data.displayText(r, field);
            if (value.contains(u'\t') || value.contains(u'\n') || value.contains(u'\r') || value.contains(u'"')) {
                value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                value = u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
            }
            text += value;
        }
        text += QStringLiteral("\r\n");
        ++records;
        if ((r & 1023) == 0) {
            if (TMainWindowAccess* main = MainWindow())
                main->SetLoopMessage(r + 1, count);
            if (EscapePressed())
                return false;
        }
    }
    return true;
}

void TfraData::btnCopyClick()
{
    if (!m_data.isActive())
        return;
    bool comma = GlobalOption.PasteColumn == 1;
    bool titles = GlobalOption.PasteTitle < tmNone;
    if (GlobalOption.PasteDialog) {
        if (ShowMessageDialog(
                kAskCopy, MB_YESNO | MB_ICONQUESTION, { { kCopyTitles, &titles }, { kCopyComma, &comma } })
            != IDYES)
            return;
        GlobalOption.PasteColumn = comma ? 1 : 0;
    }
    QString text;
    int records = 0;
    bool complete = false;
    {
        const TSqlWaitCursor wait;
        const TLoopMessage progress;
        m_data.disableControls();
        const auto enable = qScopeGuard([this] { m_data.enableControls(); });
        complete = ClipboardText(titles, comma ? u',' : u'\t', text, records);
    }
    QGuiApplication::clipboard()->setText(text);
    ShowMessageBox(complete ? kCopied : kCopyStopped.arg(records), MB_OK | MB_ICONINFORMATION);
}
