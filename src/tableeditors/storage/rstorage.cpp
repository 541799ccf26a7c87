#include "tableeditors/storage/rstorage.h"
#include "shell/serverfeatures.h"

#include "connections/fobject.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "shell/forms/ffldlist.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "shell/widgethelpers.h"
#include "tableeditors/storage/storagedictionary.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(TPartitionInMemory)

namespace {

namespace rstoragemsg {
const QString StorageType = QStringLiteral("格納方法");
const QString Cache = QStringLiteral("キャッシュ");
const QString Logging = QStringLiteral("REDOに記録");
const QString Compress = QStringLiteral("圧縮");
const QString RowMovement = QStringLiteral("行移動");
const QString PctFree = QStringLiteral("空き %");
const QString PctUsed = QStringLiteral("使用 %");
const QString TrnInit = QStringLiteral("ﾄﾗﾝ数　初期");
const QString TrnMax = QStringLiteral("最大");
const QString Tablespace = QStringLiteral("表領域");
const QString Initial = QStringLiteral("ｴｸｽﾃﾝﾄｻｲｽﾞ 初期");
const QString Next = QStringLiteral("　追加");
const QString PctInc = QStringLiteral("増加率 %");
const QString Min = QStringLiteral("ｴｸｽﾃﾝﾄ数 初期");
const QString Max = QStringLiteral("　最大");
const QString List = QStringLiteral("空きﾘｽﾄ数");
const QString ListG = QStringLiteral("ｸﾞﾙｰﾌﾟ");
const QString BufPool = QStringLiteral("ﾊﾞｯﾌｧﾌﾟｰﾙ");
const QString Mapping = QStringLiteral("マッピング表");
const QString Threshold = QStringLiteral("しきい値 %");
const QString OverFlow = QStringLiteral("オーバーフロー記憶域あり");
const QString OverFlowGroup = QStringLiteral("オーバフロー記憶域");
const QString ColumnName = QStringLiteral(" 項目名");
const QString FieldHint = QStringLiteral("項目一覧");
const QString PartInsHint = QStringLiteral("パーティションの追加");
const QString PartDelHint = QStringLiteral("パーティションの削除");
const QString Cluster = QStringLiteral("クラスタ");
const QString Duration = QStringLiteral("データ保持期間");
const QString Transaction = QStringLiteral("コミット後にデータ削除");
const QString Session = QStringLiteral("セッション終了後にデータ削除");
const QString Bound = QStringLiteral("上限値");
const QString ValueList = QStringLiteral("値リスト");
const QString Used = QStringLiteral("使用");
const QString NotUsed = QStringLiteral("未使用");
} // namespace rstoragemsg

constexpr int kBytesUnit = 4;
constexpr int kPositionRole = Qt::UserRole + 1;
constexpr int kInMemoryRole = Qt::UserRole + 2;
constexpr int kFieldPicture = 12;
constexpr int kInsertPicture = 39;
constexpr int kDeletePicture = 40;

const QStringList kBufferPools { QStringLiteral("KEEP"), QStringLiteral("RECYCLE"), QStringLiteral("DEFAULT") };

QTableWidgetItem* cellItem(TklStringGrid& grid, int col, int row)
{
    if (!grid.item(row, col))
        grid.setCells(col, row, QString());
    return grid.item(row, col);
}

// One row of segment inputs: the edits and units of a segment on the default page or in the overflow group.
struct TSegmentInputs
{
    TklNumEdit* PctFree;
    TklNumEdit* IniTrans;
    TklNumEdit* MaxTrans;
    TklComboBox* Tablespace;
    TklNumEdit* Initial;
    TklComboBox* InitialUnit;
    TklNumEdit* Next;
    TklComboBox* NextUnit;
    TklNumEdit* PctIncrease;
    TklNumEdit* MinExtents;
    TklNumEdit* MaxExtents;
    TklNumEdit* FreeLists;
    TklNumEdit* FreeListGroups;
    TklComboBox* BufferPool;

    void Show(const TSegmentAttributes& segment) const
    {
        PctFree->setText(segment.PctFree);
        IniTrans->setText(segment.IniTrans);
        MaxTrans->setText(segment.MaxTrans);
        Tablespace->setCurrentText(segment.Tablespace);
        Initial->setText(segment.Initial);
        InitialUnit->setCurrentIndex(segment.Initial.isEmpty() ? kBytesUnit : segment.InitialUnit);
        Next->setText(segment.Next);
        NextUnit->setCurrentIndex(segment.Next.isEmpty() ? kBytesUnit : segment.NextUnit);
        PctIncrease->setText(segment.PctIncrease);
        MinExtents->setText(segment.MinExtents);
        MaxExtents->setText(segment.MaxExtents);
        FreeLists->setText(segment.FreeLists);
        FreeListGroups->setText(segment.FreeListGroups);
        BufferPool->setCurrentIndex(BufferPool->findText(segment.BufferPool));
    }

    TSegmentAttributes Read() const
    {
        TSegmentAttributes segment;
        segment.PctFree = PctFree->text().trimmed();
        segment.IniTrans = IniTrans->text().trimmed();
        segment.MaxTrans = MaxTrans->text().trimmed();
        segment.Tablespace = Tablespace->currentText().trimmed();
        segment.Initial = Initial->text().trimmed();
        segment.InitialUnit = InitialUnit->currentIndex() < 0 ? kBytesUnit : InitialUnit->currentIndex();
        segment.Next = Next->text().trimmed();
        segment.NextUnit = NextUnit->currentIndex() < 0 ? kBytesUnit : NextUnit->currentIndex();
        segment.MinExtents = MinExtents->text().trimmed();
        segment.MaxExtents = MaxExtents->text().trimmed();
        segment.PctIncrease = PctIncrease->text().trimmed();
        segment.FreeLists = FreeLists->text().trimmed();
        segment.FreeListGroups = FreeListGroups->text().trimmed();
        segment.BufferPool = BufferPool->currentText();
        return segment;
    }
};

// Builds the labelled segment inputs into a grid layout; every input reports its change through changed.
class TSegmentLayout
{
public:
    TSegmentLayout(QWidget* parent, QGridLayout* grid, std::function<void()> changed)
        : m_parent(parent)
        , m_grid(grid)
        , m_changed(std::move(changed))
    {
    }

