#include "admin/database/sgapage.h"

#include "admin/database/dbsql.h"
#include "admin/database/dbversions.h"
#include "connections/fobject.h"
#include "platform/db/dberror.h"
#include "shell/formattext.h"
#include "shell/forms/klmessage.h"
#include "shell/serverfeatures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace {

namespace sgapagemsg {
const QString AreaTitle = QStringLiteral(" 領域名・サイズ(MB)");
const QString TuningTitle = QStringLiteral("チューニング指標");
const QString Total = QStringLiteral("総SGAサイズ");
const QString Fixed = QStringLiteral(" Fixed ");
const QString Variable = QStringLiteral("共有プール");
const QString LibraryCache = QStringLiteral("ﾗｲﾌﾞﾗﾘｷｬｯｼｭ ");
const QString DictionaryCache = QStringLiteral("DCｷｬｯｼｭ ");
const QString Java = QStringLiteral("JAVAバッファ");
const QString Other = QStringLiteral("その他 ");
const QString Free = QStringLiteral("空き ");
const QString Buffers = QStringLiteral(" DBバッファ");
const QString Redo = QStringLiteral(" REDOバッファ");
const QString InMemory = QStringLiteral(" IM列ストア");
const QString HitTitle = QStringLiteral("要求数，再読込数，ﾋｯﾄ率");
const QString JavaTitle = QStringLiteral("使用, 未使用, 空き領域率");
const QString FreeTitle = QStringLiteral("空き領域率");
const QString BufferTitle = QStringLiteral("論理ﾘｰﾄﾞ，物理ﾘｰﾄﾞ，ﾋｯﾄ率");
const QString RedoTitle = QStringLiteral("空き待機回数");
const QString LibraryHint = QStringLiteral("ﾋｯﾄ率が低い場合(99%未満) → SHARED_POOL_SIZE を拡大");
const QString DictionaryHint = QStringLiteral("ﾋｯﾄ率が低い場合(85%未満) → SHARED_POOL_SIZE を拡大");
const QString JavaHint = QStringLiteral("使用状況に応じて JAVA_POOL_SIZE を拡大/縮小");
const QString FreeHint = QStringLiteral("空き領域が大きい場合(領域の過剰確保) → SHARED_POOL_SIZE を縮小");
const QString BufferHintOld = QStringLiteral("ﾋｯﾄ率が低い場合(80%未満) → DB_BLOCK_BUFFERS を拡大");
const QString BufferHint = QStringLiteral("ﾋｯﾄ率が低い場合(80%未満) → DB_CACHE_SIZE を拡大");
const QString RedoHint = QStringLiteral("回数が多い、または定期的に増える場合 → LOG_BUFFER を拡大");
const QString Paging = QStringLiteral("※ＯＳ側でページング・スワップが多発する場合 → 各設定値を縮小");
const QString PartlyHidden = QStringLiteral("権限が不足している為、一部の値は正しく表示されません。");
} // namespace sgapagemsg

// A figure that rounds to nothing is shown as 0, never as "-0".
QString Count(double value)
{
    return FormatText(QStringLiteral("%12.0n"), { std::round(value) == 0 ? 0.0 : value });
}

QString Rate(double value)
{
    return FormatText(QStringLiteral("%3.2f"), { value }) + u'%';
}

QLabel* NewPanel(QWidget* parent, const char* name, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(alignment);
    panel->setMinimumWidth(110);
    panel->setAutoFillBackground(true);
    return panel;
}

QLabel* NewCaption(QWidget* parent, const QString& text)
{
    auto* caption = new QLabel(text, parent);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);
    return caption;
}

} // namespace

TRateLevel LibraryCacheLevel(double rate)
{
    return rate >= 99.2 ? TRateLevel::Normal : rate >= 99 ? TRateLevel::Watch : TRateLevel::Act;
}

TRateLevel DictionaryCacheLevel(double rate)
{
    return rate >= 90 ? TRateLevel::Normal : rate >= 85 ? TRateLevel::Watch : TRateLevel::Act;
}

TRateLevel SharedPoolFreeLevel(double rate)
{
    return rate <= 15 ? TRateLevel::Normal : rate <= 30 ? TRateLevel::Watch : TRateLevel::Act;
}

TRateLevel BufferCacheLevel(double rate)
{
    return rate >= 90 ? TRateLevel::Normal : rate >= 80 ? TRateLevel::Watch : TRateLevel::Act;
}

TRateLevel RedoRetriesLevel(double count)
{
    return count <= 0 ? TRateLevel::Normal : count <= 100 ? TRateLevel::Watch : TRateLevel::Act;
}

double HitRate(double requests, double misses)
{
    return requests == 0 ? 0 : (1 - misses / requests) * 100;
}

TSgaPage::TSgaPage(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
}

