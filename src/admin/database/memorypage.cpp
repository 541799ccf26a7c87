/*
 * Shows the instance's memory parameters as a number with a unit, lets the user change them, and
 * opens the advice windows. Load fills the fields and then records their texts as the saved state;
 * ChangeStatements later compares against that state and yields SQL only for fields that differ.
 * The chosen scope (whole, SGA/PGA or individual) decides both which fields are enabled and which
 * are visited on commit. FConnection must be set before Load or any button command, as they use it
 * without a test. A load that was only partly readable turns the commit button off, and with it
 * all the fields.
 */
#include "admin/database/memorypage.h"

#include "admin/database/dbsql.h"
#include "admin/database/dbversions.h"
#include "admin/database/fmemoryadvice.h"
#include "admin/database/sizeunits.h"
#include "connections/fobject.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/formattext.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/serverfeatures.h"
#include "shell/widgethelpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

namespace memorypagemsg {
const QString SharedPool = QStringLiteral("共有プールサイズ");
const QString BufferCache = QStringLiteral("バッファキャッシュサイズ");
const QString LargePool = QStringLiteral("ラージプールサイズ");
const QString JavaPool = QStringLiteral("JAVAプールサイズ");
const QString InMemory = QStringLiteral("IM列ストアサイズ");
const QString SgaSize = QStringLiteral("SGAサイズ");
const QString SgaUsed = QStringLiteral("SGA使用量");
const QString PgaTarget = QStringLiteral("集計PGAターゲット");
const QString MemorySize = QStringLiteral("メモリサイズ");
const QString MemoryMaxSize = QStringLiteral("最大値");
const QString SgaGroup = QStringLiteral(" SGA ");
const QString PgaGroup = QStringLiteral(" PGA ");
const QString WholeGroup = QStringLiteral(" 全体 ");
const QString Setting = QStringLiteral("設定値");
const QString FreeSpace = QStringLiteral("空き状態");
const QString Kind = QStringLiteral("変更範囲");
const QStringList Kinds = { QStringLiteral("全体"), QStringLiteral("SGA/PGA"), QStringLiteral("個別") };
const QString Commit = QStringLiteral("設定値の変更");
const QString Detail = QStringLiteral("詳細");
const QString Changed = QStringLiteral("設定値を変更しました。");
const QString AfterRestart = QStringLiteral("変更した内容はインスタンス再起動後に有効になります。");
const QString PartlyHidden = QStringLiteral("権限が不足している為、一部の値は正しく表示されません。");
const QString SgaValues = QStringLiteral("V$SGA値");
const QString SgaStatValues = QStringLiteral("V$SGASTAT値");
} // namespace memorypagemsg

const QStringList kMemoryUnits
    = { QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B") };

QString FreeText(double bytes)
{
    return FormatText(QStringLiteral("%10f"), { bytes / kMegabyte }) + QStringLiteral(" MB");
}

} // namespace

// Compares the text and the unit, not the size they stand for: 1 GB replaced by 1024 MB counts as
// a change and produces a statement.
bool TMemoryField::Changed() const
{
    return edit->text() != savedText || unit->currentText() != savedUnit;
}

// An empty field gives an empty statement, which ChangeStatements leaves out, so clearing a field
// does not reset its parameter. The name is kept in lower case for Load and turned to upper case
// only here.
QString TMemoryField::Statement() const
{
    if (edit->text().isEmpty())
        return {};
    return dbsql::SetMemoryParameter(
        parameter.toUpper(), edit->text() + sizeunits::Letter(unit->currentText()), spfile);
}

TMemoryPage::TMemoryPage(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
}

// Load clears these fields and takes their saved state through this list. A field left out would
// keep its old text and never get a fresh saved state.
std::vector<TMemoryField*> TMemoryPage::Fields()
{
    return { &SharedPool, &BufferCache, &LargePool, &JavaPool, &InMemory, &SgaSize, &PgaTarget, &MemorySize,
        &MemoryMaxSize };
}

