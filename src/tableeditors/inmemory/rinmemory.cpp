#include "tableeditors/inmemory/rinmemory.h"
#include "shell/serverfeatures.h"

#include "connections/fobject.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/klregistry.h"
#include "shell/sqlquoting.h"
#include "tableeditors/inmemory/inmemorydictionary.h"
#include "tableeditors/inmemory/inmemoryestimate.h"
#include "tableeditors/storage/rstorage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

namespace rinmemorysql {
const QString ViewColumns = QStringLiteral(
    "SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_LENGTH, A.NULLABLE, A.DATA_DEFAULT, B.COMMENTS FROM ALL_TAB_COLS A "
    "LEFT JOIN ALL_COL_COMMENTS B ON A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = "
    "B.COLUMN_NAME WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME AND A.HIDDEN_COLUMN = 'NO' ORDER BY A.COLUMN_ID");
const QString PopulatedSize = QStringLiteral(
    "SELECT SUM(NVL(INMEMORY_SIZE, 0)) AS \"INMEMORY_SIZE\" FROM V$IM_SEGMENTS IMS LEFT JOIN V$PDBS PDB ON IMS.CON_ID "
    "= PDB.CON_ID WHERE OWNER = :OWNER AND SEGMENT_NAME = :NAME");
const QString Populating = QStringLiteral(
    "SELECT 1 FROM V$IM_SEGMENTS WHERE OWNER = :OWNER AND SEGMENT_NAME = :NAME AND POPULATE_STATUS = 'STARTED'");
QString BlockSize(bool dba)
{
    return QStringLiteral("SELECT TS.BLOCK_SIZE FROM ALL_TABLES AT LEFT JOIN ")
        + (dba ? QStringLiteral("DBA_TABLESPACES") : QStringLiteral("USER_TABLESPACES"))
        + QStringLiteral(" TS ON AT.TABLESPACE_NAME = TS.TABLESPACE_NAME WHERE 0 = 0 AND AT.OWNER = :OWNER AND "
                         "AT.TABLE_NAME = :NAME");
}
QString RowCount(const QString& schema, const QString& name)
{
    return QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name);
}
} // namespace rinmemorysql

namespace rinmemorymsg {
const QString TableUse = QStringLiteral("【IM列ストア】表単位");
const QString ColumnUse = QStringLiteral("【IM列ストア】列単位");
const QString Comp = QStringLiteral("圧縮方法");
const QString Priority = QStringLiteral("優先度");
const QString Distribute = QStringLiteral("DISTRIBUTE句");
const QString Duplicate = QStringLiteral("DUPLICATE句");
const QString AllSelect = QStringLiteral("全選択");
const QString AllSelectHint = QStringLiteral("[使用]列を全て選択");
const QString AllRelease = QStringLiteral("全解除");
const QString AllReleaseHint = QStringLiteral("[使用]列を全て解除");
const QString AllComp = QStringLiteral("一括適用");
const QString AllCompHint = QStringLiteral("全[圧縮]列に適用");
const QString Grant = QStringLiteral("※【IM列ストア】列単位 は権限が不足している為、表示する事が出来ません。");
const QStringList GridHeader
    = { QStringLiteral("使用"), QStringLiteral("項目名"), QStringLiteral("圧縮方法（個別）"), QStringLiteral("型"),
          QStringLiteral("長さ"), QStringLiteral("必須"), QStringLiteral("省略時値"), QStringLiteral("コメント") };
const QString Status = QStringLiteral("ステータス");
const QString RefSize = QStringLiteral("見積サイズ");
const QString Size = QStringLiteral("実サイズ");
const QString NoSize = QStringLiteral(" - MB");
const QString Populating = QStringLiteral(" ポピュレート中");
const QString DataLen = QStringLiteral("文字型データ比率");
const QString Percent = QStringLiteral("％");
const QString RecCnt = QStringLiteral("想定レコード数");
const QString GetRecCnt = QStringLiteral("現在の件数をセット");
const QString CalcSize = QStringLiteral("見積");
const QString UnknownName = QStringLiteral("未定義の項目名が使用されています。");
const QString DuplicateName = QStringLiteral("項目名が重複しています。");
const QString CompMissing = QStringLiteral("列情報の圧縮方法を指定して下さい。");
const QString RowsNotWhole = QStringLiteral("想定レコード数には整数を指定して下さい。");
const QString NoRoomInBlock
    = QStringLiteral("PCTFREE と INITRANS でブロックに空きが残らないため、サイズを見積もることができません。");
} // namespace rinmemorymsg