    TklNumEdit* Number(const QString& label, int row, int column, QList<QWidget*>* labels = nullptr)
    {
        auto* edit = new TklNumEdit(m_parent);
        auto* caption = new QLabel(label, m_parent);
        if (labels)
            labels->append(caption);
        m_grid->addWidget(caption, row, column);
        m_grid->addWidget(edit, row, column + 1);
        QObject::connect(edit, &QLineEdit::textEdited, m_parent, m_changed);
        return edit;
    }

    TklComboBox* Units(int row, int column)
    {
        auto* combo = new TklComboBox(m_parent);
        combo->addItems(SizeUnits());
        combo->setCurrentIndex(kBytesUnit);
        m_grid->addWidget(combo, row, column);
        QObject::connect(combo, &QComboBox::activated, m_parent, m_changed);
        return combo;
    }

    TklComboBox* Tablespace(int row)
    {
        m_grid->addWidget(new QLabel(rstoragemsg::Tablespace, m_parent), row, 0);
        auto* combo = new TklComboBox(m_parent);
        combo->setEditable(true);
        combo->SetCharCase(ecUpperCase);
        m_grid->addWidget(combo, row, 1, 1, 2);
        QObject::connect(combo, &QComboBox::currentTextChanged, m_parent, [combo, this] {
            if (combo->hasFocus())
                m_changed();
        });
        QObject::connect(combo, &QComboBox::activated, m_parent, m_changed);
        return combo;
    }

    TklComboBox* BufferPool(int row, QList<QWidget*>* labels)
    {
        auto* caption = new QLabel(rstoragemsg::BufPool, m_parent);
        labels->append(caption);
        m_grid->addWidget(caption, row, 0);
        auto* combo = new TklComboBox(m_parent);
        combo->addItems(kBufferPools);
        combo->setCurrentIndex(-1);
        m_grid->addWidget(combo, row, 1);
        QObject::connect(combo, &QComboBox::activated, m_parent, m_changed);
        return combo;
    }

    // The whole set in the page's order; the free-list and buffer-pool captions go to the lists given.
    TSegmentInputs Segment(int& row, QList<QWidget*>& freeListLabels, QList<QWidget*>& bufferPoolLabels)
    {
        TSegmentInputs inputs {};
        inputs.PctFree = Number(rstoragemsg::PctFree, row, 0);
        ++row;
        inputs.IniTrans = Number(rstoragemsg::TrnInit, row, 0);
        inputs.MaxTrans = Number(rstoragemsg::TrnMax, row, 3);
        ++row;
        inputs.Tablespace = Tablespace(row);
        ++row;
        inputs.Initial = Number(rstoragemsg::Initial, row, 0);
        inputs.InitialUnit = Units(row, 2);
        inputs.Next = Number(rstoragemsg::Next, row, 3);
        inputs.NextUnit = Units(row, 5);
        ++row;
        inputs.PctIncrease = Number(rstoragemsg::PctInc, row, 0);
        ++row;
        inputs.MinExtents = Number(rstoragemsg::Min, row, 0);
        inputs.MaxExtents = Number(rstoragemsg::Max, row, 3);
        ++row;
        inputs.FreeLists = Number(rstoragemsg::List, row, 0, &freeListLabels);
        inputs.FreeListGroups = Number(rstoragemsg::ListG, row, 3, &freeListLabels);
        ++row;
        inputs.BufferPool = BufferPool(row, &bufferPoolLabels);
        ++row;
        return inputs;
    }

private:
    QWidget* m_parent;
    QGridLayout* m_grid;
    std::function<void()> m_changed;
};

QToolButton* toolButton(QWidget* parent, int picture, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setIcon(MainWindowPicture(picture));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// A key-column header: caption, edit and the three buttons.
QWidget* keyHeader(QWidget* parent, TklStrEdit*& edit, QToolButton*& field, QToolButton*& insert, QToolButton*& remove)
{
    auto* header = new QWidget(parent);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(rstoragemsg::ColumnName, header));
    edit = new TklStrEdit(header);
    edit->SetCharCase(ecUpperNames);
    layout->addWidget(edit, 1);
    field = toolButton(header, kFieldPicture, rstoragemsg::FieldHint);
    insert = toolButton(header, kInsertPicture, rstoragemsg::PartInsHint);
    remove = toolButton(header, kDeletePicture, rstoragemsg::PartDelHint);
    layout->addWidget(field);
    layout->addWidget(insert);
    layout->addWidget(remove);
    return header;
}

} // namespace

TfraStorage::TfraStorage(QWidget* AOwner)
    : QWidget(AOwner)
{
    setupUi();
}

