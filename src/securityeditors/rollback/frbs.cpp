/*
 * Edits one Oracle rollback segment and scripts a stored one without a window. The dictionary row,
 * the controls and the DDL functions all exchange a TRollbackSegment; the copy taken after loading
 * is compared with the current controls to choose between ALTER and a drop followed by a CREATE.
 * Whether the database manages undo itself is found out once, when the form is created, and from
 * then on that flag holds back change handling and the commands that would alter the segment.
 * Shrinking bypasses the scripts and runs at once.
 */
#include "securityeditors/rollback/frbs.h"

#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "schemaeditors/editorcontrols.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/kldict.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"
#include "tableeditors/storage/segmentddl.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

#include <optional>

namespace {

namespace frbssql {
// The outer join keeps segments that have no row in V$ROLLSTAT, as offline ones do; NVL then makes
// their optimal size 0, which the editor shows as empty. readSegment takes the columns by
// position, so their order must not change without it.
const QString RollbackSegment = QStringLiteral(
    "SELECT R.OWNER, R.TABLESPACE_NAME, R.INITIAL_EXTENT, R.NEXT_EXTENT, R.PCT_INCREASE, R.MIN_EXTENTS, "
    "R.MAX_EXTENTS, R.STATUS, NVL(V.OPTSIZE, 0) FROM DBA_ROLLBACK_SEGS R, V$ROLLSTAT V WHERE R.SEGMENT_NAME = :NAME "
    "AND R.SEGMENT_ID = V.USN(+)");
} // namespace frbssql

namespace frbsmsg {
const QString Public = QStringLiteral("パブリック");
const QString Tablespace = QStringLiteral("表領域");
const QString ExtentSize = QStringLiteral("エクステントサイズ");
const QString ExtentCount = QStringLiteral("エクステント数");
const QString First = QStringLiteral("初期");
const QString Next = QStringLiteral("追加");
const QString Max = QStringLiteral("最大");
const QString Optimal = QStringLiteral("最適サイズ");
const QString Online = QStringLiteral("オンライン");
const QString Shrink = QStringLiteral("縮小(&S)");
const QString ShrinkHint = QStringLiteral("ロールバックセグメントを縮小します。");
const QString ConfirmShrink = QStringLiteral("最適サイズに縮小しますか？");
} // namespace frbsmsg

constexpr int kShrinkPicture = 36;
// Lowest DBVer at which the shrink command is enabled.
constexpr int kShrinkVersion = 70200;

// Reads the stored segment in the form the controls use, or gives an empty optional when the name
// has no row. The guard closes the query on both ways out.
std::optional<TRollbackSegment> readSegment(TfrmObject& connection, const QString& name)
{
    platform::db::Query& query = connection.OpenSQL(frbssql::RollbackSegment, { name });
    const auto closer = qScopeGuard([&] { query.close(); });
    if (query.eof())
        return std::nullopt;
    const auto text = [&](int field) { return query.field(field).asString().trimmed(); };
    TRollbackSegment segment;
    // The dictionary has no flag for this: a public segment is recognised by its owner, PUBLIC.
    segment.Public = text(0) == QLatin1String("PUBLIC");
    segment.Tablespace = text(1);
    // Sizes arrive as byte counts and are split into number and unit: 1048576 becomes 1 with unit
    // 2, which is MB.
    SplitRollbackSize(text(2), segment.Initial, segment.InitialUnit);
    SplitRollbackSize(text(3), segment.Next, segment.NextUnit);
    segment.MinExtents = text(5);
    segment.MaxExtents = text(6);
    // Any status other than ONLINE leaves the box unchecked.
    segment.Online = text(7) == QLatin1String("ONLINE");
    SplitRollbackSize(text(8), segment.Optimal, segment.OptimalUnit);
    return segment;
}

// The index of an item is the unit number kept in TRollbackSegment, so the order of SizeUnits
// matters. Qt selects the first item when an empty combo is filled, hence the reset to -1, which
// stands for no unit chosen.
TklComboBox* unitCombo(QWidget* parent, const char* name)
{
    auto* combo = new TklComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(SizeUnits());
    combo->setCurrentIndex(-1);
    return combo;
}

TklNumEdit* numberEdit(QWidget* parent, const char* name)
{
    auto* edit = new TklNumEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

const TEditorKind& TfrmRBS::Kind()
{
    static const TEditorKind kind { QStringLiteral("ROLLBACK SEGMENT"), 70, QStringLiteral("RBS"), false };
    return kind;
}

QWidget* TfrmRBS::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmRBS>(AOwner, args);
}

QStringList TfrmRBS::GetScript(TfrmObject& AOwner, const QString& ObjectName)
{
    const std::optional<TRollbackSegment> segment = readSegment(AOwner, ObjectName);
    if (!segment)
        return {};
    // The script options decide whether the TABLESPACE and STORAGE clauses are written, unlike in
    // BuildCreateScript, which writes both.
    QStringList lines
        = RollbackCreateScript(ObjectName, *segment, { GlobalScriptOption.TBS, GlobalScriptOption.Storage });
    RemoveEmptyLines(lines);
    return lines;
}

TfrmRBS::TfrmRBS(QWidget* AOwner, const TOpenArgs& args)
    : TObjectEditor(AOwner, Kind(), args)
{
    setObjectName(QStringLiteral("frmRBS"));
    setupUi();
}

void TfrmRBS::setupUi()
{
    auto* grid = new QGridLayout(tabDefine);
    chkPublic = new TklCheckBox(frbsmsg::Public, tabDefine);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    grid->addWidget(chkPublic, 0, 1);
    cmbTBS = NewUpperCaseCombo(tabDefine, "cmbTBS");
    // The tablespaces are queried when the list is dropped down, so opening the window does not
    // wait for them and the list is up to date.
    cmbTBS->OnDropDown = [this] {
        QStringList tablespaces;
        Connection().GetTBS(tablespaces);
        SetComboItems(*cmbTBS, tablespaces);
    };
    grid->addWidget(new QLabel(frbsmsg::Tablespace, tabDefine), 1, 0);
    grid->addWidget(cmbTBS, 1, 1, 1, 2);
    txtInit = numberEdit(tabDefine, "txtInit");
    cmbInit = unitCombo(tabDefine, "cmbInit");
    txtNext = numberEdit(tabDefine, "txtNext");
    cmbNext = unitCombo(tabDefine, "cmbNext");
    grid->addWidget(new QLabel(frbsmsg::ExtentSize, tabDefine), 2, 0);
    grid->addWidget(new QLabel(frbsmsg::First, tabDefine), 2, 1);
    grid->addWidget(txtInit, 2, 2);
    grid->addWidget(cmbInit, 2, 3);
    grid->addWidget(new QLabel(frbsmsg::Next, tabDefine), 3, 1);
    grid->addWidget(txtNext, 3, 2);
    grid->addWidget(cmbNext, 3, 3);
    txtMin = numberEdit(tabDefine, "txtMin");
    txtMax = numberEdit(tabDefine, "txtMax");
    grid->addWidget(new QLabel(frbsmsg::ExtentCount, tabDefine), 4, 0);
    grid->addWidget(new QLabel(frbsmsg::First, tabDefine), 4, 1);
    grid->addWidget(txtMin, 4, 2);
    grid->addWidget(new QLabel(frbsmsg::Max, tabDefine), 5, 1);
    grid->addWidget(txtMax, 5, 2);
    txtOptimal = numberEdit(tabDefine, "txtOptimal");
    cmbOptimal = unitCombo(tabDefine, "cmbOptimal");
    grid->addWidget(new QLabel(frbsmsg::Optimal, tabDefine), 6, 0);
    grid->addWidget(txtOptimal, 6, 2);
    grid->addWidget(cmbOptimal, 6, 3);
    chkOnline = new TklCheckBox(frbsmsg::Online, tabDefine);
    chkOnline->setObjectName(QStringLiteral("chkOnline"));
    grid->addWidget(chkOnline, 7, 1);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(4, 1);
    // Covers each control that State reads; a control added there belongs here too, or editing it
    // would go unnoticed.
    WatchChanges(
        { chkPublic, cmbTBS, txtInit, cmbInit, txtNext, cmbNext, txtMin, txtMax, txtOptimal, cmbOptimal, chkOnline });

    actShrink = new QAction(MainWindowPicture(kShrinkPicture), frbsmsg::Shrink, this);
    actShrink->setObjectName(QStringLiteral("actShrink"));
    actShrink->setToolTip(frbsmsg::ShrinkHint);
    actShrink->setStatusTip(frbsmsg::ShrinkHint);
    AddCommand(actShrink);
    mnuObject->insertAction(actDelete, actShrink);
    connect(actShrink, &QAction::triggered, this, [this] { RunAction([this] { actShrinkExecute(); }); });

    // Has to exist before FormCreate, which passes it on to find out how undo is managed.
    qryAny = new TklQuery(this);
    qryAny->setObjectName(QStringLiteral("qryAny"));
}

void TfrmRBS::FormCreate()
{
    TObjectEditor::FormCreate();
    L_bSysPrmUndoAuto = IsAutoUndoManagement(*qryAny, false);
    // The flag was false until the line above, so the commands are set again now that its value is
    // known.
    UpdateActions();
}

// Under automatic undo the edit is not passed to the base, so it does not start the base's
// handling of a change.
void TfrmRBS::OnChange()
{
    if (!L_bSysPrmUndoAuto)
        TObjectEditor::OnChange();
}

// The base must run first, because the lines below narrow the enabled state it leaves: they can
// switch compile and delete off but not on. Shrinking works on the stored segment, so it also
// requires that the segment exists and has no pending edits.
void TfrmRBS::UpdateActions()
{
    TObjectEditor::UpdateActions();
    actCompile->setEnabled(actCompile->isEnabled() && !L_bSysPrmUndoAuto);
    actDelete->setEnabled(actDelete->isEnabled() && !L_bSysPrmUndoAuto);
    actShrink->setEnabled(Connection().DBVer >= kShrinkVersion && !Modified() && !IsNew() && !L_bSysPrmUndoAuto);
}

// Texts are trimmed, so blanks typed around a value do not count as a change against FLoaded.
TRollbackSegment TfrmRBS::State() const
{
    TRollbackSegment segment;
    segment.Public = chkPublic->isChecked();
    segment.Tablespace = cmbTBS->currentText().trimmed();
    segment.Initial = txtInit->text().trimmed();
    segment.InitialUnit = cmbInit->currentIndex();
    segment.Next = txtNext->text().trimmed();
    segment.NextUnit = cmbNext->currentIndex();
    segment.MinExtents = txtMin->text().trimmed();
    segment.MaxExtents = txtMax->text().trimmed();
    segment.Optimal = txtOptimal->text().trimmed();
    segment.OptimalUnit = cmbOptimal->currentIndex();
    segment.Online = chkOnline->isChecked();
    return segment;
}

void TfrmRBS::ShowState(const TRollbackSegment& segment)
{
    chkPublic->setChecked(segment.Public);
    cmbTBS->setCurrentText(segment.Tablespace);
    txtInit->setText(segment.Initial);
    cmbInit->setCurrentIndex(segment.InitialUnit);
    txtNext->setText(segment.Next);
    cmbNext->setCurrentIndex(segment.NextUnit);
    txtMin->setText(segment.MinExtents);
    txtMax->setText(segment.MaxExtents);
    txtOptimal->setText(segment.Optimal);
    cmbOptimal->setCurrentIndex(segment.OptimalUnit);
    chkOnline->setChecked(segment.Online);
    // Taken back from the controls and not from the argument, so that if a control alters a text
    // when showing it, both sides of later comparisons are altered alike.
    FLoaded = State();
}

void TfrmRBS::NewObjectDefaults()
{
    // An empty segment clears the edits, leaves the units unchosen and becomes the loaded state as
    // well.
    ShowState(TRollbackSegment());
}

bool TfrmRBS::ReadDefinition()
{
    const std::optional<TRollbackSegment> segment = readSegment(Connection(), NameText());
    if (!segment)
        return false;
    ShowState(*segment);
    return true;
}

// A new segment and a script from the source page are full CREATEs in any case; otherwise the
// changed properties decide. A new MAXEXTENTS alone can be altered, a new tablespace cannot.
bool TfrmRBS::NeedsRebuild() const
{
    return IsNew() || ActivePage() == tabSource || RollbackNeedsRebuild(State(), FLoaded);
}

QStringList TfrmRBS::BuildCreateScript() const
{
    // The empty braces take the defaults of TRollbackClauses, which switch both clause groups on.
    return RollbackCreateScript(NameText(), State(), {});
}

QStringList TfrmRBS::BuildDropScript() const
{
    return RollbackDropScript(NameText());
}

QStringList TfrmRBS::DefinitionScript() const
{
    if (!NeedsRebuild())
        return RollbackAlterScript(NameText(), State(), FLoaded);
    // The DROP has to come before the CREATE because both use the same name.
    return IsNew() ? BuildCreateScript() : BuildDropScript() + BuildCreateScript();
}

QStringList TfrmRBS::SourcePrefix() const
{
    return IsNew() ? QStringList() : BuildDropScript();
}

// A single statement without the closing slash that the script lines carry.
QString TfrmRBS::DeleteStatement() const
{
    return QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteIdentifier(NameText());
}

void TfrmRBS::actShrinkExecute()
{
    // The enabled state may be out of date when the command arrives, so it is worked out anew and
    // tested before the user is asked.
    UpdateActions();
    if (!actShrink->isEnabled())
        return;
    if (ShowMessageBox(frbsmsg::ConfirmShrink, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // SHRINK without a target size lets Oracle shrink towards the segment's optimal size.
    Connection().ExecuteSQL(RollbackStateStatement(NameText(), QStringLiteral("SHRINK")));
}