const QStringList kComps = { QStringLiteral("BASIC"), QStringLiteral("NO MEMCOMPRESS"), QStringLiteral("FOR DML"),
    QStringLiteral("FOR QUERY LOW"), QStringLiteral("FOR QUERY HIGH"), QStringLiteral("FOR CAPACITY LOW"),
    QStringLiteral("FOR CAPACITY HIGH"), QStringLiteral("FOR CAPACITY QUERY"), QStringLiteral("NULL") };
const QStringList kPriorities = { QStringLiteral("LOW"), QStringLiteral("MEDIUM"), QStringLiteral("HIGH"),
    QStringLiteral("CRITICAL"), QStringLiteral("NONE"), QStringLiteral("NULL") };
const QStringList kDistributions = { QStringLiteral("AUTO"), QStringLiteral("BY ROWID RANGE"),
    QStringLiteral("BY PARTITION"), QStringLiteral("BY SUBPARTITION"), QStringLiteral("DUPLICATE"),
    QStringLiteral("NONE"), QStringLiteral("NULL") };
const QStringList kDuplications
    = { QStringLiteral("NO DUPLICATE"), QStringLiteral("DUPLICATE"), QStringLiteral("DUPLICATE ALL") };
const QStringList kColumnComps
    = { QStringLiteral("NO MEMCOMPRESS"), QStringLiteral("FOR DML"), QStringLiteral("FOR QUERY LOW"),
          QStringLiteral("FOR QUERY HIGH"), QStringLiteral("FOR CAPACITY LOW"), QStringLiteral("FOR CAPACITY HIGH") };
const QString kNoInMemory = QStringLiteral("NO INMEMORY");
const QString kQueryLow = QStringLiteral("FOR QUERY LOW");

constexpr int kUseCol = 0;
constexpr int kNameCol = 1;
constexpr int kCompCol = 2;
constexpr int kGridColumns = 8;
const int kInMemoryGridWidths[kGridColumns] = { 60, 150, 133, 99, 102, 58, 103, 64 };
const QString kEstimateKey = QStringLiteral("InMEM");

void fillList(TklComboBox& combo, const QStringList& items)
{
    const QSignalBlocker blocker(combo);
    combo.clear();
    combo.addItem(InMemoryNotSpecified);
    combo.addItems(items);
    combo.setCurrentIndex(0);
    combo.Save();
}

void selectText(TklComboBox& combo, const QString& text)
{
    const int index = combo.findText(text.trimmed());
    combo.setCurrentIndex(index >= 0 ? index : 0);
}

// A query on the connection of its own, with named parameters; its errors are the caller's to ignore.
std::unique_ptr<platform::db::Query> openQuery(
    TfrmObject& connection, const QString& text, const QList<std::pair<QString, QString>>& params)
{
    auto query = std::make_unique<platform::db::Query>(&connection.dbsMain);
    query->setSql(text);
    for (const auto& [name, value] : params)
        query->paramByName(name).setAsWideString(value);
    query->open();
    return query;
}

} // namespace

TfraInMemory::TfraInMemory(QWidget* AOwner)
    : QWidget(AOwner)
{
    setupUi();
}