void TfraStorage::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    pnlStorageType = new QWidget(this);
    auto* header = new QHBoxLayout(pnlStorageType);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new QLabel(rstoragemsg::StorageType, pnlStorageType));
    cmbStorageType = new TklComboBox(pnlStorageType);
    cmbStorageType->setObjectName(QStringLiteral("cmbStorageType"));
    cmbStorageType->addItem(StorageTypeCaption(ptNormal));
    header->addWidget(cmbStorageType);
    const auto check = [this, header](const QString& text) {
        auto* box = new TklCheckBox(text, pnlStorageType);
        header->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &TfraStorage::Changed);
        return box;
    };
    chkCache = check(rstoragemsg::Cache);
    chkLogging = check(rstoragemsg::Logging);
    chkLogging->setChecked(true);
    chkCompress = check(rstoragemsg::Compress);
    chkCompress->hide();
    chkRowMovement = check(rstoragemsg::RowMovement);
    header->addStretch(1);
    layout->addWidget(pnlStorageType);
    connect(cmbStorageType, &QComboBox::activated, this, [this] { cmbStorageTypeChange(true); });

    pagStorage = new QStackedWidget(this);
    tabDefault = setupDefaultPage();
    tabPartition = setupPartitionPage();
    tabCluster = setupClusterPage();
    tabTemporary = setupTemporaryPage();
    for (QWidget* page : { tabDefault, tabPartition, tabCluster, tabTemporary })
        pagStorage->addWidget(page);
    layout->addWidget(pagStorage, 1);
    ApplyVisibility();
}

QWidget* TfraStorage::setupDefaultPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabDefault"));
    auto* grid = new QGridLayout(page);
    const auto changed = [this] { emit Changed(); };
    TSegmentLayout builder(page, grid, changed);
    int row = 0;
    QList<QWidget*> freeListLabels;
    QList<QWidget*> bufferPoolLabels;
    const TSegmentInputs inputs = builder.Segment(row, freeListLabels, bufferPoolLabels);
    txtPctFree = inputs.PctFree;
    txtTrnInit = inputs.IniTrans;
    txtTrnMax = inputs.MaxTrans;
    cmbTBS = inputs.Tablespace;
    cmbTBS->setObjectName(QStringLiteral("cmbTBS"));
    txtInit = inputs.Initial;
    cmbInit = inputs.InitialUnit;
    txtNext = inputs.Next;
    cmbNext = inputs.NextUnit;
    txtPctInc = inputs.PctIncrease;
    txtMin = inputs.MinExtents;
    txtMax = inputs.MaxExtents;
    txtList = inputs.FreeLists;
    txtListG = inputs.FreeListGroups;
    cmbBufPool = inputs.BufferPool;
    txtPctUsed = builder.Number(rstoragemsg::PctUsed, 0, 3);
    txtPctUsed->setProperty("label", QVariant::fromValue<QObject*>(grid->itemAtPosition(0, 3)->widget()));

    chkMapping = new TklCheckBox(rstoragemsg::Mapping, page);
    grid->addWidget(chkMapping, row, 0, 1, 2);
    connect(chkMapping, &QCheckBox::clicked, this, &TfraStorage::Changed);
    txtPctThreshold = builder.Number(rstoragemsg::Threshold, row, 3);
    txtPctThreshold->setMaxLength(2);
    txtPctThreshold->setProperty("label", QVariant::fromValue<QObject*>(grid->itemAtPosition(row, 3)->widget()));
    ++row;
    chkOverFlow = new TklCheckBox(rstoragemsg::OverFlow, page);
    grid->addWidget(chkOverFlow, row, 0, 1, 3);
    connect(chkOverFlow, &QCheckBox::clicked, this, [this] {
        chkOverFlowClick();
        emit Changed();
    });
    ++row;
    grpOverFlow = new QGroupBox(rstoragemsg::OverFlowGroup, page);
    auto* overflowGrid = new QGridLayout(grpOverFlow);
    TSegmentLayout overflowBuilder(grpOverFlow, overflowGrid, changed);
    int overflowRow = 0;
    QList<QWidget*> ignored;
    const TSegmentInputs overflow = overflowBuilder.Segment(overflowRow, ignored, ignored);
    txtIOTPctFree = overflow.PctFree;
    txtIOTTrnInit = overflow.IniTrans;
    txtIOTTrnMax = overflow.MaxTrans;
    cmbIOTTBS = overflow.Tablespace;
    txtIOTInit = overflow.Initial;
    cmbIOTInit = overflow.InitialUnit;
    txtIOTNext = overflow.Next;
    cmbIOTNext = overflow.NextUnit;
    txtIOTPctInc = overflow.PctIncrease;
    txtIOTMin = overflow.MinExtents;
    txtIOTMax = overflow.MaxExtents;
    txtIOTList = overflow.FreeLists;
    txtIOTListG = overflow.FreeListGroups;
    cmbIOTBufPool = overflow.BufferPool;
    txtIOTPctUsed = overflowBuilder.Number(rstoragemsg::PctUsed, 0, 3);
    grid->addWidget(grpOverFlow, row, 0, 1, 7);
    ++row;
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(6, 1);
    for (QWidget* label : freeListLabels)
        label->setObjectName(QStringLiteral("lblFreeList"));
    for (QWidget* label : bufferPoolLabels)
        label->setObjectName(QStringLiteral("lblBufPool"));
    chkOverFlowClick();
    return page;
}

TklStringGrid* TfraStorage::createGrid(const QStringList& headers, const QList<int>& widths)
{
    auto* grid = new TklStringGrid(this);
    grid->setFixedCols(0);
    grid->setColCount(int(headers.size()));
    grid->setRowCount(2);
    grid->setHeader(headers);
    grid->setGridMode(geAccess);
    grid->verticalHeader()->setDefaultSectionSize(18);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->WidenColumnsToHeader();
    connect(grid, &QTableWidget::currentCellChanged, this, [this, grid] { UpdateEditable(*grid); });
    connect(grid, &TklStringGrid::OnSetEditText, this, [this, grid](int, int row, const QString& value) {
        if (!value.isEmpty())
            GridTextStored(*grid, row);
        emit Changed();
    });
    connect(grid, &TklStringGrid::OnEditButtonClick, this, [this, grid] { EditInMemory(*grid); });
    grid->installEventFilter(this);
    return grid;
}