void TSgaPage::setupUi()
{
    auto* layout = new QHBoxLayout(this);
    auto* areas = new QGridLayout;
    areas->addWidget(NewCaption(this, sgapagemsg::AreaTitle), 0, 0, 1, 3);
    const auto area = [&](int row, int indent, const QString& caption, QLabel*& panel, const char* name) {
        areas->addWidget(NewCaption(this, caption), row, indent, 1, 2 - indent);
        panel = NewPanel(this, name);
        areas->addWidget(panel, row, 2);
    };
    area(1, 0, sgapagemsg::Total, pnlTotal, "pnlTotal");
    area(2, 0, sgapagemsg::Fixed, pnlFixed, "pnlFixed");
    area(3, 0, sgapagemsg::Variable, pnlVariable, "pnlVariable");
    area(4, 1, sgapagemsg::LibraryCache, pnlLCSize, "pnlLCSize");
    area(5, 1, sgapagemsg::DictionaryCache, pnlDCSize, "pnlDCSize");
    area(6, 1, sgapagemsg::Java, pnlJVSize, "pnlJVSize");
    area(7, 1, sgapagemsg::Other, pnlOther, "pnlOther");
    area(8, 1, sgapagemsg::Free, pnlFree, "pnlFree");
    area(9, 0, sgapagemsg::Buffers, pnlDBSize, "pnlDBSize");
    area(10, 0, sgapagemsg::Redo, pnlRLSize, "pnlRLSize");
    area(11, 0, sgapagemsg::InMemory, pnlIMSize, "pnlIMSize");
    areas->setRowStretch(12, 1);
    layout->addLayout(areas);

    auto* tuning = new QGridLayout;
    tuning->addWidget(NewCaption(this, sgapagemsg::TuningTitle), 0, 0, 1, 4);
    int row = 1;
    const auto group
        = [&](const QString& title, std::initializer_list<std::pair<QLabel**, const char*>> panels, QLabel* hint) {
              tuning->addWidget(NewCaption(this, title), row, 0, 1, 4);
              ++row;
              int column = 0;
              for (const auto& [panel, name] : panels) {
                  *panel = NewPanel(this, name);
                  tuning->addWidget(*panel, row, column++);
              }
              ++row;
              tuning->addWidget(hint, row++, 0, 1, 4);
          };
    group(sgapagemsg::HitTitle, { { &pnlLCHit, "pnlLCHit" }, { &pnlLCMiss, "pnlLCMiss" }, { &pnlLCRate, "pnlLCRate" } },
        new QLabel(sgapagemsg::LibraryHint, this));
    group(sgapagemsg::HitTitle, { { &pnlDCHit, "pnlDCHit" }, { &pnlDCMiss, "pnlDCMiss" }, { &pnlDCRate, "pnlDCRate" } },
        new QLabel(sgapagemsg::DictionaryHint, this));
    group(sgapagemsg::JavaTitle,
        { { &pnlJVUsed, "pnlJVUsed" }, { &pnlJVFree, "pnlJVFree" }, { &pnlJVRate, "pnlJVRate" } },
        new QLabel(sgapagemsg::JavaHint, this));
    group(sgapagemsg::FreeTitle, { { &pnlFreeRate, "pnlFreeRate" } }, new QLabel(sgapagemsg::FreeHint, this));
    pnlDBHint = new QLabel(this);
    pnlDBHint->setObjectName(QStringLiteral("pnlDBHint"));
    group(sgapagemsg::BufferTitle,
        { { &pnlDBHit, "pnlDBHit" }, { &pnlDBMiss, "pnlDBMiss" }, { &pnlDBRate, "pnlDBRate" } }, pnlDBHint);
    group(sgapagemsg::RedoTitle, { { &pnlRLRate, "pnlRLRate" } }, new QLabel(sgapagemsg::RedoHint, this));
    tuning->addWidget(new QLabel(sgapagemsg::Paging, this), row++, 0, 1, 4);
    tuning->setRowStretch(row, 1);
    layout->addLayout(tuning, 1);
}

void TSgaPage::SetLevel(QLabel& panel, TRateLevel level)
{
    QPalette palette = panel.palette();
    const QColor colour = level == TRateLevel::Normal ? QPalette().color(QPalette::Base)
        : level == TRateLevel::Watch                  ? QColor(Qt::yellow)
                                                      : QColor(Qt::red);
    palette.setColor(QPalette::Window, colour);
    panel.setPalette(palette);
}

bool TSgaPage::Read(const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const platform::db::DatabaseError&) {
        return false;
    }
}

void TSgaPage::SetBufferHint(int DBVer)
{
    pnlDBHint->setText(DBVer < kCacheSizeVersion ? sgapagemsg::BufferHintOld : sgapagemsg::BufferHint);
}