void TfraInMemory::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    chkTBLUse = new TklCheckBox(rinmemorymsg::TableUse, this);
    chkTBLUse->setObjectName(QStringLiteral("chkTBLUse"));
    layout->addWidget(chkTBLUse);
    auto* grpTable = new QGroupBox(this);
    auto* tableGrid = new QGridLayout(grpTable);
    const auto list = [&](const QString& label, int row, int col) {
        auto* combo = new TklComboBox(grpTable);
        tableGrid->addWidget(new QLabel(label, grpTable), row, col);
        tableGrid->addWidget(combo, row, col + 1);
        connect(combo, &QComboBox::activated, this, &TfraInMemory::Changed);
        return combo;
    };
    cmbTBLComp = list(rinmemorymsg::Comp, 0, 0);
    cmbTBLPriority = list(rinmemorymsg::Priority, 0, 2);
    cmbTBLDistribute = list(rinmemorymsg::Distribute, 1, 0);
    cmbTBLDuplicate = list(rinmemorymsg::Duplicate, 1, 2);
    tableGrid->setColumnStretch(4, 1);
    layout->addWidget(grpTable);

    chkCOLUse = new TklCheckBox(rinmemorymsg::ColumnUse, this);
    chkCOLUse->setObjectName(QStringLiteral("chkCOLUse"));
    layout->addWidget(chkCOLUse);
    grpColumn = new QGroupBox(this);
    auto* columnLayout = new QVBoxLayout(grpColumn);
    auto* bulk = new QHBoxLayout;
    const auto button = [&](const QString& text, const QString& hint) {
        auto* push = new QPushButton(text, grpColumn);
        push->setToolTip(hint);
        bulk->addWidget(push);
        return push;
    };
    btnAllSelect = button(rinmemorymsg::AllSelect, rinmemorymsg::AllSelectHint);
    btnAllRelease = button(rinmemorymsg::AllRelease, rinmemorymsg::AllReleaseHint);
    bulk->addWidget(new QLabel(rinmemorymsg::Comp, grpColumn));
    cmbAllComp = new TklComboBox(grpColumn);
    bulk->addWidget(cmbAllComp);
    btnAllComp = button(rinmemorymsg::AllComp, rinmemorymsg::AllCompHint);
    bulk->addStretch(1);
    columnLayout->addLayout(bulk);
    grdColumn = new TklStringGrid(grpColumn);
    grdColumn->setObjectName(QStringLiteral("grdColumn"));
    grdColumn->setColCount(kGridColumns);
    grdColumn->setFixedCols(0);
    grdColumn->setFixedRows(1);
    grdColumn->setRowCount(2);
    grdColumn->setHeader(rinmemorymsg::GridHeader);
    grdColumn->SetEditStyles(kUseCol, geCheckBox);
    grdColumn->SetEditStyles(kCompCol, gePickList);
    grdColumn->SetEditStyles(5, geViewCheckBox);
    for (int col = 0; col < kGridColumns; ++col)
        grdColumn->setColumnWidth(col, kInMemoryGridWidths[col]);
    grdColumn->horizontalHeader()->setStretchLastSection(true);
    columnLayout->addWidget(grdColumn);
    layout->addWidget(grpColumn, 1);
    lblGrant = new QLabel(rinmemorymsg::Grant, this);
    lblGrant->hide();
    layout->addWidget(lblGrant);

    grpSize = new QGroupBox(rinmemorymsg::Status, this);
    auto* sizeGrid = new QGridLayout(grpSize);
    lblRefSize = new QLabel(rinmemorymsg::NoSize, grpSize);
    lblSize = new QLabel(rinmemorymsg::NoSize, grpSize);
    lblRefSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizeGrid->addWidget(new QLabel(rinmemorymsg::RefSize, grpSize), 0, 0);
    sizeGrid->addWidget(lblRefSize, 0, 1);
    sizeGrid->addWidget(new QLabel(rinmemorymsg::Size, grpSize), 0, 2);
    sizeGrid->addWidget(lblSize, 0, 3);
    sizeGrid->addWidget(new QLabel(rinmemorymsg::DataLen, grpSize), 1, 0);
    txtDataLen = new TklNumEdit(grpSize);
    txtDataLen->setText(QStringLiteral("40"));
    sizeGrid->addWidget(txtDataLen, 1, 1);
    sizeGrid->addWidget(new QLabel(rinmemorymsg::Percent, grpSize), 1, 2);
    sizeGrid->addWidget(new QLabel(rinmemorymsg::RecCnt, grpSize), 2, 0);
    txtRecCnt = new TklNumEdit(grpSize);
    txtRecCnt->setText(QStringLiteral("10000"));
    sizeGrid->addWidget(txtRecCnt, 2, 1);
    btnGetRecCnt = new QPushButton(rinmemorymsg::GetRecCnt, grpSize);
    btnCalcSize = new QPushButton(rinmemorymsg::CalcSize, grpSize);
    sizeGrid->addWidget(btnGetRecCnt, 2, 2);
    sizeGrid->addWidget(btnCalcSize, 2, 3);
    sizeGrid->setColumnStretch(4, 1);
    layout->addWidget(grpSize);

    connect(chkTBLUse, &QCheckBox::clicked, this, &TfraInMemory::chkTBLUseClick);
    connect(chkCOLUse, &QCheckBox::clicked, this, [this] {
        SetScreenCtrl();
        emit Changed();
    });
    connect(btnAllSelect, &QPushButton::clicked, this, &TfraInMemory::btnAllSelectClick);
    connect(btnAllRelease, &QPushButton::clicked, this, &TfraInMemory::btnAllReleaseClick);
    connect(btnAllComp, &QPushButton::clicked, this, &TfraInMemory::btnAllCompClick);
    connect(btnCalcSize, &QPushButton::clicked, this, &TfraInMemory::btnCalcSizeClick);
    connect(btnGetRecCnt, &QPushButton::clicked, this, &TfraInMemory::btnGetRecCntClick);
    connect(grdColumn, &TklStringGrid::OnGetPickListitems, this,
        [](int, int, QStringList& items) { items = QStringList { InMemoryNotSpecified } + kColumnComps; });
    connect(grdColumn, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        const bool editable = col == kCompCol && !grdColumn->Cells(kNameCol, row).isEmpty();
        grdColumn->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    });
    connect(grdColumn, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const int row = item->row();
        if (row < grdColumn->FixedRows() || grdColumn->signalsBlocked())
            return;
        const QSignalBlocker blocker(grdColumn);
        if (item->column() == kUseCol) {
            if (!grdColumn->GetChecked(kUseCol, row))
                grdColumn->setCells(kCompCol, row, kNoInMemory);
            else if (grdColumn->Cells(kCompCol, row) == kNoInMemory)
                grdColumn->setCells(kCompCol, row, kQueryLow);
        } else if (item->column() == kCompCol) {
            grdColumn->setCells(kUseCol, row, item->text() == kNoInMemory ? QString() : QStringLiteral("1"));
        }
        emit Changed();
    });
}

