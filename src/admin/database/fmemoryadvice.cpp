#include "admin/database/fmemoryadvice.h"

#include "admin/database/dbsql.h"
#include "connections/fobject.h"
#include "platform/db/dberror.h"
#include "shell/formattext.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace fmemoryadvicemsg {
const QString SharedCaption = QStringLiteral("詳細情報 - 共有プールサイズ");
const QString CacheCaption = QStringLiteral("詳細情報 - バッファキャッシュサイズ");
const QString PgaCaption = QStringLiteral("詳細情報 - PGAサイズ");
const QString SgaCaption = QStringLiteral("詳細情報 - SGAサイズ");
const QString CurrentHits = QStringLiteral("◆現在のキャッシュヒット率");
const QString SharedLow = QStringLiteral("ヒット率が低い場合は、プールサイズが足りていない可能性があります。");
const QString TimeSaved = QStringLiteral("◆節約時間の推定");
const QString SharedBottom1 = QStringLiteral("プールサイズを変更した際の、節約時間推定情報が表示されます。");
const QString SharedBottom2 = QStringLiteral("サイズ変更時にどれだけ効果があるかは、時間係数で判断します。");
const QString LogicalReads = QStringLiteral("アクセス要求数");
const QString PhysicalReads = QStringLiteral("ディスク読込数");
const QString DirectExcluded = QStringLiteral("※ダイレクト読込を除く");
const QString HitRate = QStringLiteral("キャッシュヒット率");
const QString CacheLow = QStringLiteral("ヒット率が低い場合は、バッファサイズが足りていない可能性があります。");
const QString Advisory = QStringLiteral("推定計算 ");
const QString ReadEstimate = QStringLiteral("◆物理読込の推定");
const QString CacheBottom1 = QStringLiteral("バッファキャッシュサイズを変更した際の、物理読込推定情報が表示されます。");
const QString CacheBottom2 = QStringLiteral("サイズ変更時にどれだけ効果があるかは、読込係数で判断します。");
const QString HitEstimate = QStringLiteral("◆キャッシュヒット率の推定");
const QString PgaBottom = QStringLiteral("PGAサイズを変更した際の、ヒット率推定情報が表示されます。");
const QString Name = QStringLiteral("名前");
const QString Value = QStringLiteral("値");
} // namespace fmemoryadvicemsg

constexpr int kDialogPicture = 1;
constexpr int kRowHeight = 18;
const QColor kCurrentRowColour(0, 0, 255);

QString Integer(qint64 value)
{
    return FormatText(QStringLiteral("%12d"), { value });
}

QString Factor(double value)
{
    return FormatText(QStringLiteral("%10.4f"), { value });
}

// An advisory read: its rows stay as far as they could be read.
void ReadQuietly(const std::function<void()>& read)
{
    try {
        read();
    } catch (const platform::db::DatabaseError&) {
    }
}

QLabel* ValuePanel(QWidget* parent, const char* name)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panel->setMinimumWidth(120);
    return panel;
}

} // namespace

TAdviceDialog::TAdviceDialog(TfrmObject& owner, const QString& caption)
    : QDialog(&owner)
    , FOwner(owner)
{
    setWindowTitle(caption);
    setWindowIcon(MainWindowPicture(kDialogPicture));
    FLayout = new QVBoxLayout(this);
    resize(520, 480);
}

QLabel* TAdviceDialog::AddLabel(const QString& text)
{
    auto* label = new QLabel(text, this);
    FLayout->addWidget(label);
    return label;
}

QTableWidget* TAdviceDialog::AddGrid(const char* name, const QStringList& headers, const QList<int>& widths)
{
    auto* grid = new QTableWidget(0, int(headers.size()), this);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c]);
    FLayout->addWidget(grid, 1);
    return grid;
}

void TAdviceDialog::AddRow(QTableWidget& grid, const QStringList& cells, bool current)
{
    const int row = grid.rowCount();
    grid.insertRow(row);
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (current)
            item->setForeground(kCurrentRowColour);
        grid.setItem(row, c, item);
    }
}

void TAdviceDialog::AddBottomLabels(const QStringList& texts)
{
    for (const QString& text : texts)
        AddLabel(text);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    FLayout->addWidget(buttons);
}

void TfrmSharedAdvice::ShowWindow(TfrmObject& ConnectionWindow)
{
    TfrmSharedAdvice dialog(ConnectionWindow);
    dialog.Fill();
    ExecModal(dialog);
}

