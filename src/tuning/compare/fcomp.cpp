#include "tuning/compare/fcomp.h"

#include "admin/listoutput.h"
#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "tuning/compare/compsql.h"
#include "tuning/compare/schemaname.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace fcompmsg {
const QString Title = QStringLiteral("オブジェクト比較");
const QString Conditions = QStringLiteral(" 表示するオブジェクトの条件 ");
const QString Only1 = QStringLiteral("比較先１にのみ存在する");
const QString Only2 = QStringLiteral("比較先２にのみ存在する");
const QString NotEqurl = QStringLiteral("内容不一致");
const QString Equrl = QStringLiteral("内容一致");
const QString Side[] = { QStringLiteral("比較先１"), QStringLiteral("比較先２") };
const QString Owner = QStringLiteral("所有者");
const QString All = QStringLiteral("(全て)");
const QString Objects = QStringLiteral("オブジェクト");
const QString Exec = QStringLiteral("実行(&E)");
const QString ExecHint = QStringLiteral("オブジェクト比較を実行します。");
const QString Output = QStringLiteral("出力(&P)");
const QString OutputHint = QStringLiteral("表の結果を外部に出力します。");
const QString Excel = QStringLiteral("Excel出力");
const QString ExcelHint = QStringLiteral("Excel出力|実行結果をExcelに出力します。");
const QString Copy = QStringLiteral("クリップボード出力");
const QString CopyHint = QStringLiteral("クリップボード出力|実行結果をクリップボードにコピーします。");
const QString Exit = QStringLiteral("終了(&X)");
const QString ExitHint = QStringLiteral("画面を閉じます。");
const QString Open = QStringLiteral("開く(&O)");
const QString Open1 = QStringLiteral("比較先１のオブジェクトを開く");
const QString Open2 = QStringLiteral("比較先２のオブジェクトを開く");
const QString NoCondition = QStringLiteral("表示するオブジェクト条件を指定して下さい。");
const QString NoSchema[] = { QStringLiteral("比較先１のスキーマを指定して下さい。"),
    QStringLiteral("比較先２のスキーマを指定して下さい。") };
const QString SamePlace = QStringLiteral("比較先が同一の場所を示しています。");
const QString Comparing = QStringLiteral(" 比較中... [ESC]キーを押すと処理を中断");
const QString Done = QStringLiteral("オブジェクト比較を終了しました。");
const QString MayBeHidden
    = QStringLiteral("\r\n片方にのみ存在すると表示されたオブジェクトは、もう一方の接続ユーザーの権限では"
                     "見えないだけの場合があります。");
const QString Results[] = { QStringLiteral("内容一致"), QStringLiteral("内容不一致"), QStringLiteral("比較不可"),
    QStringLiteral("比較先１にのみ存在"), QStringLiteral("比較先２にのみ存在") };
} // namespace fcompmsg

const QStringList kCompKindHints = { QStringLiteral("テーブル"), QStringLiteral("インデックス"),
    QStringLiteral("ビュー"), QStringLiteral("JAVAソース"), QStringLiteral("JAVAクラス"),
    QStringLiteral("JAVAリソース"), QStringLiteral("プロシージャ"), QStringLiteral("ファンクション"),
    QStringLiteral("パッケージ"), QStringLiteral("パッケージボディ"), QStringLiteral("タイプ"),
    QStringLiteral("タイプボディ"), QStringLiteral("トリガー"), QStringLiteral("シーケンス"),
    QStringLiteral("クラスタ"), QStringLiteral("シノニム"), QStringLiteral("マテリアライズドビュー"),
    QStringLiteral("マテリアライズドビューログ"), QStringLiteral("リフレッシュグループ"),
    QStringLiteral("データベースリンク"), QStringLiteral("ライブラリ") };
const QStringList kCompColumns = { QStringLiteral("オブジェクト名"), QStringLiteral("スキーマ"),
    QStringLiteral("タイプ"), QStringLiteral("比較結果") };
constexpr int kCompWindowPicture = 1;
constexpr int kCompExecPicture = 28;
constexpr int kCompOutputPicture = 36;
constexpr int kCompExcelPicture = 44;
constexpr int kCompCopyPicture = 21;
constexpr int kCompExitPicture = 42;
constexpr int kCompIndexKind = 46;
constexpr int kCompSequenceKind = 58;
constexpr int kCompResultColumn = 3;

} // namespace

TfrmComp::TfrmComp(QWidget* AOwner)
    : TklForm(AOwner)
{
    setObjectName(QStringLiteral("frmComp"));
    setupUi();
}