bool TfraInMemory::Supported() const
{
    return FConnection && FConnection->DBVerEx >= kInMemoryVersion;
}

void TfraInMemory::ShowData(
    TInMemoryKind kind, const QString& schema, const QString& name, const TInMemorySettings& partition, bool newObject)
{
    if (!Supported())
        return;
    FObjType = kind;
    FSchema = schema;
    FObjName = name;
    IsNewObj = newObject;
    if (newObject && !FSave)
        return;
    FSave = false;
    const TSqlWaitCursor cursor;
    const QSignalBlocker blocker(this);
    chkTBLUse->setChecked(false);
    chkCOLUse->setChecked(false);
    fillList(*cmbTBLComp, kComps);
    fillList(*cmbTBLPriority, kPriorities);
    fillList(*cmbTBLDistribute, kDistributions);
    fillList(*cmbTBLDuplicate, kDuplications);
    fillList(*cmbAllComp, kColumnComps);
    FillColumnGrid();
    const bool partitionKind = kind == TInMemoryKind::Partition || kind == TInMemoryKind::Subpartition;
    const bool tableKind = kind == TInMemoryKind::Table || kind == TInMemoryKind::MView;
    FColumnLevelReadable = false;
    if (partition.Used) {
        chkTBLUse->setChecked(true);
        selectText(*cmbTBLComp, partition.Comp);
        selectText(*cmbTBLPriority, partition.Pri);
        selectText(*cmbTBLDistribute, partition.Dis);
        selectText(*cmbTBLDuplicate, partition.Dup);
    } else if (!partitionKind) {
        LoadEstimateInputs();
        ReadObjectLevel();
        if (tableKind && !newObject)
            FColumnLevelReadable = ReadColumnLevel();
        if (tableKind)
            ShowIMArea();
    }
    SetSaved();
    SetScreenCtrl();
}