TfrmSharedAdvice::TfrmSharedAdvice(TfrmObject& owner)
    : TAdviceDialog(owner, fmemoryadvicemsg::SharedCaption)
{
    setObjectName(QStringLiteral("frmSharedAdvice"));
    AddLabel(fmemoryadvicemsg::CurrentHits);
    grdHits = AddGrid("grdHits",
        { QStringLiteral("名前空間"), QStringLiteral("要求数"), QStringLiteral("ヒット数"), QStringLiteral("ヒット率"),
            QStringLiteral("リロード") },
        { 119, 110, 110, 110, 110 });
    AddLabel(fmemoryadvicemsg::SharedLow);
    AddLabel(fmemoryadvicemsg::TimeSaved);
    grdData = AddGrid("grdData",
        { QStringLiteral("サイズ"), QStringLiteral("サイズ係数"), QStringLiteral("節約時間"),
            QStringLiteral("時間係数") },
        { 110, 110, 110, 110 });
    AddBottomLabels({ fmemoryadvicemsg::SharedBottom1, fmemoryadvicemsg::SharedBottom2 });
}

void TfrmSharedAdvice::Fill()
{
    platform::db::Query& hits = FOwner.OpenSQL(dbsql::LibraryCacheByNamespace);
    for (; !hits.eof(); hits.next()) {
        const qint64 pins = hits.field(1).asInteger();
        const qint64 pinHits = hits.field(2).asInteger();
        AddRow(*grdHits,
            { hits.field(0).asString(), Integer(pins), Integer(pinHits),
                pins == 0 ? QString() : FormatText(QStringLiteral("%10.4f"), { double(pinHits) / double(pins) * 100 }),
                Integer(hits.field(3).asInteger()) },
            false);
    }
    ReadQuietly([this] {
        platform::db::Query& q = FOwner.OpenSQL(dbsql::SharedPoolAdvice);
        for (; !q.eof(); q.next()) {
            const QString factor = Factor(q.field(1).asFloat());
            AddRow(*grdData,
                { Integer(q.field(0).asInteger()), factor, Integer(q.field(2).asInteger()),
                    Factor(q.field(3).asFloat()) },
                factor.trimmed().toDouble() == 1);
        }
    });
}

void TfrmCacheAdvice::ShowWindow(TfrmObject& ConnectionWindow)
{
    TfrmCacheAdvice dialog(ConnectionWindow);
    dialog.Fill();
    ExecModal(dialog);
}

TfrmCacheAdvice::TfrmCacheAdvice(TfrmObject& owner)
    : TAdviceDialog(owner, fmemoryadvicemsg::CacheCaption)
{
    setObjectName(QStringLiteral("frmCacheAdvice"));
    AddLabel(fmemoryadvicemsg::CurrentHits);
    pnlLogicalReads2 = ValuePanel(this, "pnlLogicalReads2");
    pnlPhysicalReads2 = ValuePanel(this, "pnlPhysicalReads2");
    pnlHitRate2 = ValuePanel(this, "pnlHitRate2");
    for (const auto& [caption, panel] : { std::pair { fmemoryadvicemsg::LogicalReads, pnlLogicalReads2 },
             std::pair { fmemoryadvicemsg::PhysicalReads, pnlPhysicalReads2 },
             std::pair { fmemoryadvicemsg::HitRate, pnlHitRate2 } }) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(caption, this));
        line->addWidget(panel);
        if (panel == pnlPhysicalReads2)
            line->addWidget(new QLabel(fmemoryadvicemsg::DirectExcluded, this));
        line->addStretch(1);
        static_cast<QVBoxLayout*>(layout())->addLayout(line);
    }
    AddLabel(fmemoryadvicemsg::CacheLow);
    chkCacheAdvice = new QCheckBox(fmemoryadvicemsg::Advisory, this);
    chkCacheAdvice->setObjectName(QStringLiteral("chkCacheAdvice"));
    chkCacheAdvice->setEnabled(false);
    layout()->addWidget(chkCacheAdvice);
    AddLabel(fmemoryadvicemsg::ReadEstimate);
    grdData = AddGrid("grdData",
        { QStringLiteral("キャッシュサイズ"), QStringLiteral("バッファサイズ"), QStringLiteral("物理読込"),
            QStringLiteral("物理読込係数") },
        { 110, 110, 110, 110 });
    AddBottomLabels({ fmemoryadvicemsg::CacheBottom1, fmemoryadvicemsg::CacheBottom2 });
}