QString TfrmComp::ResultText(TCompResult result)
{
    return fcompmsg::Results[int(result)];
}

void TfrmComp::setupUi()
{
    setWindowTitle(fcompmsg::Title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto command = [this](const char* name, const QString& caption, const QString& hint, int picture) {
        auto* action = new QAction(MainWindowPicture(picture), caption, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint.section(u'|', 0, 0));
        action->setStatusTip(hint.section(u'|', -1));
        return action;
    };
    actExec = command("actExec", fcompmsg::Exec, fcompmsg::ExecHint, kCompExecPicture);
    actOutput = command("actOutput", fcompmsg::Output, fcompmsg::OutputHint, kCompOutputPicture);
    actExcel = command("actExcel", fcompmsg::Excel, fcompmsg::ExcelHint, kCompExcelPicture);
    actCopy = command("actCopy", fcompmsg::Copy, fcompmsg::CopyHint, kCompCopyPicture);
    actExit = command("actExit", fcompmsg::Exit, fcompmsg::ExitHint, kCompExitPicture);
    auto* popOutput = new QMenu(this);
    popOutput->addActions({ actExcel, actCopy });
    actOutput->setMenu(popOutput);
    tolCmd->addActions({ actExec, actOutput, actExit });
    if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput)))
        button->setPopupMode(QToolButton::InstantPopup);
    connect(actExec, &QAction::triggered, this, [this] { RunCommand([this] { btnExecClick(); }); });
    connect(actExcel, &QAction::triggered, this,
        [this] { RunCommand([this] { listoutput::ToExcel(*lstComp, QStringLiteral("OBJECTCOMP")); }); });
    connect(actCopy, &QAction::triggered, this, [this] { RunCommand([this] { listoutput::ToClipboard(*lstComp); }); });
    connect(actExit, &QAction::triggered, this, [this] { FormFrame()->close(); });

    auto* pnlComp = new QWidget(this);
    pnlComp->setObjectName(QStringLiteral("pnlComp"));
    setupSides(pnlComp);
    layout->addWidget(pnlComp);
    setupKinds();
    layout->addWidget(pnlNewObj);

    lstComp = new TklListView(this);
    lstComp->setObjectName(QStringLiteral("lstComp"));
    lstComp->setRootIsDecorated(false);
    lstComp->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstComp->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstComp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstComp->setHeaderLabels(kCompColumns);
    lstComp->setColumnWidth(0, 200);
    lstComp->setColumnWidth(1, 120);
    lstComp->setColumnWidth(2, 120);
    popObject = new QMenu(this);
    popObject->setObjectName(QStringLiteral("popObject"));
    mnuOpen = popObject->addAction(fcompmsg::Open);
    mnuOpen1 = popObject->addAction(fcompmsg::Open1);
    mnuOpen2 = popObject->addAction(fcompmsg::Open2);
    connect(mnuOpen, &QAction::triggered, this, [this] { RunCommand([this] { OpenObjects(0); }); });
    connect(mnuOpen1, &QAction::triggered, this, [this] { RunCommand([this] { OpenObjects(1); }); });
    connect(mnuOpen2, &QAction::triggered, this, [this] { RunCommand([this] { OpenObjects(2); }); });
    lstComp->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstComp, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { popObject->popup(lstComp->viewport()->mapToGlobal(at)); });
    connect(lstComp, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { OpenObjects(0); }); });
    connect(lstComp, &QTreeWidget::itemSelectionChanged, this, &TfrmComp::UpdateActions);
    layout->addWidget(lstComp, 1);
    layout->addWidget(tolCmd);
    resize(760, 520);
    UpdateActions();
}