void TfraInMemory::FillColumnGrid()
{
    const QSignalBlocker blocker(grdColumn);
    grdColumn->Clear();
    QList<QStringList> rows;
    if (FObjType == TInMemoryKind::Table && FTableColumns) {
        for (const QStringList& column : FTableColumns()) {
            if (!column.value(0).trimmed().isEmpty())
                rows.append(column);
        }
    } else if (FObjType == TInMemoryKind::MView && !IsNewObj) {
        const auto query = openQuery(*FConnection, rinmemorysql::ViewColumns,
            { { QStringLiteral("OWNER"), FSchema }, { QStringLiteral("NAME"), FObjName } });
        for (; !query->eof(); query->next()) {
            rows.append({ query->field(0).asString(), query->field(1).asString(), query->field(2).asString(),
                query->field(3).asString() == u"N" ? QStringLiteral("1") : QString(),
                query->field(4).asString().trimmed(), query->field(5).asString() });
        }
    }
    grdColumn->setRowCount(grdColumn->FixedRows() + std::max<int>(1, int(rows.size())));
    for (int i = 0; i < rows.size(); ++i) {
        const int row = grdColumn->FixedRows() + i;
        grdColumn->setCells(kUseCol, row, QStringLiteral("1"));
        grdColumn->setCells(kNameCol, row, rows[i].value(0));
        grdColumn->setCells(kCompCol, row, InMemoryNotSpecified);
        for (int col = 1; col <= 5; ++col)
            grdColumn->setCells(col + 2, row, rows[i].value(col));
    }
}

void TfraInMemory::ReadObjectLevel()
{
    std::optional<TInMemorySettings> settings;
    try {
        settings = ReadInMemoryObjectLevel(*FConnection, FObjType, FSchema, FObjName);
    } catch (const std::exception&) {
        // the object level keeps its defaults
    }
    if (!settings)
        return;
    chkTBLUse->setChecked(settings->Used);
    selectText(*cmbTBLComp, settings->Comp);
    selectText(*cmbTBLPriority, settings->Pri);
    selectText(*cmbTBLDistribute, settings->Dis);
    selectText(*cmbTBLDuplicate, settings->Dup);
}

bool TfraInMemory::ReadColumnLevel()
{
    QList<std::pair<QString, QString>> columns;
    try {
        columns = ReadInMemoryColumnLevel(*FConnection, FSchema, FObjName);
    } catch (const std::exception&) {
        // V$IM_COLUMN_LEVEL needs a privilege the user may not have.
        return false;
    }
    for (const auto& [name, comp] : columns) {
        for (int row = grdColumn->FixedRows(); row < grdColumn->RowCount(); ++row) {
            if (grdColumn->Cells(kNameCol, row) != name)
                continue;
            const bool inMemory = chkTBLUse->isChecked() && comp != kNoInMemory;
            if (inMemory)
                chkCOLUse->setChecked(true);
            grdColumn->setCells(kUseCol, row, inMemory ? QStringLiteral("1") : QString());
            grdColumn->setCells(kCompCol, row, inMemory ? comp : kNoInMemory);
            break;
        }
    }
    return true;
}

void TfraInMemory::ShowIMArea()
{
    if (!FColumnLevelReadable)
        return;
    const QList<std::pair<QString, QString>> params
        = { { QStringLiteral("OWNER"), FSchema }, { QStringLiteral("NAME"), FObjName } };
    try {
        const auto size = openQuery(*FConnection, rinmemorysql::PopulatedSize, params);
        if (!size->eof())
            lblSize->setText(FormatInMemorySize(size->field(0).asString().toDouble()));
        if (!openQuery(*FConnection, rinmemorysql::Populating, params)->eof())
            lblSize->setText(rinmemorymsg::Populating);
    } catch (const std::exception&) {
        // the populated size keeps its text
    }
}