void TfrmCacheAdvice::Fill()
{
    qint64 logical = 0;
    qint64 physical = 0;
    platform::db::Query& reads = FOwner.OpenSQL(dbsql::CacheReads);
    for (; !reads.eof(); reads.next()) {
        const QString name = reads.field(0).asString();
        const qint64 value = reads.field(1).asInteger();
        if (name == u"session logical reads")
            logical = value;
        else if (name == u"physical reads")
            physical += value;
        else
            physical -= value;
    }
    pnlLogicalReads2->setText(FormatText(QStringLiteral("%10d"), { logical }));
    pnlPhysicalReads2->setText(FormatText(QStringLiteral("%10d"), { physical }));
    // Without logical reads there is no ratio to show: 0.
    const double rate = logical == 0 ? 0 : (1 - double(physical) / double(logical)) * 100;
    pnlHitRate2->setText(FormatText(QStringLiteral("%3f"), { rate }) + QStringLiteral(" %"));
    {
        const TSqlWaitCursor cursor;
        ReadQuietly([this] {
            platform::db::Query& q = FOwner.OpenSQL(dbsql::CacheAdviceState);
            chkCacheAdvice->setChecked(!q.eof() && q.field(0).asString() == u"ON");
        });
    }
    ReadQuietly([this] {
        platform::db::Query& q = FOwner.OpenSQL(dbsql::CacheAdvice);
        for (; !q.eof(); q.next()) {
            const double factor = q.field(3).asFloat();
            AddRow(*grdData,
                { Integer(q.field(0).asInteger()), Integer(q.field(1).asInteger()), Integer(q.field(2).asInteger()),
                    Factor(factor) },
                factor == 1);
        }
    });
}

void TfrmPGAAdvice::ShowWindow(TfrmObject& ConnectionWindow, qint64 CurrentSize)
{
    TfrmPGAAdvice dialog(ConnectionWindow, CurrentSize);
    dialog.Fill();
    ExecModal(dialog);
}

TfrmPGAAdvice::TfrmPGAAdvice(TfrmObject& owner, qint64 CurrentSize)
    : TAdviceDialog(owner, fmemoryadvicemsg::PgaCaption)
    , FCurrentSize(CurrentSize / 1048576)
{
    setObjectName(QStringLiteral("frmPGAAdvice"));
    AddLabel(fmemoryadvicemsg::HitEstimate);
    grdData = AddGrid("grdData",
        { QStringLiteral("サイズ"), QStringLiteral("ヒット率"), QStringLiteral("オーバーフロー") }, { 110, 110, 110 });
    AddBottomLabels({ fmemoryadvicemsg::PgaBottom });
}

void TfrmPGAAdvice::Fill()
{
    ReadQuietly([this] {
        platform::db::Query& q = FOwner.OpenSQL(dbsql::PgaTargetAdvice);
        for (; !q.eof(); q.next()) {
            const qint64 target = q.field(0).asInteger() / 1048576;
            AddRow(*grdData, { Integer(target), Factor(q.field(1).asFloat()), Integer(q.field(2).asInteger()) },
                target == FCurrentSize);
        }
    });
}

void TfrmPerformHint::ShowWindow(QWidget* Owner, const QList<TNameValueLine>& lines)
{
    TfrmPerformHint dialog(Owner, lines);
    ExecModal(dialog);
}

TfrmPerformHint::TfrmPerformHint(QWidget* owner, const QList<TNameValueLine>& lines)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPerformHint"));
    setWindowTitle(fmemoryadvicemsg::SgaCaption);
    setWindowIcon(MainWindowPicture(kDialogPicture));
    auto* layout = new QVBoxLayout(this);
    hedValues = new QTreeWidget(this);
    hedValues->setObjectName(QStringLiteral("hedValues"));
    hedValues->setHeaderLabels({ fmemoryadvicemsg::Name, fmemoryadvicemsg::Value });
    hedValues->setColumnWidth(0, 240);
    hedValues->setIndentation(19);
    QTreeWidgetItem* group = nullptr;
    for (const TNameValueLine& line : lines) {
        if (line.child && group)
            new QTreeWidgetItem(group, { line.name, line.value });
        else if (line.child)
            new QTreeWidgetItem(hedValues, { line.name, line.value });
        else
            group = new QTreeWidgetItem(hedValues, { line.name, line.value });
    }
    hedValues->expandAll();
    hedValues->scrollToTop();
    layout->addWidget(hedValues);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(480, 420);
}