QWidget* TfraStorage::setupPartitionPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabPartition"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    splPartition = new QSplitter(Qt::Vertical, page);
    auto* pnlPartition = new QWidget(splPartition);
    auto* partitionLayout = new QVBoxLayout(pnlPartition);
    partitionLayout->setContentsMargins(0, 0, 0, 0);
    partitionLayout->addWidget(keyHeader(pnlPartition, txtPartItem, btnField, btnPartIns, btnPartDel));
    grdPartition = createGrid(
        { QStringLiteral("パーティション名"), rstoragemsg::Bound, QStringLiteral("PCTFREE"), QStringLiteral("PCTUSED"),
            QStringLiteral("INITRANS"), QStringLiteral("MAXTRANS"), QStringLiteral("IM列ストア"),
            rstoragemsg::Tablespace, QStringLiteral("初期ｻｲｽﾞ"), QStringLiteral("追加ｻｲｽﾞ"), QStringLiteral("初期数"),
            QStringLiteral("最大数"), QStringLiteral("増加率"), QStringLiteral("空きﾘｽﾄ"), QStringLiteral("空きｸﾞﾙｰﾌﾟ"),
            rstoragemsg::BufPool },
        { 303, 194, 64, 64, 64, 64, 81, 157, 64, 64, 64, 64, 64, 72, 75, 73 });
    grdPartition->setObjectName(QStringLiteral("grdPartition"));
    grdPartition->SetEditStyles(pcInMemory, geEllipsis);
    grdPartition->SetEditStyles(pcTablespace, gePickList);
    grdPartition->SetEditStyles(pcBufferPool, geDropList);
    partitionLayout->addWidget(grdPartition, 1);

    pnlSubPartition = new QWidget(splPartition);
    auto* subLayout = new QVBoxLayout(pnlSubPartition);
    subLayout->setContentsMargins(0, 0, 0, 0);
    subLayout->addWidget(keyHeader(pnlSubPartition, txtSubPartItem, btnSubField, btnSubPartIns, btnSubPartDel));
    grdSubPartition = createGrid({ QStringLiteral("パーティション名"), QStringLiteral("サブパーティション名"),
                                     rstoragemsg::Bound, QStringLiteral("IM列ストア"), rstoragemsg::Tablespace },
        { 140, 167, 114, 76, 153 });
    grdSubPartition->setObjectName(QStringLiteral("grdSubPartition"));
    grdSubPartition->SetEditStyles(scPartition, gePickList);
    grdSubPartition->SetEditStyles(scInMemory, geEllipsis);
    grdSubPartition->SetEditStyles(scTablespace, gePickList);
    subLayout->addWidget(grdSubPartition, 1);
    pnlSubPartition->hide();
    layout->addWidget(splPartition);

    connect(grdPartition, &TklStringGrid::OnGetPickListitems, this, [this](int col, int row, QStringList& items) {
        if (row < 1)
            return;
        if (col == pcTablespace && FConnection)
            FConnection->GetTBS(items);
        else if (col == pcBufferPool)
            items = kBufferPools;
    });
    connect(grdSubPartition, &TklStringGrid::OnGetPickListitems, this, [this](int col, int row, QStringList& items) {
        if (row < 1)
            return;
        if (col == scTablespace && FConnection) {
            FConnection->GetTBS(items);
        } else if (col == scPartition) {
            for (int r = 1; r < grdPartition->RowCount(); ++r) {
                const QString name = grdPartition->Cells(pcName, r).trimmed();
                if (!name.isEmpty() && !items.contains(name))
                    items.append(name);
            }
        }
    });
    for (TklStrEdit* edit : { txtPartItem, txtSubPartItem })
        connect(edit, &QLineEdit::textEdited, this, &TfraStorage::Changed);
    connect(btnPartIns, &QToolButton::clicked, this, [this] { InsertRow(*grdPartition); });
    connect(btnSubPartIns, &QToolButton::clicked, this, [this] { InsertRow(*grdSubPartition); });
    connect(btnPartDel, &QToolButton::clicked, this, [this] { DeleteRow(*grdPartition); });
    connect(btnSubPartDel, &QToolButton::clicked, this, [this] { DeleteRow(*grdSubPartition); });
    connect(btnField, &QToolButton::clicked, this, [this] { ChooseKeyColumns(*txtPartItem); });
    connect(btnSubField, &QToolButton::clicked, this, [this] { ChooseKeyColumns(*txtSubPartItem); });
    return page;
}

QWidget* TfraStorage::setupClusterPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabCluster"));
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(rstoragemsg::Cluster, page));
    cmbCluster = new TklComboBox(page);
    cmbCluster->setEditable(true);
    cmbCluster->SetCharCase(ecUpperCase);
    cmbCluster->setMaxVisibleItems(20);
    row->addWidget(cmbCluster, 1);
    layout->addLayout(row);
    lstColumn = new QTreeWidget(page);
    lstColumn->setRootIsDecorated(false);
    lstColumn->setHeaderLabels({ QStringLiteral("項目名"), QStringLiteral("型"), QStringLiteral("長さ") });
    lstColumn->setColumnWidth(0, 200);
    lstColumn->setColumnWidth(1, 100);
    lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(lstColumn, 1);
    connect(cmbCluster, &QComboBox::activated, this, [this] { LoadClusterColumns(); });
    connect(cmbCluster->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!cmbCluster->currentText().isEmpty() && cmbCluster->currentText() != FClusterShown)
            LoadClusterColumns();
    });
    return page;
}