void TfrmComp::setupSides(QWidget* panel)
{
    auto* row = new QHBoxLayout(panel);
    auto* grpOption = new QGroupBox(fcompmsg::Conditions, panel);
    auto* options = new QVBoxLayout(grpOption);
    const auto check = [&](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, grpOption);
        box->setObjectName(QLatin1String(name));
        options->addWidget(box);
        return box;
    };
    chkOnly1 = check("chkOnly1", fcompmsg::Only1);
    chkOnly2 = check("chkOnly2", fcompmsg::Only2);
    chkNotEqurl = check("chkNotEqurl", fcompmsg::NotEqurl);
    chkEqurl = check("chkEqurl", fcompmsg::Equrl);
    row->addWidget(grpOption);
    for (int side = 1; side <= 2; ++side) {
        auto* group = new QGroupBox(fcompmsg::Side[side - 1], panel);
        group->setObjectName(side == 1 ? QStringLiteral("grpComp1") : QStringLiteral("grpComp2"));
        auto* grid = new QGridLayout(group);
        auto* database = new QComboBox(group);
        database->setObjectName(side == 1 ? QStringLiteral("cmbDBName1") : QStringLiteral("cmbDBName2"));
        auto* schema = new TklComboBox(group);
        schema->setObjectName(side == 1 ? QStringLiteral("cmbSchema1") : QStringLiteral("cmbSchema2"));
        schema->setEditable(true);
        schema->SetCharCase(ecUpperCase);
        grid->addWidget(new QLabel(QStringLiteral("DB"), group), 0, 0);
        grid->addWidget(database, 0, 1);
        grid->addWidget(new QLabel(fcompmsg::Owner, group), 1, 0);
        grid->addWidget(schema, 1, 1);
        grid->setColumnStretch(1, 1);
        row->addWidget(group, 1);
        connect(
            database, &QComboBox::activated, this, [this, side] { RunCommand([=, this] { cmbDBNameChange(side); }); });
        schema->OnDropDown = [this, schema, side] {
            QStringList users;
            if (TfrmObject* connection = SideConnection(side))
                connection->GetUser(users, false);
            const QString text = schema->currentText();
            schema->clear();
            schema->addItem(fcompmsg::All);
            schema->addItems(users);
            schema->setEditText(text);
        };
        (side == 1 ? cmbDBName1 : cmbDBName2) = database;
        (side == 1 ? cmbSchema1 : cmbSchema2) = schema;
    }
}

void TfrmComp::setupKinds()
{
    pnlNewObj = new QToolBar(fcompmsg::Objects, this);
    pnlNewObj->setObjectName(QStringLiteral("pnlNewObj"));
    pnlNewObj->setIconSize(QSize(20, 20));
    const QList<int>& kinds = compsql::ComparedKinds();
    for (int i = 0; i < kinds.size(); ++i) {
        auto* button = new QToolButton(pnlNewObj);
        button->setCheckable(true);
        button->setToolTip(kCompKindHints[i]);
        button->setIcon(MainWindowPicture(kinds[i]));
        button->setFixedSize(26, 26);
        pnlNewObj->addWidget(button);
        KindButtons.append(button);
    }
}

void TfrmComp::FormCreate()
{
    CreateTaskButton();
    SetTaskCaption(fcompmsg::Title);
    SetFormImage(this, kCompWindowPicture);
    OwnerForm2 = OwnerForm();
    chkEqurl->setChecked(CompOption.Equrl);
    chkNotEqurl->setChecked(CompOption.NotEqurl);
    chkOnly1->setChecked(CompOption.Only1);
    chkOnly2->setChecked(CompOption.Only2);
    const QStringList names = MainWindow() ? MainWindow()->DBNames() : QStringList();
    auto* connection = qobject_cast<TfrmObject*>(OwnerForm());
    const QString own = connection ? ConnectionText(connection->MainConnection().params()) : QString();
    for (QComboBox* combo : { cmbDBName1, cmbDBName2 }) {
        combo->addItems(names);
        combo->setCurrentIndex(combo->findText(own));
    }
    cmbDBNameChange(1);
    cmbDBNameChange(2);
}

void TfrmComp::LoadFormSettings()
{
    TklRegistry reg;
    if (reg.openKey(FormSettingsKey(QStringLiteral("COMP")), true))
        ReadFormSize(reg);
}

void TfrmComp::SaveFormSettings()
{
    TklRegistry reg;
    if (reg.openKey(FormSettingsKey(QStringLiteral("COMP")), true))
        WriteFormSize(reg);
}

void TfrmComp::cmbDBNameChange(int side)
{
    QComboBox* combo = side == 1 ? cmbDBName1 : cmbDBName2;
    if (combo->currentIndex() < 0 || !MainWindow())
        return;
    QWidget* form = MainWindow()->GetDBForm(combo->currentText());
    if (!qobject_cast<TfrmObject*>(form))
        return;
    if (side == 1)
        SetOwnerForm(form);
    else
        OwnerForm2 = form;
    (side == 1 ? cmbSchema1 : cmbSchema2)->setEditText(fcompmsg::All);
}

void TfrmComp::DBChange(QObject*)
{
    const QStringList names = MainWindow() ? MainWindow()->DBNames() : QStringList();
    bool lost = names.isEmpty();
    for (QComboBox* combo : { cmbDBName1, cmbDBName2 }) {
        const QString current = combo->currentText();
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(combo->findText(current));
        lost = lost || combo->currentIndex() < 0;
    }
    if (lost)
        FormFrame()->close();
}