// Creates the fields and panels first, because the rows below place existing widgets, and connects
// the signals last.
void TMemoryPage::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    // Gives a field its widgets, parameter name and spfile flag. The name must be in lower case,
    // since Load lowers the names it reads before comparing them.
    const auto field = [this](TMemoryField& f, const char* edit, const char* unit, const char* parameter, bool spfile) {
        f.edit = new QLineEdit(this);
        f.edit->setObjectName(QLatin1String(edit));
        f.edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}")), f.edit));
        f.edit->setAlignment(Qt::AlignRight);
        f.edit->setMaximumWidth(140);
        f.unit = new QComboBox(this);
        f.unit->setObjectName(QLatin1String(unit));
        f.unit->addItems(kMemoryUnits);
        f.unit->setCurrentText(QStringLiteral("MB"));
        f.parameter = QLatin1String(parameter);
        f.spfile = spfile;
    };
    field(SharedPool, "txtSharedPoolSize", "cmbSharedPoolSize", "shared_pool_size", false);
    field(BufferCache, "txtBufferCacheSize", "cmbBufferCacheSize", "db_cache_size", false);
    field(LargePool, "txtLargePoolSize", "cmbLargePoolSize", "large_pool_size", false);
    field(JavaPool, "txtJavaPoolSize", "cmbJavaPoolSize", "java_pool_size", false);
    // This one and the two memory targets below pass true for spfile, which goes on to
    // dbsql::SetMemoryParameter; the other fields pass false.
    field(InMemory, "txtIMSize", "cmbIMSize", "inmemory_size", true);
    field(SgaSize, "txtSGASize2", "cmbSGASize2", "sga_target", false);
    field(PgaTarget, "txtPGAAggregateTarget", "cmbPGAAggregateTarget", "pga_aggregate_target", false);
    field(MemorySize, "txtMemorySize", "cmbMemorySize", "memory_target", true);
    field(MemoryMaxSize, "txtMemoryMaxSize", "cmbMemoryMaxSize", "memory_max_target", true);

    const auto panel = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(120);
        return label;
    };
    const auto detail = [this](const char* name) {
        auto* button = new QPushButton(memorypagemsg::Detail, this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    pnlSharedPoolSize3 = panel("pnlSharedPoolSize3");
    pnlLargePoolSize3 = panel("pnlLargePoolSize3");
    pnlJavaPoolSize3 = panel("pnlJavaPoolSize3");
    pnlSGAUsed2 = panel("pnlSGAUsed2");
    btnSharedPoolSize = detail("btnSharedPoolSize");
    btnBufferCacheSize = detail("btnBufferCacheSize");
    btnSGASize = detail("btnSGASize");
    btnPGAAggregateTarget = detail("btnPGAAggregateTarget");

    // A null field, panel or button leaves its cell empty, so the columns stay aligned. Adding a
    // widget to the grid makes the group box its parent, which also gives the captions created
    // here an owner.
    const auto row
        = [](QGridLayout* grid, int at, const QString& caption, const TMemoryField* f, QWidget* free, QWidget* button) {
              grid->addWidget(new QLabel(caption), at, 0);
              if (f) {
                  grid->addWidget(f->edit, at, 1);
                  grid->addWidget(f->unit, at, 2);
              }
              if (free)
                  grid->addWidget(free, at, 3);
              if (button)
                  grid->addWidget(button, at, 4);
          };
    auto* sga = new QGroupBox(memorypagemsg::SgaGroup, this);
    auto* sgaGrid = new QGridLayout(sga);
    sgaGrid->addWidget(new QLabel(memorypagemsg::Setting), 0, 1);
    sgaGrid->addWidget(new QLabel(memorypagemsg::FreeSpace), 0, 3);
    row(sgaGrid, 1, memorypagemsg::SharedPool, &SharedPool, pnlSharedPoolSize3, btnSharedPoolSize);
    row(sgaGrid, 2, memorypagemsg::BufferCache, &BufferCache, nullptr, btnBufferCacheSize);
    row(sgaGrid, 3, memorypagemsg::LargePool, &LargePool, pnlLargePoolSize3, nullptr);
    row(sgaGrid, 4, memorypagemsg::JavaPool, &JavaPool, pnlJavaPoolSize3, nullptr);
    row(sgaGrid, 5, memorypagemsg::InMemory, &InMemory, nullptr, nullptr);
    row(sgaGrid, 6, memorypagemsg::SgaSize, &SgaSize, nullptr, btnSGASize);
    row(sgaGrid, 7, memorypagemsg::SgaUsed, nullptr, pnlSGAUsed2, nullptr);
    layout->addWidget(sga);
    auto* pga = new QGroupBox(memorypagemsg::PgaGroup, this);
    auto* pgaGrid = new QGridLayout(pga);
    row(pgaGrid, 0, memorypagemsg::PgaTarget, &PgaTarget, nullptr, btnPGAAggregateTarget);
    layout->addWidget(pga);
    auto* whole = new QGroupBox(memorypagemsg::WholeGroup, this);
    auto* wholeGrid = new QGridLayout(whole);
    row(wholeGrid, 0, memorypagemsg::MemorySize, &MemorySize, nullptr, nullptr);
    row(wholeGrid, 1, memorypagemsg::MemoryMaxSize, &MemoryMaxSize, nullptr, nullptr);
    layout->addWidget(whole);

    auto* bottom = new QHBoxLayout;
    auto* kind = new QGroupBox(memorypagemsg::Kind, this);
    kind->setObjectName(QStringLiteral("rdoKind"));
    auto* kinds = new QHBoxLayout(kind);
    rdoKind = new QButtonGroup(kind);
    // The button ids are the positions in Kinds. They must agree with the rk constants that
    // checkedId is compared with, so reordering the captions alone would change what each choice
    // does.
    for (int i = 0; i < memorypagemsg::Kinds.size(); ++i) {
        auto* button = new QRadioButton(memorypagemsg::Kinds[i], kind);
        rdoKind->addButton(button, i);
        kinds->addWidget(button);
    }
    // Checking a button in code does not emit idClicked, so the fields get their enabled state
    // only when Load ends with rdoKindClick.
    rdoKind->button(rkWhole)->setChecked(true);
    bottom->addWidget(kind);
    btnCommit = new QPushButton(memorypagemsg::Commit, this);
    btnCommit->setObjectName(QStringLiteral("btnCommit"));
    bottom->addWidget(btnCommit);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    layout->addStretch(1);

    connect(rdoKind, &QButtonGroup::idClicked, this, [this] { rdoKindClick(); });
    // Sends each button through RunCommand, so the handlers can let their exceptions pass.
    const auto command = [this](QPushButton* button, void (TMemoryPage::*handler)()) {
        connect(button, &QPushButton::clicked, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    command(btnCommit, &TMemoryPage::btnCommitClick);
    command(btnSharedPoolSize, &TMemoryPage::btnSharedPoolSizeClick);
    command(btnBufferCacheSize, &TMemoryPage::btnBufferCacheSizeClick);
    command(btnSGASize, &TMemoryPage::btnSGASizeClick);
    command(btnPGAAggregateTarget, &TMemoryPage::btnPGAAggregateTargetClick);
}

// False without a connection, so callers need no test of their own.
bool TMemoryPage::InMemoryVersion() const
{
    return FConnection && FConnection->DBVerEx >= kInMemoryVersion;
}

// Reads the values in independent steps, so that missing rights on one view do not hide what the
// others give. The order matters at the end: the saved state is taken after the last read, and the
// fields are enabled after the commit button is settled.
void TMemoryPage::Load()
{
    TfrmObject& c = *FConnection;
    bool complete = true;
    for (TMemoryField* f : Fields())
        f->edit->clear();
    for (QLabel* free : { pnlSharedPoolSize3, pnlLargePoolSize3, pnlJavaPoolSize3 })
        free->clear();
    // An earlier partial load may have turned this off, so each load starts with it on.
    btnCommit->setEnabled(true);
    btnPGAAggregateTarget->setEnabled(c.DBVer >= kCacheSizeVersion);
    // Runs one step and tells whether it succeeded. A database error marks the whole load as
    // incomplete and the next step still runs; other exceptions leave Load.
    const auto read = [&](const std::function<void()>& step) {
        try {
            step();
            return true;
        } catch (const platform::db::DatabaseError&) {
            complete = false;
            return false;
        }
    };
    const bool parameters = read([&] {
        platform::db::Query& q = c.OpenSQL(dbsql::MemoryParameters);
        for (; !q.eof(); q.next()) {
            const QString name = q.field(0).asString().toLower();
            // The two memory targets are absent here because a query of their own reads them
            // further down.
            for (TMemoryField* f :
                { &SharedPool, &BufferCache, &LargePool, &JavaPool, &InMemory, &SgaSize, &PgaTarget }) {
                // The in-memory size comes from another column than the rest, so a change to the
                // columns of dbsql::MemoryParameters must keep both positions.
                if (f->parameter == name)
                    SetSizeEdit(q.field(f == &InMemory ? 3 : 1).asString(), *f->edit, *f->unit);
            }
            // Finding the row turns the button on again after an earlier load that could not read
            // the parameters.
            if (name == SharedPool.parameter)
                btnSharedPoolSize->setEnabled(true);
            if (name == BufferCache.parameter)
                btnBufferCacheSize->setEnabled(true);
        }
    });
    // Falls back to a second query when the cache size is still empty, whether the parameter had
    // no value, had no row or could not be read. With no row here either, an empty text is passed
    // on.
    if (BufferCache.edit->text().isEmpty()) {
        read([&] {
            platform::db::Query& q = c.OpenSQL(dbsql::DatabaseBuffers);
            SetSizeEdit(q.eof() ? QString() : q.field(0).asString(), *BufferCache.edit, *BufferCache.unit);
        });
    }
    const bool sgaTotal = read([&] {
        platform::db::Query& q = c.OpenSQL(dbsql::SgaTotal);
        // A result without rows is shown as zero and is not treated as a failed read.
        pnlSGAUsed2->setText(FormatText(QStringLiteral("%.2n"), { q.eof() ? 0.0 : q.field(0).asFloat() / kMegabyte })
            + QStringLiteral(" MB"));
        btnSGASize->setEnabled(true);
    });
    read([&] {
        // Below this version only the shared pool's free memory is filled in; the large and Java
        // pool panels stay cleared.
        if (c.DBVer < kJavaPoolVersion) {
            platform::db::Query& q = c.OpenSQL(dbsql::SgaStatAll);
            for (; !q.eof(); q.next()) {
                if (q.field(0).asString() == u"free memory")
                    pnlSharedPoolSize3->setText(FreeText(q.field(1).asFloat()));
            }
            // Leaves only this step; Load goes on with the memory targets.
            return;
        }
        platform::db::Query& q = c.OpenSQL(dbsql::PoolFreeMemory);
        for (; !q.eof(); q.next()) {
            if (q.field(1).asString() != u"free memory")
                continue;
            const QString pool = q.field(0).asString();
            // Other pools give a null label and are skipped.
            QLabel* free = pool == u"shared pool" ? pnlSharedPoolSize3
                : pool == u"large pool"           ? pnlLargePoolSize3
                : pool == u"java pool"            ? pnlJavaPoolSize3
                                                  : nullptr;
            if (free)
                free->setText(FreeText(q.field(2).asFloat()));
        }
    });
    if (c.DBVer >= kMemoryTargetVersion) {
        read([&] {
            platform::db::Query& q = c.OpenSQL(dbsql::MemoryTargets);
            for (; !q.eof(); q.next()) {
                // The test is case-sensitive, and any name other than memory_target lands in the
                // maximum. The query must therefore return just these two parameters, in lower
                // case.
                TMemoryField& f = q.field(0).asString() == MemorySize.parameter ? MemorySize : MemoryMaxSize;
                SetSizeEdit(q.field(1).asString(), *f.edit, *f.unit);
            }
        });
    }
    // Must follow all the reads: a value filled in after this point would look like an edit by the
    // user and be written back on commit. The unit is saved too, as Changed compares it.
    for (TMemoryField* f : Fields()) {
        f->savedText = f->edit->text();
        f->savedUnit = f->unit->currentText();
    }
    // With values missing, nothing may be committed. The detail buttons are turned off only for
    // the steps that failed: an unreadable SGA total disables the SGA button but leaves the shared
    // pool one alone.
    if (!complete) {
        btnCommit->setEnabled(false);
        if (!parameters) {
            for (QPushButton* button : { btnSharedPoolSize, btnBufferCacheSize, btnPGAAggregateTarget })
                button->setEnabled(false);
        }
        if (!sgaTotal)
            btnSGASize->setEnabled(false);
        ShowMessageBox(memorypagemsg::PartlyHidden, MB_OK | MB_ICONWARNING);
    }
    // Has to come last, because it reads the state of the commit button set above.
    rdoKindClick();
}

// Enables the fields of the chosen scope, or none while the commit button is off. Texts are left
// as they are, so an edit survives a switch to another scope and back.
void TMemoryPage::rdoKindClick()
{
    const bool commit = btnCommit->isEnabled();
    const int kind = rdoKind->checkedId();
    const bool individual = commit && kind == rkIndividual;
    const auto enable = [](TMemoryField& f, bool on) {
        f.edit->setEnabled(on);
        f.unit->setEnabled(on);
    };
    for (TMemoryField* f : { &SharedPool, &BufferCache, &LargePool, &JavaPool })
        enable(*f, individual);
    // The column store size needs a version that has it and a connection that is not to a PDB.
    enable(InMemory, individual && InMemoryVersion() && FConnection->G_wDBType != dbtPDB);
    enable(SgaSize, commit && kind == rkSgaPga);
    // The PGA target belongs to two scopes, SGA/PGA and individual, matching the two lists in
    // ChangeStatements.
    enable(PgaTarget, commit && (kind == rkSgaPga || kind == rkIndividual));
    enable(MemorySize, commit && kind == rkWhole);
    enable(MemoryMaxSize, commit && kind == rkWhole);
}

// Visits only the fields of the chosen scope, in the order the statements are to run. An edit made
// under another scope is ignored: change the SGA size, switch to the whole scope, and no
// sga_target statement results.
QStringList TMemoryPage::ChangeStatements() const
{
    std::vector<const TMemoryField*> visit;
    switch (rdoKind->checkedId()) {
    case rkWhole:
        // The maximum goes first because Oracle does not accept a memory_target above
        // memory_max_target.
        visit = { &MemoryMaxSize, &MemorySize };
        break;
    case rkSgaPga:
        visit = { &SgaSize, &PgaTarget };
        break;
    default:
        visit = { &SharedPool, &BufferCache, &LargePool, &JavaPool };
        // PDB connections are not tested here: the field is disabled for them, so its text stays
        // as loaded and Changed gives false.
        if (InMemoryVersion())
            visit.push_back(&InMemory);
        visit.push_back(&PgaTarget);
        break;
    }
    QStringList statements;
    for (const TMemoryField* f : visit) {
        const QString sql = f->Changed() ? f->Statement() : QString();
        if (!sql.isEmpty())
            statements.append(sql);
    }
    return statements;
}

// Runs the statements one after another and stops at the first that fails.
void TMemoryPage::btnCommitClick()
{
    const QStringList statements = ChangeStatements();
    try {
        for (const QString& sql : statements)
            FConnection->ExecuteSQL(sql);
    } catch (...) {
        // Statements before the failing one have already taken effect, so Committed is emitted
        // here as well: if the second of three fails, the first stays changed. The exception then
        // goes on to the caller.
        emit Committed();
        throw;
    }
    // Emitted even when there was nothing to change; only the message below is skipped in that
    // case.
    emit Committed();
    if (statements.isEmpty())
        return;
    // Both fields of the whole scope are written with spfile set, so the message adds that a
    // restart is needed.
    ShowMessageBox(rdoKind->checkedId() == rkWhole
            ? memorypagemsg::Changed + QStringLiteral("\r\n") + memorypagemsg::AfterRestart
            : memorypagemsg::Changed,
        MB_OK | MB_ICONINFORMATION);
}

void TMemoryPage::btnSharedPoolSizeClick()
{
    TfrmSharedAdvice::ShowWindow(*FConnection);
}

void TMemoryPage::btnBufferCacheSizeClick()
{
    TfrmCacheAdvice::ShowWindow(*FConnection);
}

// Passes the target in bytes, computed from the field as it stands, including an edit not yet
// committed. An empty field gives 0.
void TMemoryPage::btnPGAAggregateTargetClick()
{
    TfrmPGAAdvice::ShowWindow(
        *FConnection, PgaTarget.edit->text().toLongLong() * sizeunits::Bytes(PgaTarget.unit->currentText()));
}

// Gathers all lines before opening the window, so an error in either query shows no half-filled
// list.
void TMemoryPage::btnSGASizeClick()
{
    // A child line belongs to the last group line before it, so each heading must be appended
    // before its rows are read.
    QList<TNameValueLine> lines { { memorypagemsg::SgaValues, QString(), false } };
    const auto children = [&](const QString& sql) {
        platform::db::Query& q = FConnection->OpenSQL(sql);
        for (; !q.eof(); q.next())
            lines.append({ q.field(0).asString(), q.field(1).asString(), true });
    };
    children(dbsql::SgaAreas);
    lines.append({ memorypagemsg::SgaStatValues, QString(), false });
    children(dbsql::SharedPoolStat);
    TfrmPerformHint::ShowWindow(this, lines);
}