void TSgaPage::Load(TfrmObject& connection)
{
    FFigures = TSgaFigures {};
    TSgaFigures& f = FFigures;
    bool complete = true;
    const auto read = [&](const std::function<void()>& step) { complete = Read(step) && complete; };
    read([&] {
        platform::db::Query& q = connection.OpenSQL(dbsql::SgaAreas);
        for (; !q.eof(); q.next()) {
            const QString name = q.field(0).asString();
            const double value = q.field(1).asFloat();
            if (name == u"Fixed Size")
                f.FFixed = value;
            else if (name == u"Variable Size")
                f.FVariable = value;
            else if (name == u"Database Buffers")
                f.FDBBuf = value;
            else if (name == u"Redo Buffers")
                f.FRLBuf = value;
        }
    });
    const auto sharedPool = [&](const QString& sql) {
        platform::db::Query& q = connection.OpenSQL(sql);
        for (; !q.eof(); q.next()) {
            const QString name = q.field(0).asString();
            const double value = q.field(1).asFloat();
            if (name == u"library cache")
                f.FLCBuf = value;
            else if (name == u"dictionary cache")
                f.FDCBuf = value;
            else if (name == u"free memory")
                f.FFree = value;
        }
    };
    read([&] {
        if (connection.DBVer < kJavaPoolVersion) {
            sharedPool(dbsql::SgaStatAll);
            return;
        }
        sharedPool(dbsql::SgaStatOfPool(QStringLiteral("shared pool")));
        platform::db::Query& q = connection.OpenSQL(dbsql::SgaStatOfPool(QStringLiteral("java pool")));
        for (; !q.eof(); q.next()) {
            const QString name = q.field(0).asString();
            if (name == u"memory in use")
                f.FJUsed = q.field(1).asFloat();
            else if (name == u"free memory")
                f.FJFree = q.field(1).asFloat();
        }
        const double java = f.FJFree + f.FJUsed;
        pnlJVRate->setText(Rate(java == 0 ? 0 : f.FJFree / java * 100));
    });
    read([&] {
        platform::db::Query& q = connection.OpenSQL(dbsql::LibraryCacheTotals);
        if (q.eof())
            return;
        const double pins = q.field(0).asFloat();
        const double reloads = q.field(1).asFloat();
        const double rate = HitRate(pins, reloads);
        pnlLCHit->setText(Count(pins));
        pnlLCMiss->setText(Count(reloads));
        pnlLCRate->setText(Rate(rate));
        SetLevel(*pnlLCRate, LibraryCacheLevel(rate));
    });
    read([&] {
        platform::db::Query& q = connection.OpenSQL(dbsql::RowCacheTotals);
        if (!q.eof()) {
            const double gets = q.field(0).asFloat();
            const double misses = q.field(1).asFloat();
            const double rate = HitRate(gets, misses);
            pnlDCHit->setText(Count(gets));
            pnlDCMiss->setText(Count(misses));
            pnlDCRate->setText(Rate(rate));
            SetLevel(*pnlDCRate, DictionaryCacheLevel(rate));
        }
        const double free = f.FVariable == 0 ? 0 : f.FFree / f.FVariable * 100;
        pnlFreeRate->setText(Rate(free));
        SetLevel(*pnlFreeRate, SharedPoolFreeLevel(free));
    });
    read([&] {
        platform::db::Query& q = connection.OpenSQL(dbsql::BufferCacheReads);
        const double logical = q.eof() ? 0 : q.field(0).asFloat();
        const double physical = q.eof() ? 0 : q.field(1).asFloat();
        const double rate = HitRate(logical, physical);
        pnlDBHit->setText(Count(logical));
        pnlDBMiss->setText(Count(physical));
        pnlDBRate->setText(Rate(rate));
        SetLevel(*pnlDBRate, BufferCacheLevel(rate));
    });
    read([&] {
        platform::db::Query& q = connection.OpenSQL(dbsql::RedoBufferRetries);
        const double retries = q.eof() ? 0 : q.field(0).asFloat();
        pnlRLRate->setText(Count(retries));
        SetLevel(*pnlRLRate, RedoRetriesLevel(retries));
    });
    if (connection.DBVerEx >= kInMemoryVersion) {
        read([&] {
            platform::db::Query& q = connection.OpenSQL(dbsql::InMemoryArea);
            f.FIMSize = q.eof() ? 0 : q.field(0).asFloat();
        });
    }
    if (!complete)
        ShowMessageBox(sgapagemsg::PartlyHidden, MB_OK | MB_ICONWARNING);
    cmbSizeChange();
}

void TSgaPage::cmbSizeChange()
{
    const TSgaFigures& f = FFigures;
    const auto mb = [](double bytes) { return Count(bytes / kMegabyte); };
    pnlTotal->setText(
        FormatText(QStringLiteral("%.2n"), { (f.FFixed + f.FVariable + f.FDBBuf + f.FRLBuf + f.FIMSize) / kMegabyte }));
    pnlFixed->setText(mb(f.FFixed));
    pnlVariable->setText(mb(f.FVariable));
    pnlLCSize->setText(mb(f.FLCBuf));
    pnlDCSize->setText(mb(f.FDCBuf));
    pnlOther->setText(mb(f.FVariable - (f.FLCBuf + f.FDCBuf + f.FFree + f.FJFree + f.FJUsed)));
    pnlFree->setText(mb(f.FFree));
    pnlDBSize->setText(mb(f.FDBBuf));
    pnlRLSize->setText(mb(f.FRLBuf));
    pnlJVSize->setText(mb(f.FJUsed + f.FJFree));
    pnlJVUsed->setText(mb(f.FJUsed));
    pnlJVFree->setText(mb(f.FJFree));
    pnlIMSize->setText(mb(f.FIMSize));
}