TfrmObject* TfrmComp::SideConnection(int side) const
{
    return qobject_cast<TfrmObject*>(side == 1 ? OwnerForm() : OwnerForm2.data());
}

QString TfrmComp::SchemaOf(int side) const
{
    return (side == 1 ? cmbSchema1 : cmbSchema2)->currentText().trimmed();
}

bool TfrmComp::OwnerCounts() const
{
    const QString schema1 = SchemaOf(1);
    const QString schema2 = SchemaOf(2);
    if (schema1 == fcompmsg::All || schema2 == fcompmsg::All)
        return true;
    return schema1 == schema2 && cmbDBName1->currentText() == cmbDBName2->currentText();
}

void TfrmComp::UpdateActions()
{
    const bool rows = lstComp->topLevelItemCount() > 0;
    actOutput->setEnabled(rows);
    actExcel->setEnabled(rows);
    actCopy->setEnabled(rows);
    const bool selected = !lstComp->selectedItems().isEmpty();
    for (QAction* item : { mnuOpen, mnuOpen1, mnuOpen2 })
        item->setEnabled(selected);
}

void TfrmComp::btnExecClick()
{
    if (!chkOnly1->isChecked() && !chkOnly2->isChecked() && !chkNotEqurl->isChecked() && !chkEqurl->isChecked()) {
        ShowMessageBox(fcompmsg::NoCondition, MB_OK | MB_ICONWARNING);
        chkEqurl->setFocus();
        return;
    }
    for (int side = 1; side <= 2; ++side) {
        if (SchemaOf(side).isEmpty()) {
            ShowMessageBox(fcompmsg::NoSchema[side - 1], MB_OK | MB_ICONWARNING);
            (side == 1 ? cmbSchema1 : cmbSchema2)->setFocus();
            return;
        }
    }
    if (cmbDBName1->currentText() == cmbDBName2->currentText() && SchemaOf(1) == SchemaOf(2)) {
        ShowMessageBox(fcompmsg::SamePlace, MB_OK | MB_ICONWARNING);
        cmbSchema1->setFocus();
        return;
    }
    CompareObjects();
}

QList<TCompEntry> TfrmComp::LoadCompareList(TfrmObject& connection, const QString& schemaText)
{
    QList<int> kinds;
    for (int i = 0; i < KindButtons.size(); ++i) {
        if (KindButtons[i]->isChecked())
            kinds.append(compsql::ComparedKinds()[i]);
    }
    const QString schema = schemaText == fcompmsg::All ? QString() : schemaText;
    QList<TCompEntry> entries;
    platform::db::Query& query = connection.OpenSQL(compsql::ObjectList(kinds, schema, connection.DBAMODE));
    const auto closer = qScopeGuard([&query] { query.close(); });
    for (; !query.eof(); query.next()) {
        if (EscapePressed())
            return {};
        entries.append({ query.field(2).asString(), query.field(1).asString(), query.field(0).asString() });
    }
    return entries;
}

void TfrmComp::CompareObjects()
{
    CompOption.Equrl = chkEqurl->isChecked();
    CompOption.NotEqurl = chkNotEqurl->isChecked();
    CompOption.Only1 = chkOnly1->isChecked();
    CompOption.Only2 = chkOnly2->isChecked();
    TfrmObject* connection1 = SideConnection(1);
    TfrmObject* connection2 = SideConnection(2);
    if (!connection1 || !connection2)
        return;
    // the end message comes once the status bar no longer says that the comparison runs
    const std::optional<bool> hidden = RunComparison(*connection1, *connection2);
    if (hidden)
        ShowMessageBox(fcompmsg::Done + (*hidden ? fcompmsg::MayBeHidden : QString()), MB_OK | MB_ICONINFORMATION);
}