QWidget* TfraStorage::setupTemporaryPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabTemporary"));
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(rstoragemsg::Duration, page);
    auto* groupLayout = new QVBoxLayout(group);
    rdoTransaction = new TklRadioButton(rstoragemsg::Transaction, group);
    rdoSession = new TklRadioButton(rstoragemsg::Session, group);
    rdoTransaction->setChecked(true);
    groupLayout->addWidget(rdoTransaction);
    groupLayout->addWidget(rdoSession);
    layout->addWidget(group);
    layout->addStretch(1);
    for (TklRadioButton* button : { rdoTransaction, rdoSession })
        connect(button, &QRadioButton::clicked, this, &TfraStorage::Changed);
    return page;
}

void TfraStorage::Init(const TStorageContext& context, bool newObj, TfrmObject* connection)
{
    FNewObj = newObj;
    FConnection = connection;
    if (FInitialised)
        return;
    if (FConnection && context.ObjType == soTable) {
        QStringList clusters;
        FConnection->GetObject(clusters, FSchema, QStringLiteral("CLUSTER"));
        clusters.sort();
        cmbCluster->addItems(clusters);
        cmbCluster->setCurrentIndex(-1);
    }
    FInitialised = true;
    FContext = context;
    if (FConnection && IsIndexStorage(FContext.ObjType) && !FBaseOwner.isEmpty() && !FBaseTable.isEmpty())
        FContext.BaseMode = TStorageDictionary(*FConnection, FContext).TablePartitionType(FBaseOwner, FBaseTable);
    const QSignalBlocker blocker(cmbStorageType);
    cmbStorageType->clear();
    for (TStorageType type : StorageTypesOffered(FContext))
        cmbStorageType->addItem(StorageTypeCaption(type));
    cmbStorageType->setCurrentIndex(0);
    pnlStorageType->setVisible(FContext.ObjType != soCluster);
    cmbStorageTypeChange(false);
}

void TfraStorage::SetObjectName(const QString& schema, const QString& name)
{
    FSchema = schema;
    FObjectName = name;
}

void TfraStorage::SetBaseTable(const QString& owner, const QString& table)
{
    FBaseOwner = owner;
    FBaseTable = table;
}

TStorageType TfraStorage::GetStorageType() const
{
    return StorageTypeOfCaption(cmbStorageType->currentText());
}

void TfraStorage::ApplyVisibility()
{
    const TStorageType type = GetStorageType();
    const TStorageVisibility visible = StorageVisibility(FContext, type);
    txtPctUsed->setVisible(visible.PctUsed);
    txtPctUsed->property("label").value<QObject*>()->setProperty("visible", visible.PctUsed);
    chkCache->setVisible(visible.Cache);
    chkLogging->setVisible(visible.Logging);
    chkRowMovement->setVisible(visible.RowMovement);
    chkCompress->setVisible(visible.Compress);
    for (QWidget* w : { static_cast<QWidget*>(txtList), static_cast<QWidget*>(txtListG) })
        w->setVisible(visible.FreeLists);
    for (QWidget* w : tabDefault->findChildren<QWidget*>(QStringLiteral("lblFreeList"), Qt::FindDirectChildrenOnly))
        w->setVisible(visible.FreeLists);
    cmbBufPool->setVisible(visible.BufferPool);
    for (QWidget* w : tabDefault->findChildren<QWidget*>(QStringLiteral("lblBufPool"), Qt::FindDirectChildrenOnly))
        w->setVisible(visible.BufferPool);
    chkMapping->setVisible(visible.Mapping);
    chkOverFlow->setVisible(visible.OverFlow);
    grpOverFlow->setVisible(visible.OverFlow);
    txtPctThreshold->setVisible(visible.OverFlow);
    txtPctThreshold->property("label").value<QObject*>()->setProperty("visible", visible.OverFlow);
}

void TfraStorage::cmbStorageTypeChange(bool byUser)
{
    const TStorageType type = GetStorageType();
    grdPartition->setCells(pcBound, 0, type == ptList ? rstoragemsg::ValueList : rstoragemsg::Bound);
    for (QWidget* w :
        { static_cast<QWidget*>(txtPartItem), static_cast<QWidget*>(btnPartIns), static_cast<QWidget*>(btnPartDel),
            static_cast<QWidget*>(btnField), static_cast<QWidget*>(btnSubField), static_cast<QWidget*>(txtSubPartItem),
            static_cast<QWidget*>(btnSubPartIns), static_cast<QWidget*>(btnSubPartDel) })
        w->setEnabled(true);
    if (byUser && IsPartitioned(type))
        ResetPartitionDefinition();
    const bool composite
        = IsCompositePartitioning(type) || (type == ptLocal && IsCompositePartitioning(FContext.BaseMode));
    pnlSubPartition->setVisible(composite);
    if (type == ptNormal || type == ptIndexOrganized)
        pagStorage->setCurrentWidget(tabDefault);
    else if (type == ptCluster)
        pagStorage->setCurrentWidget(tabCluster);
    else if (type == ptTemp)
        pagStorage->setCurrentWidget(tabTemporary);
    else
        pagStorage->setCurrentWidget(tabPartition);
    if (type == ptLocal) {
        if (grdPartition->Cells(pcName, 1).isEmpty())
            ShowLocalPartInit();
        for (QWidget* w : { static_cast<QWidget*>(txtPartItem), static_cast<QWidget*>(btnPartIns),
                 static_cast<QWidget*>(btnPartDel), static_cast<QWidget*>(btnField),
                 static_cast<QWidget*>(txtSubPartItem), static_cast<QWidget*>(btnSubPartIns),
                 static_cast<QWidget*>(btnSubPartDel), static_cast<QWidget*>(btnSubField) })
            w->setEnabled(false);
    }
    ApplyVisibility();
    UpdateEditable(*grdPartition);
    UpdateEditable(*grdSubPartition);
    if (byUser)
        emit Changed();
}