void TfraInMemory::SetScreenCtrl()
{
    const bool tableKind = FObjType == TInMemoryKind::Table || FObjType == TInMemoryKind::MView;
    const bool used = chkTBLUse->isChecked();
    grpSize->setVisible(tableKind);
    for (QWidget* control : std::initializer_list<QWidget*> { cmbTBLComp, cmbTBLPriority, cmbTBLDistribute,
             cmbTBLDuplicate, txtDataLen, txtRecCnt, btnGetRecCnt, btnCalcSize })
        control->setEnabled(used);
    const bool columnLevel = tableKind && !IsNewObj;
    if (!used || !columnLevel)
        chkCOLUse->setChecked(false);
    chkCOLUse->setEnabled(used && columnLevel);
    chkCOLUse->setVisible(columnLevel && FColumnLevelReadable);
    grpColumn->setVisible(columnLevel && FColumnLevelReadable);
    lblGrant->setVisible(columnLevel && !FColumnLevelReadable);
    grpColumn->setEnabled(chkCOLUse->isChecked());
}

void TfraInMemory::chkTBLUseClick()
{
    if (!chkTBLUse->isChecked())
        chkCOLUse->setChecked(false);
    SetScreenCtrl();
    emit Changed();
}

void TfraInMemory::SetColumnComp(int row, const QString& comp)
{
    grdColumn->setCells(kCompCol, row, comp);
    grdColumn->setCells(kUseCol, row, comp == kNoInMemory ? QString() : QStringLiteral("1"));
}

void TfraInMemory::btnAllSelectClick()
{
    const QSignalBlocker blocker(grdColumn);
    const QString objectComp = cmbTBLComp->currentText();
    QString comp = cmbAllComp->currentText();
    if (comp == InMemoryNotSpecified) {
        const bool plain = objectComp == InMemoryNotSpecified || objectComp == u"BASIC" || objectComp == u"NULL"
            || objectComp == u"FOR CAPACITY QUERY";
        comp = plain ? kQueryLow : objectComp;
    }
    for (int row = grdColumn->FixedRows(); row < grdColumn->RowCount(); ++row) {
        if (!grdColumn->Cells(kNameCol, row).isEmpty() && grdColumn->Cells(kUseCol, row).isEmpty())
            SetColumnComp(row, comp);
    }
    emit Changed();
}

void TfraInMemory::btnAllReleaseClick()
{
    const QSignalBlocker blocker(grdColumn);
    for (int row = grdColumn->FixedRows(); row < grdColumn->RowCount(); ++row) {
        if (!grdColumn->Cells(kNameCol, row).isEmpty())
            SetColumnComp(row, kNoInMemory);
    }
    emit Changed();
}

void TfraInMemory::btnAllCompClick()
{
    const QSignalBlocker blocker(grdColumn);
    for (int row = grdColumn->FixedRows(); row < grdColumn->RowCount(); ++row) {
        if (!grdColumn->Cells(kNameCol, row).isEmpty())
            SetColumnComp(row, cmbAllComp->currentText());
    }
    emit Changed();
}

TInMemoryState TfraInMemory::State() const
{
    TInMemoryState state;
    state.Object = { chkTBLUse->isChecked(), cmbTBLComp->currentText(), cmbTBLPriority->currentText(),
        cmbTBLDistribute->currentText(), cmbTBLDuplicate->currentText() };
    state.ColumnsUsed = chkCOLUse->isChecked();
    for (int row = grdColumn->FixedRows(); row < grdColumn->RowCount(); ++row) {
        const QString name = grdColumn->Cells(kNameCol, row);
        if (!name.isEmpty())
            state.Columns.append({ !grdColumn->Cells(kUseCol, row).isEmpty(), name, grdColumn->Cells(kCompCol, row) });
    }
    return state;
}

void TfraInMemory::SetSaved()
{
    FSaved = State();
}

bool TfraInMemory::IsChange() const
{
    return State() != FSaved;
}

void TfraInMemory::GetSource(QStringList& lines, const QString& newSchema, const QString& newName) const
{
    if (!Supported())
        return;
    TInMemoryContext context { FObjType, FSchema, FObjName, IsNewObj, IsForce, IsDropCreate };
    if (IsNewObj) {
        context.Schema = newSchema;
        context.Name = newName;
    }
    lines += InMemorySource(State(), FSaved, context);
}