std::optional<bool> TfrmComp::RunComparison(TfrmObject& connection1, TfrmObject& connection2)
{
    const TScriptOption saved = GlobalScriptOption;
    const TSqlWaitCursor wait;
    const auto restore = qScopeGuard([saved] {
        GlobalScriptOption.Owner = saved.Owner;
        GlobalScriptOption.Index = saved.Index;
        GlobalScriptOption.Insert = saved.Insert;
    });
    const TLoopMessage status;
    status.ShowText(fcompmsg::Comparing);
    const QList<TCompEntry> side1 = LoadCompareList(connection1, SchemaOf(1));
    const QList<TCompEntry> side2 = LoadCompareList(connection2, SchemaOf(2));
    const bool ownerCounts = OwnerCounts();
    if (!ownerCounts)
        GlobalScriptOption.Owner = 2;
    GlobalScriptOption.Index = false;
    GlobalScriptOption.Insert = false;
    lstComp->clear();
    const auto scriptOf = [&](int side, const TCompEntry& entry) -> std::optional<QString> {
        const int kind = ObjectTypeCode(entry.Kind);
        const auto& generators = connectionsHooks().scriptGenerators;
        if (const auto found = generators.find(kind); found == generators.end() || !found->second)
            return std::nullopt;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        (side == 1 ? connection1 : connection2).OutputScript(kind, entry.Owner, entry.Name, buffer);
        QStringDecoder decode(QStringDecoder::Utf16LE);
        const QString script = decode(buffer.data());
        if (kind == kCompIndexKind || kind == kCompSequenceKind)
            return script;
        return RemoveSchemaName(entry.Owner, script);
    };
    QList<TCompResult> wanted;
    if (chkEqurl->isChecked())
        wanted << TCompResult::Equal;
    if (chkNotEqurl->isChecked())
        wanted << TCompResult::Different << TCompResult::NotComparable;
    if (chkOnly1->isChecked())
        wanted << TCompResult::Only1;
    if (chkOnly2->isChecked())
        wanted << TCompResult::Only2;
    // The rows go into the list together when the run ends, also when Esc or an error stops it, and the last one is
    // scrolled into view: the list is not painted while the run holds the event loop, and laying it out for each row
    // costs more than comparing a pair.
    QList<QTreeWidgetItem*> rows;
    bool finished = false;
    {
        const auto addRows = qScopeGuard([&] {
            lstComp->addTopLevelItems(rows);
            if (!rows.isEmpty())
                lstComp->scrollToItem(rows.last());
        });
        TCompareRun run(ownerCounts, scriptOf);
        finished = run.Run(side1, side2, wanted, [&rows](const TCompRow& row) {
            if (EscapePressed())
                return false;
            auto* item
                = new QTreeWidgetItem({ row.Entry.Name, row.Entry.Owner, row.Entry.Kind, ResultText(row.Result) });
            rows.append(item);
            const int kind = ObjectTypeCode(row.Entry.Kind);
            item->setData(0, Qt::UserRole, kind);
            item->setData(0, Qt::UserRole + 1, int(row.Result));
            item->setIcon(0, MainWindowPicture(kind));
            return true;
        });
    }
    UpdateActions();
    if (!finished)
        return std::nullopt;
    lstComp->CustomSort();
    // a side read without DBA rights lists only what its user may see of another schema
    const auto hides = [this](int side, const TfrmObject& connection) {
        const QString schema = SchemaOf(side);
        return !connection.DBAMODE && schema != connection.LoginUserName();
    };
    bool hidden = false;
    for (const QTreeWidgetItem* item : std::as_const(rows)) {
        const auto result = TCompResult(item->data(0, Qt::UserRole + 1).toInt());
        hidden = hidden || (result == TCompResult::Only1 && hides(2, connection2))
            || (result == TCompResult::Only2 && hides(1, connection1));
    }
    return hidden;
}

void TfrmComp::OpenObjects(int side)
{
    const bool ownerCounts = OwnerCounts();
    const TLoopMessage progress;
    const QList<QTreeWidgetItem*> selected = lstComp->selectedItems();
    int count = 0;
    for (int i = 0; i < lstComp->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lstComp->topLevelItem(i);
        if (!row->isSelected())
            continue;
        if (EscapePressed())
            break;
        progress.Show(++count, int(selected.size()));
        const auto result = TCompResult(row->data(0, Qt::UserRole + 1).toInt());
        const bool paired
            = result == TCompResult::Equal || result == TCompResult::Different || result == TCompResult::NotComparable;
        for (int s = 1; s <= 2; ++s) {
            if (side != 0 && side != s)
                continue;
            if (!paired && result != (s == 1 ? TCompResult::Only1 : TCompResult::Only2))
                continue;
            TfrmObject* connection = SideConnection(s);
            if (!connection)
                continue;
            const QString schema = ownerCounts ? row->text(1) : SchemaOf(s);
            connection->OpenObject(
                row->data(0, Qt::UserRole).toInt(), schema, row->text(0), GlobalOption.OpenMode, false, 0);
        }
        row->setSelected(false);
    }
}