void TfraStorage::ResetPartitionDefinition()
{
    txtPartItem->clear();
    txtSubPartItem->clear();
    ShowRows(*grdPartition, {}, pcInMemory);
    ShowRows(*grdSubPartition, {}, scInMemory);
    if (GetStorageType() == FLoaded.Type && !FNewObj) {
        txtPartItem->setText(FLoaded.PartItem);
        txtSubPartItem->setText(FLoaded.SubPartItem);
        ShowRows(*grdPartition, FLoaded.Partitions, pcInMemory);
        ShowRows(*grdSubPartition, FLoaded.SubPartitions, scInMemory);
    }
}

void TfraStorage::ShowRows(TklStringGrid& grid, const QList<TPartitionRow>& rows, int inMemoryColumn)
{
    const QSignalBlocker blocker(grid);
    grid.setRowCount(1 + std::max<int>(1, int(rows.size())));
    for (int c = 0; c < grid.ColCount(); ++c)
        grid.setCells(c, 1, QString());
    for (int r = 0; r < rows.size(); ++r) {
        const TPartitionRow& row = rows[r];
        for (int c = 0; c < grid.ColCount(); ++c)
            grid.setCells(c, r + 1, row.Cell(c));
        cellItem(grid, 0, r + 1)->setData(kPositionRole, row.Position);
        cellItem(grid, inMemoryColumn, r + 1)
            ->setData(kInMemoryRole, row.InMemory ? QVariant::fromValue(*row.InMemory) : QVariant());
    }
    UpdateEditable(grid);
}

QList<TPartitionRow> TfraStorage::Rows(const TklStringGrid& grid) const
{
    const int inMemoryColumn = &grid == grdPartition ? int(pcInMemory) : int(scInMemory);
    QList<TPartitionRow> rows;
    for (int r = 1; r < grid.RowCount(); ++r) {
        TPartitionRow row;
        for (int c = 0; c < grid.ColCount(); ++c)
            row.Cells.append(grid.Cells(c, r));
        if (const QTableWidgetItem* first = grid.item(r, 0))
            row.Position = first->data(kPositionRole).toInt();
        if (const QTableWidgetItem* cell = grid.item(r, inMemoryColumn)) {
            const QVariant record = cell->data(kInMemoryRole);
            if (record.isValid())
                row.InMemory = record.value<TPartitionInMemory>();
        }
        rows.append(row);
    }
    return rows;
}

bool TfraStorage::CellEditable(const TklStringGrid& grid, int col) const
{
    const TStorageType type = GetStorageType();
    const bool inMemory = FContext.DBVerEx >= kInMemoryVersion
        && (FContext.ObjType == soTable || FContext.ObjType == soMView) && OnEditInMemory;
    if (&grid == grdPartition) {
        if (col == pcInMemory)
            return inMemory;
        if (col == pcPctUsed && IsIndexStorage(FContext.ObjType))
            return false;
        if (col >= pcFreeLists && (FContext.ObjType == soMView || FContext.ObjType == soMViewLog))
            return false;
        if (type == ptHash && col != pcName && col != pcTablespace)
            return false;
        return !(col == pcBound && type == ptLocal);
    }
    if (col == scInMemory)
        return inMemory && type != ptRangeHash && type != ptListHash;
    if (col == scBound && (type == ptRangeHash || type == ptListHash || type == ptLocal))
        return false;
    return true;
}

void TfraStorage::UpdateEditable(TklStringGrid& grid)
{
    const QSignalBlocker blocker(grid);
    for (int c = 0; c < grid.ColCount(); ++c) {
        const bool editable = CellEditable(grid, c);
        for (int r = 1; r < grid.RowCount(); ++r) {
            QTableWidgetItem* item = cellItem(grid, c, r);
            const Qt::ItemFlags flags
                = editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable;
            if (flags != item->flags())
                item->setFlags(flags);
            item->setBackground(editable ? QBrush() : palette().button());
        }
    }
}

void TfraStorage::GridTextStored(TklStringGrid& grid, int row)
{
    if (row != grid.RowCount() - 1)
        return;
    const QSignalBlocker blocker(grid);
    if (&grid == grdPartition && grid.Cells(pcBound, row).trimmed().isEmpty())
        grid.setCells(pcBound, row, QStringLiteral("MAXVALUE"));
    grid.setRowCount(grid.RowCount() + 1);
    for (int c = 0; c < grid.ColCount(); ++c)
        grid.setCells(c, grid.RowCount() - 1, QString());
    UpdateEditable(grid);
}

void TfraStorage::InsertRow(TklStringGrid& grid)
{
    grid.setFocus();
    const int row = std::max(1, grid.Row());
    grid.InsertRow(row);
    for (int c = 0; c < grid.ColCount(); ++c)
        grid.setCells(c, row, QString());
    cellItem(grid, 0, row)->setData(kPositionRole, 0);
    UpdateEditable(grid);
    emit Changed();
}

void TfraStorage::DeleteRow(TklStringGrid& grid)
{
    if (grid.RowCount() > 2) {
        grid.setFocus();
        grid.DeleteRow(std::max(1, grid.Row()));
    }
    emit Changed();
}