QStringList TfraInMemory::KnownColumnNames() const
{
    QStringList names;
    if (FObjType == TInMemoryKind::Table && FTableColumns) {
        for (const QStringList& column : FTableColumns())
            names.append(column.value(0));
    } else {
        for (const TInMemoryColumn& column : FSaved.Columns)
            names.append(column.Name);
    }
    return names;
}

bool TfraInMemory::Check()
{
    if (!Supported())
        return true;
    const std::optional<TInMemoryColumnCheck> check = CheckInMemoryColumns(State(), KnownColumnNames());
    if (!check)
        return true;
    const QString& text = check->Fault == TInMemoryColumnFault::UnknownName ? rinmemorymsg::UnknownName
        : check->Fault == TInMemoryColumnFault::DuplicateName               ? rinmemorymsg::DuplicateName
                                                                            : rinmemorymsg::CompMissing;
    ShowMessageBox(text, MB_OK | MB_ICONWARNING);
    grdColumn->setFocus();
    // State() holds the named rows in grid order, which are the grid's first data rows.
    grdColumn->setCurrentCell(check->Col, grdColumn->FixedRows() + check->Row);
    return false;
}

void TfraInMemory::LoadEstimateInputs()
{
    TklRegistry reg;
    if (!reg.openKey(TklForm::FormSettingsKey(kEstimateKey), true))
        return;
    txtDataLen->setText(QString::number(reg.GetInteger(QStringLiteral("DataLen"), 40)));
    txtRecCnt->setText(QString::number(reg.GetInteger(QStringLiteral("RecCnt"), 10000)));
}

void TfraInMemory::SaveEstimateInputs() const
{
    TklRegistry reg;
    if (!reg.openKey(TklForm::FormSettingsKey(kEstimateKey), true))
        return;
    reg.writeInteger(QStringLiteral("DataLen"), txtDataLen->ValueInt());
    reg.writeInteger(QStringLiteral("RecCnt"), txtRecCnt->ValueInt());
}

qint64 TfraInMemory::BlockSize() const
{
    try {
        const auto query = openQuery(*FConnection, rinmemorysql::BlockSize(FColumnLevelReadable),
            { { QStringLiteral("OWNER"), FSchema }, { QStringLiteral("NAME"), FObjName } });
        const qint64 size = query->eof() ? 0 : query->field(0).asString().toLongLong();
        return size > 0 ? size : 8192;
    } catch (const std::exception&) {
        return 8192;
    }
}

void TfraInMemory::btnCalcSizeClick()
{
    bool whole = false;
    const qint64 rows = txtRecCnt->text().trimmed().toLongLong(&whole);
    if (!whole) {
        ShowMessageBox(rinmemorymsg::RowsNotWhole, MB_OK | MB_ICONERROR);
        return;
    }
    TEstimateInputs inputs;
    inputs.ColumnLevel = chkCOLUse->isChecked();
    inputs.ObjectComp = cmbTBLComp->currentText();
    inputs.CharPercent = txtDataLen->ValueInt();
    inputs.Rows = rows;
    inputs.BlockSize = BlockSize();
    if (FStorage) {
        inputs.PctFree = FStorage->txtPctFree->ValueInt();
        inputs.IniTrans = FStorage->txtTrnInit->ValueInt();
    }
    for (int row = grdColumn->FixedRows(); row < grdColumn->RowCount(); ++row) {
        if (!grdColumn->Cells(kNameCol, row).isEmpty())
            inputs.Columns.append({ !grdColumn->Cells(kUseCol, row).isEmpty(), grdColumn->Cells(3, row),
                grdColumn->Cells(4, row), grdColumn->Cells(kCompCol, row) });
    }
    const std::optional<qint64> bytes = EstimateInMemoryBytes(inputs);
    if (!bytes) {
        ShowMessageBox(rinmemorymsg::NoRoomInBlock, MB_OK | MB_ICONWARNING);
        return;
    }
    lblRefSize->setText(EstimateText(*bytes));
    SaveEstimateInputs();
}

void TfraInMemory::btnGetRecCntClick()
{
    try {
        const auto query = openQuery(*FConnection, rinmemorysql::RowCount(FSchema, FObjName), {});
        if (!query->eof())
            txtRecCnt->setText(query->field(0).asString());
    } catch (const std::exception&) {
        // the edit keeps its value
    }
}