void TfraStorage::ChooseKeyColumns(TklStrEdit& edit)
{
    if (!FConnection)
        return;
    QStringList columns;
    for (const QString& name : edit.text().split(u',')) {
        QString trimmed = name.trimmed();
        if (trimmed.startsWith(u'"') && trimmed.endsWith(u'"') && trimmed.size() > 1)
            trimmed = trimmed.mid(1, trimmed.size() - 2);
        if (!trimmed.isEmpty())
            columns.append(trimmed);
    }
    const QStringList before = columns;
    const bool index = IsIndexStorage(FContext.ObjType);
    const std::optional<TUnstoredTable> unstored
        = !index && OnUnstoredTable ? OnUnstoredTable() : std::optional<TUnstoredTable>();
    if (unstored) {
        TfrmFieldList::ShowWindow(FConnection, FConnection->dbsMain.params().database(), unstored->Schema,
            unstored->Name, unstored->Columns, columns);
    } else {
        TfrmFieldList::ShowWindow(
            FConnection, FConnection->dbsMain, index ? FBaseOwner : FSchema, index ? FBaseTable : FObjectName, columns);
    }
    if (columns == before)
        return;
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append(QuoteIdentifier(column));
    const QString text = quoted.join(QStringLiteral(", "));
    if (!text.isEmpty() && text != edit.text()) {
        edit.setText(text);
        emit Changed();
    }
}

void TfraStorage::EditInMemory(TklStringGrid& grid)
{
    const bool partitions = &grid == grdPartition;
    const int column = partitions ? int(pcInMemory) : int(scInMemory);
    const int row = grid.Row();
    if (row < 1 || grid.Col() != column || !CellEditable(grid, column) || !OnEditInMemory)
        return;
    QTableWidgetItem* cell = cellItem(grid, column, row);
    const QVariant stored = cell->data(kInMemoryRole);
    TPartitionInMemory record = stored.isValid() ? stored.value<TPartitionInMemory>() : TPartitionInMemory {};
    if (!OnEditInMemory(!partitions, record))
        return;
    record.Changed = true;
    const QSignalBlocker blocker(grid);
    grid.setCells(column, row, record.Used ? rstoragemsg::Used : rstoragemsg::NotUsed);
    cellItem(grid, column, row)->setData(kInMemoryRole, QVariant::fromValue(record));
    emit Changed();
}

bool TfraStorage::eventFilter(QObject* watched, QEvent* event)
{
    auto* grid = qobject_cast<TklStringGrid*>(watched);
    if (!grid || (event->type() != QEvent::KeyPress))
        return QWidget::eventFilter(watched, event);
    const TStorageType type = GetStorageType();
    const bool inMemoryColumn
        = (grid == grdPartition && grid->Col() == pcInMemory && type >= ptRange && type <= ptListHash)
        || (grid == grdSubPartition && grid->Col() == scInMemory && IsCompositePartitioning(type));
    if (!inMemoryColumn)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool passes = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Left || key == Qt::Key_Right
        || key == Qt::Key_Up || key == Qt::Key_Down;
    return !passes;
}

void TfraStorage::ShowLocalPartInit()
{
    if (GetStorageType() != ptLocal || !FConnection || FBaseTable.isEmpty())
        return;
    TStorageState state;
    state.PartItem = txtPartItem->text();
    state.SubPartItem = txtSubPartItem->text();
    TStorageDictionary(*FConnection, FContext).ReadLocalPartitions(FBaseOwner, FBaseTable, FContext.BaseMode, state);
    txtPartItem->setText(state.PartItem);
    txtSubPartItem->setText(state.SubPartItem);
    ShowRows(*grdPartition, state.Partitions, pcInMemory);
    if (IsCompositePartitioning(FContext.BaseMode))
        ShowRows(*grdSubPartition, state.SubPartitions, scInMemory);
}

void TfraStorage::LoadClusterColumns()
{
    lstColumn->clear();
    FClusterShown = cmbCluster->currentText().trimmed();
    if (FConnection && !FClusterShown.isEmpty()) {
        const QList<QStringList> columns
            = TStorageDictionary(*FConnection, FContext).ClusterColumns(FSchema, FClusterShown);
        for (const QStringList& column : columns)
            lstColumn->addTopLevelItem(new QTreeWidgetItem(column));
    }
    emit Changed();
}

void TfraStorage::chkOverFlowClick()
{
    const bool on = chkOverFlow->isChecked();
    txtPctThreshold->setEnabled(on);
    grpOverFlow->setEnabled(on);
}

void TfraStorage::SetTablespaces(const QStringList& names)
{
    for (TklComboBox* combo : { cmbTBS, cmbIOTTBS }) {
        const QSignalBlocker blocker(combo);
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(names);
        combo->setCurrentText(text);
    }
}

void TfraStorage::ShowState(const TStorageState& state)
{
    const QSignalBlocker blocker(this);
    const TSegmentInputs segment { txtPctFree, txtTrnInit, txtTrnMax, cmbTBS, txtInit, cmbInit, txtNext, cmbNext,
        txtPctInc, txtMin, txtMax, txtList, txtListG, cmbBufPool };
    segment.Show(state.Segment);
    chkLogging->setChecked(state.Segment.Logging);
    txtPctUsed->setText(state.PctUsed);
    chkCache->setChecked(state.Cache);
    chkRowMovement->setChecked(state.RowMovement);
    chkCompress->setChecked(state.Compress);
    txtPartItem->setText(state.PartItem);
    txtSubPartItem->setText(state.SubPartItem);
    ShowRows(*grdPartition, state.Partitions, pcInMemory);
    ShowRows(*grdSubPartition, state.SubPartitions, scInMemory);
    cmbCluster->setCurrentText(state.Cluster);
    FClusterShown = state.Cluster;
    lstColumn->clear();
    for (const QString& column : state.ClusterColumns)
        lstColumn->addTopLevelItem(new QTreeWidgetItem(QStringList { column }));
    (state.SessionDuration ? rdoSession : rdoTransaction)->setChecked(true);
    chkMapping->setChecked(state.Mapping);
    chkOverFlow->setChecked(state.OverFlow);
    txtPctThreshold->setText(state.PctThreshold);
    const TSegmentInputs overflow { txtIOTPctFree, txtIOTTrnInit, txtIOTTrnMax, cmbIOTTBS, txtIOTInit, cmbIOTInit,
        txtIOTNext, cmbIOTNext, txtIOTPctInc, txtIOTMin, txtIOTMax, txtIOTList, txtIOTListG, cmbIOTBufPool };
    overflow.Show(state.Overflow);
    txtIOTPctUsed->setText(state.OverflowPctUsed);
    chkOverFlowClick();
    const QSignalBlocker typeBlocker(cmbStorageType);
    if (state.Type == ptTemp && IsIndexStorage(FContext.ObjType)) {
        if (cmbStorageType->findText(StorageTypeCaption(ptTemp)) < 0)
            cmbStorageType->addItem(StorageTypeCaption(ptTemp));
        setEnabled(false);
    }
    cmbStorageType->setCurrentIndex(cmbStorageType->findText(StorageTypeCaption(state.Type)));
    cmbStorageTypeChange(false);
}

TSegmentAttributes TfraStorage::Attributes() const
{
    const TSegmentInputs segment { txtPctFree, txtTrnInit, txtTrnMax, cmbTBS, txtInit, cmbInit, txtNext, cmbNext,
        txtPctInc, txtMin, txtMax, txtList, txtListG, cmbBufPool };
    TSegmentAttributes attributes = segment.Read();
    attributes.Logging = chkLogging->isChecked();
    return attributes;
}

TStorageState TfraStorage::State() const
{
    TStorageState state;
    state.Type = GetStorageType();
    state.Segment = Attributes();
    state.PctUsed = txtPctUsed->text().trimmed();
    state.Cache = chkCache->isChecked();
    state.RowMovement = chkRowMovement->isChecked();
    state.Compress = chkCompress->isChecked();
    state.PartItem = txtPartItem->text().trimmed();
    state.SubPartItem = txtSubPartItem->text().trimmed();
    state.Partitions = Rows(*grdPartition);
    state.SubPartitions = Rows(*grdSubPartition);
    state.Cluster = cmbCluster->currentText().trimmed();
    for (int i = 0; i < lstColumn->topLevelItemCount(); ++i)
        state.ClusterColumns.append(lstColumn->topLevelItem(i)->text(0));
    state.SessionDuration = rdoSession->isChecked();
    state.Mapping = chkMapping->isChecked();
    state.OverFlow = chkOverFlow->isChecked();
    state.PctThreshold = txtPctThreshold->text().trimmed();
    const TSegmentInputs overflow { txtIOTPctFree, txtIOTTrnInit, txtIOTTrnMax, cmbIOTTBS, txtIOTInit, cmbIOTInit,
        txtIOTNext, cmbIOTNext, txtIOTPctInc, txtIOTMin, txtIOTMax, txtIOTList, txtIOTListG, cmbIOTBufPool };
    state.Overflow = overflow.Read();
    state.OverflowPctUsed = txtIOTPctUsed->text().trimmed();
    return state;
}

void TfraStorage::Save()
{
    FLoaded = State();
}

bool TfraStorage::Check()
{
    const std::optional<TStorageCheckError> error = CheckStorage(State());
    if (!error)
        return true;
    ShowMessageBox(error->Message, MB_OK | MB_ICONWARNING);
    const auto focusCell = [&](TklStringGrid& grid) {
        grid.setFocus();
        if (error->Row >= 0)
            grid.setCurrentCell(error->Column, error->Row + 1);
    };
    switch (error->Field) {
    case TStorageField::PartItem:
        txtPartItem->setFocus();
        break;
    case TStorageField::Partitions:
        focusCell(*grdPartition);
        break;
    case TStorageField::SubPartItem:
        txtSubPartItem->setFocus();
        break;
    case TStorageField::SubPartitions:
        focusCell(*grdSubPartition);
        break;
    case TStorageField::Cluster:
        cmbCluster->setFocus();
        break;
    case TStorageField::Threshold:
        txtPctThreshold->setFocus();
        break;
    }
    return false;
}

bool TfraStorage::ShowsClauses()
{
    return GlobalOption.ShowStorageSource;
}

bool TfraStorage::IsCreate() const
{
    return ShowsClauses() && StorageNeedsRecreate(State(), FLoaded);
}

QStringList TfraStorage::GetSourceCreate(bool scriptMode, const TSegmentClauseGroups& groups) const
{
    if (!scriptMode && !ShowsClauses())
        return {};
    TStorageContext context = FContext;
    context.ScriptMode = scriptMode;
    context.Groups = groups;
    return StorageCreateClauses(State(), context);
}

QStringList TfraStorage::GetSourceAlterN() const
{
    if (!ShowsClauses())
        return {};
    return StorageAlterClauses(State(), FLoaded);
}

QStringList TfraStorage::GetSourceAlterP() const
{
    if (!ShowsClauses())
        return {};
    return StoragePartitionStatements(State(), FLoaded, FContext, FSchema, FObjectName);
}
