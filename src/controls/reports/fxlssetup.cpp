#include "controls/reports/fxlssetup.h"

#include "controls/fxlssql.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "controls/reports/reportmenu.h"
#include "controls/reports/xlsdef.h"

#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klregistry.h"
#include "shell/widgethelpers.h"

#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace fxlssetupmsg {
const QString Caption = QStringLiteral("レポート定義");
const QString Ok = QStringLiteral("登録(&C)");
const QString Add = QStringLiteral("追加(&A)");
const QString Delete = QStringLiteral("削除(&D)");
const QString Refresh = QStringLiteral("戻す(&R)");
const QString Exit = QStringLiteral("終了(&X)");
const QString OkHint = QStringLiteral("レポート定義を登録します。");
const QString AddHint = QStringLiteral("レポートを追加します。");
const QString DeleteHint = QStringLiteral("選択中のレポートを削除します。");
const QString RefreshHint = QStringLiteral("編集前の状態に戻します。");
const QString ExitHint = QStringLiteral("編集を中断し画面を閉じます。");
const QString DataType = QStringLiteral("定義タイプ");
const QString Name = QStringLiteral("Excel定義名");
const QString XlsFile = QStringLiteral("フォームファイル");
const QString BodyTop = QStringLiteral("明細開始位置");
const QString BodyCount = QStringLiteral("明細行数");
const QString OutputType = QStringLiteral(" 複数データ出力時 ");
const QString OneFile = QStringLiteral("別ファイル");
const QString OneSheet = QStringLiteral("別シート");
const QString HeaderGroup = QStringLiteral(" 見出部 ");
const QString Body1Group = QStringLiteral(" 明細部1 ");
const QString Body2Group = QStringLiteral(" 明細部2 ");
const QString GridAdd = QStringLiteral("追加");
const QString GridDelete = QStringLiteral("削除");
const QString GridUp = QStringLiteral("上に移動");
const QString GridDown = QStringLiteral("下に移動");
const QStringList GridTitles { QStringLiteral("行"), QStringLiteral("桁"), QStringLiteral("表示項目") };
const QString Missing = QStringLiteral("%sを入力して下さい。");
const QString BadRow = QStringLiteral("行の指定が無効です。");
const QString BadCol = QStringLiteral("桁の指定が無効です。");
const QString BadName = QStringLiteral("Excel定義名に使用できない文字が含まれています。");
const QString Replace = QStringLiteral("同じ名前のExcel定義が既にあります。置き換えますか？");
const QString DeleteQuestion = QStringLiteral("この%sを削除しますか？");
const QString DeleteWhat = QStringLiteral("Excel定義");
const QString RevertQuestion = QStringLiteral("全ての変更を取り消しますか？");
const QString SaveQuestion = QStringLiteral("情報が変更されています。保存しますか？");
const QString FormTitle = QStringLiteral("フォームファイルの選択");
} // namespace fxlssetupmsg

namespace fxlssetupgrid {
constexpr int kRowCell = 0;
constexpr int kColCell = 1;
constexpr int kItemCell = 2;

// The cell as a number greater than 0; 0 when it is none.
int positive(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// The last row whose item cell holds something.
int lastUsedRow(const TklStringGrid* grid)
{
    for (int row = grid->RowCount() - 1; row >= 1; --row)
        if (!grid->Cells(kItemCell, row).trimmed().isEmpty())
            return row;
    return 0;
}

QList<TColRec> cellsOf(const TklStringGrid* grid)
{
    QList<TColRec> cells;
    const int last = lastUsedRow(grid);
    for (int row = 1; row <= last; ++row) {
        const QString item = grid->Cells(kItemCell, row).trimmed();
        if (item.isEmpty())
            continue;
        cells.append({ grid->Cells(kRowCell, row).trimmed().toInt(), grid->Cells(kColCell, row).trimmed().toInt(),
            FindRepData(item, 0) });
    }
    return cells;
}

// The names of the definition files, as the folder lists them.
QStringList definitionFiles()
{
    return QDir(ReportDefinitionFolder()).entryList({ QStringLiteral("*.def") }, QDir::Files);
}
} // namespace fxlssetupgrid

void TfrmXLSSetup::ShowWindow()
{
    struct TRebuildMenus
    {
        ~TRebuildMenus() { SetReportList(); }
    } rebuild;
    TfrmXLSSetup window(MainWindowWidget());
    window.LoadWindowSettings();
    window.ListReportDefinitions();
    ExecModal(window);
    window.SaveWindowSettings();
}

TfrmXLSSetup::TfrmXLSSetup(QWidget* owner)
    : QDialog(owner)
{
    setupUi();
    for (const TRepDataEntry* kind : { &RepDataTable[rtObject], &RepDataTable[rtTable], &RepDataTable[rtView] })
        cmbDataType->addItem(kind->Caption);
    cmbDataType->setCurrentIndex(-1);
    cmbDataType->Save();
    UpdateActions();
}

namespace fxlssetupsettings {
const QString Key = QStringLiteral("XLSSETUP");

QList<std::pair<QString, TklStringGrid*>> grids(const TfrmXLSSetup& window)
{
    return { { QStringLiteral("HEADER"), window.grdHeaderCol }, { QStringLiteral("BODY1"), window.grdBodyCol1 },
        { QStringLiteral("BODY2"), window.grdBodyCol2 } };
}
} // namespace fxlssetupsettings

void TfrmXLSSetup::LoadWindowSettings()
{
    TklRegistry& reg = GlobalRegistry();
    if (!reg.keyExists(TklForm::FormSettingsKey(fxlssetupsettings::Key))
        || !reg.openKey(TklForm::FormSettingsKey(fxlssetupsettings::Key), false))
        return;
    move(reg.GetInteger(QStringLiteral("Left"), x()), reg.GetInteger(QStringLiteral("Top"), y()));
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    for (const auto& [name, grid] : fxlssetupsettings::grids(*this))
        for (int column = 0; column < grid->ColCount(); ++column)
            grid->setColumnWidth(column, reg.GetInteger(name + QString::number(column), grid->columnWidth(column)));
    reg.closeKey();
}

void TfrmXLSSetup::SaveWindowSettings() const
{
    TklRegistry& reg = GlobalRegistry();
    if (!reg.openKey(TklForm::FormSettingsKey(fxlssetupsettings::Key), true))
        return;
    reg.writeInteger(QStringLiteral("Left"), x());
    reg.writeInteger(QStringLiteral("Top"), y());
    reg.writeInteger(QStringLiteral("Width"), width());
    reg.writeInteger(QStringLiteral("Height"), height());
    for (const auto& [name, grid] : fxlssetupsettings::grids(*this))
        for (int column = 0; column < grid->ColCount(); ++column)
            reg.writeInteger(name + QString::number(column), grid->columnWidth(column));
    reg.closeKey();
}

void TfrmXLSSetup::setupUi()
{
    using namespace fxlssetupmsg;
    setObjectName(QStringLiteral("frmXLSSetup"));
    setWindowTitle(Caption);
    setWindowIcon(MainWindowPicture(44));
    resize(680, 680);
    auto* layout = new QVBoxLayout(this);
    tolCmd = new QToolBar(this);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto action = [this](const QString& text, const QString& hint, int picture) {
        QAction* a = tolCmd->addAction(MainWindowPicture(picture), text);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    actOk = action(Ok, OkHint, 15);
    actAdd = action(Add, AddHint, 39);
    actDelete = action(Delete, DeleteHint, 40);
    actRefresh = action(Refresh, RefreshHint, 16);
    actExit = action(Exit, ExitHint, 42);
    layout->addWidget(tolCmd);

    tabReport = new QTabBar(this);
    tabReport->setObjectName(QStringLiteral("tabReport"));
    tabReport->setExpanding(false);
    layout->addWidget(tabReport);

    auto* header = new QWidget(this);
    auto* form = new QGridLayout(header);
    cmbDataType = new TklComboBox(header);
    txtName = new TklStrEdit(header);
    txtXlsFile = new TklStrEdit(header);
    btnXLSFile = new QPushButton(QStringLiteral("..."), header);
    txtBodyTop = new TklNumEdit(header);
    txtBodyCount = new TklNumEdit(header);
    txtBodyTop->setText(QStringLiteral("1"));
    txtBodyCount->setText(QStringLiteral("1"));
    grpOutputType = new QGroupBox(OutputType, header);
    rdoOutputType = new QButtonGroup(grpOutputType);
    auto* radios = new QHBoxLayout(grpOutputType);
    for (const QString& text : { OneFile, OneSheet }) {
        auto* button = new QRadioButton(text, grpOutputType);
        rdoOutputType->addButton(button, rdoOutputType->buttons().size());
        radios->addWidget(button);
    }
    rdoOutputType->button(0)->setChecked(true);
    form->addWidget(new QLabel(DataType, header), 0, 0);
    form->addWidget(cmbDataType, 0, 1);
    form->addWidget(new QLabel(Name, header), 0, 2);
    form->addWidget(txtName, 0, 3, 1, 2);
    form->addWidget(new QLabel(XlsFile, header), 1, 0);
    form->addWidget(txtXlsFile, 1, 1, 1, 3);
    form->addWidget(btnXLSFile, 1, 4);
    form->addWidget(new QLabel(BodyTop, header), 2, 0);
    form->addWidget(txtBodyTop, 2, 1);
    form->addWidget(new QLabel(BodyCount, header), 2, 2);
    form->addWidget(txtBodyCount, 2, 3);
    form->addWidget(grpOutputType, 3, 0, 1, 5);
    layout->addWidget(header);

    auto* maps = new QSplitter(Qt::Horizontal, this);
    maps->addWidget(gridGroup(HeaderGroup, grdHeaderCol, actHeader, maps));
    auto* bodies = new QSplitter(Qt::Vertical, maps);
    bodies->setObjectName(QStringLiteral("pnlBody"));
    bodies->addWidget(gridGroup(Body1Group, grdBodyCol1, actBody1, bodies));
    bodies->addWidget(gridGroup(Body2Group, grdBodyCol2, actBody2, bodies));
    bodies->setStretchFactor(0, 1);
    bodies->setStretchFactor(1, 1);
    maps->addWidget(bodies);
    layout->addWidget(maps, 1);

    connect(actOk, &QAction::triggered, this, [this] { RunCommand([this] { actOkExecute(); }); });
    connect(actAdd, &QAction::triggered, this, [this] { RunCommand([this] { actAddExecute(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { RunCommand([this] { actDeleteExecute(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand([this] { actRefreshExecute(); }); });
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    connect(tabReport, &QTabBar::currentChanged, this, [this](int index) { tabReportChange(index); });
    connect(cmbDataType, &QComboBox::activated, this, [this] { cmbDataTypeSelect(); });
    connect(btnXLSFile, &QPushButton::clicked, this, [this] { RunCommand([this] { btnXLSFileClick(); }); });
    for (QLineEdit* edit : { static_cast<QLineEdit*>(txtName), static_cast<QLineEdit*>(txtXlsFile),
             static_cast<QLineEdit*>(txtBodyTop), static_cast<QLineEdit*>(txtBodyCount) })
        connect(edit, &QLineEdit::textChanged, this, &TfrmXLSSetup::OnChange);
    connect(rdoOutputType, &QButtonGroup::idClicked, this, &TfrmXLSSetup::OnChange);
}

QWidget* TfrmXLSSetup::gridGroup(const QString& title, TklStringGrid*& grid, TGridActions& actions, QWidget* parent)
{
    using namespace fxlssetupmsg;
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    auto* bar = new QToolBar(group);
    const auto action = [bar](const QString& text, int picture) {
        QAction* a = bar->addAction(MainWindowPicture(picture), text);
        a->setToolTip(text);
        return a;
    };
    actions.Add = action(fxlssetupmsg::GridAdd, 39);
    actions.Delete = action(fxlssetupmsg::GridDelete, 40);
    actions.Up = action(fxlssetupmsg::GridUp, 35);
    actions.Down = action(fxlssetupmsg::GridDown, 36);
    grid = new TklStringGrid(group);
    grid->setColCount(3);
    grid->setFixedCols(0);
    grid->setRowCount(2);
    grid->setHeader(GridTitles);
    grid->SetEditStyles(fxlssetupgrid::kItemCell, geDropList);
    grid->setGridMode(geAccess);
    grid->setColumnWidth(0, 50);
    grid->setColumnWidth(1, 50);
    grid->setColumnWidth(2, grid == grdHeaderCol ? 156 : 153);
    layout->addWidget(bar);
    layout->addWidget(grid, 1);

    TklStringGrid* g = grid;
    connect(actions.Add, &QAction::triggered, this, [this, g] { GridAdd(g); });
    connect(actions.Delete, &QAction::triggered, this, [this, g] { GridDelete(g); });
    connect(actions.Up, &QAction::triggered, this, [this, g] { GridMove(g, -1); });
    connect(actions.Down, &QAction::triggered, this, [this, g] { GridMove(g, 1); });
    connect(grid, &TklStringGrid::OnGetPickListitems, this, [this, g](int col, int, QStringList& items) {
        items.clear();
        if (col != fxlssetupgrid::kItemCell || cmbDataType->currentIndex() < 0)
            return;
        for (TklRepData item : AllowedRepData(ShownKind(), PartOf(g)))
            items.append(RepDataTable[item].Caption);
    });
    connect(grid, &TklStringGrid::OnSetEditText, this, [this, g](int, int row, const QString& value) {
        if (FLoading)
            return;
        if (!value.isEmpty() && row == g->RowCount() - 1)
            g->setRowCount(g->RowCount() + 1);
        FChanged = true;
        UpdateActions();
    });
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
    return group;
}

QList<TklStringGrid*> TfrmXLSSetup::Grids() const
{
    return { grdHeaderCol, grdBodyCol1, grdBodyCol2 };
}

TklRepData TfrmXLSSetup::ShownKind() const
{
    return cmbDataType->currentIndex() < 0 ? rtObject : FindRepData(cmbDataType->currentText(), 0);
}

TReportPart TfrmXLSSetup::PartOf(const TklStringGrid* grid) const
{
    return grid == grdHeaderCol ? TReportPart::Header : grid == grdBodyCol1 ? TReportPart::Body : TReportPart::Body2;
}

void TfrmXLSSetup::OnChange()
{
    if (FLoading)
        return;
    FChanged = true;
    UpdateActions();
}

void TfrmXLSSetup::UpdateActions()
{
    const bool tab = tabReport->currentIndex() >= 0;
    actOk->setEnabled(FChanged);
    actRefresh->setEnabled(FChanged);
    actAdd->setEnabled(tab && !FChanged);
    actDelete->setEnabled(tab && !FChanged);
    const std::pair<TklStringGrid*, TGridActions*> grids[]
        = { { grdHeaderCol, &actHeader }, { grdBodyCol1, &actBody1 }, { grdBodyCol2, &actBody2 } };
    for (const auto& [grid, actions] : grids) {
        const int current = grid->Row();
        const int last = grid->RowCount() - 1;
        actions->Add->setEnabled(current >= 1 && current < last);
        actions->Delete->setEnabled(current >= 1 && current < last);
        actions->Up->setEnabled(current > 1 && current < last);
        actions->Down->setEnabled(current >= 1 && current < last - 1);
    }
}

void TfrmXLSSetup::ClearGrid(TklStringGrid* grid)
{
    grid->setRowCount(1);
    grid->setRowCount(2);
}

void TfrmXLSSetup::ResetFields()
{
    txtName->clear();
    txtXlsFile->clear();
    txtBodyTop->clear();
    txtBodyCount->clear();
    rdoOutputType->button(0)->setChecked(true);
    cmbDataType->setCurrentIndex(-1);
    cmbDataTypeSelect();
    for (TklStringGrid* grid : Grids())
        ClearGrid(grid);
}

void TfrmXLSSetup::ListReportDefinitions()
{
    {
        const QSignalBlocker blocker(tabReport);
        while (tabReport->count() > 0)
            tabReport->removeTab(0);
        for (const QString& name : ReportDefinitionNames())
            tabReport->addTab(name);
        tabReport->setCurrentIndex(tabReport->count() > 0 ? 0 : -1);
    }
    FShownTab = tabReport->currentIndex();
    LoadReportDefinition();
}

void TfrmXLSSetup::LoadReportDefinition()
{
    struct TLoadEnd
    {
        TfrmXLSSetup& window;
        ~TLoadEnd()
        {
            window.FLoading = false;
            window.FChanged = false;
            window.FSavedName = window.txtName->text();
            window.grpOutputType->setEnabled(window.cmbDataType->currentIndex() > 0);
            window.UpdateActions();
        }
    } end { *this };
    FLoading = true;
    ResetFields();
    const int index = tabReport->currentIndex();
    const QString caption = index >= 0 ? tabReport->tabText(index) : QString();
    if (caption.isEmpty())
        return;
    const TReportDefinition definition = ReadReportDefinition(caption);
    txtName->setText(caption);
    txtXlsFile->setText(definition.XlsFile);
    txtBodyTop->setText(QString::number(definition.BodyTop));
    txtBodyCount->setText(QString::number(definition.BodyCount));
    if (QAbstractButton* button = rdoOutputType->button(definition.OutputType))
        button->setChecked(true);
    cmbDataType->setCurrentIndex(cmbDataType->findText(RepDataTable[definition.Type].Caption));
    cmbDataTypeSelect();
    const auto fill = [](TklStringGrid* grid, const QList<TColRec>& cells) {
        grid->setRowCount(int(cells.size()) + 2);
        for (int i = 0; i < cells.size(); ++i) {
            grid->setCells(fxlssetupgrid::kRowCell, i + 1, QString::number(cells[i].Row));
            grid->setCells(fxlssetupgrid::kColCell, i + 1, QString::number(cells[i].Col));
            grid->setCells(fxlssetupgrid::kItemCell, i + 1, RepDataTable[cells[i].Val].Caption);
        }
    };
    fill(grdHeaderCol, definition.Header);
    fill(grdBodyCol1, definition.Body);
    fill(grdBodyCol2, definition.Body2);
}

void TfrmXLSSetup::cmbDataTypeSelect()
{
    if (cmbDataType->currentText() == FSavedKind)
        return;
    FChanged = true;
    for (TklStringGrid* grid : Grids())
        ClearGrid(grid);
    FSavedKind = cmbDataType->currentText();
    if (txtName->text().isEmpty() && cmbDataType->currentIndex() >= 0) {
        QStringList taken;
        for (int i = 0; i < tabReport->count(); ++i)
            taken.append(tabReport->tabText(i));
        const auto free = [&](const QString& name) { return !taken.contains(name, Qt::CaseInsensitive); };
        QString name = FSavedKind;
        for (int n = 1; !free(name); ++n)
            name = FSavedKind + QString::number(n);
        const QSignalBlocker blocker(txtName);
        txtName->setText(name);
    }
    grpOutputType->setEnabled(cmbDataType->currentIndex() > 0);
    UpdateActions();
}

bool TfrmXLSSetup::ValidateGrid(TklStringGrid* grid)
{
    const int last = fxlssetupgrid::lastUsedRow(grid);
    for (int row = 1; row <= last; ++row) {
        if (grid->Cells(fxlssetupgrid::kItemCell, row).trimmed().isEmpty())
            continue;
        for (const int cell : { fxlssetupgrid::kRowCell, fxlssetupgrid::kColCell }) {
            if (fxlssetupgrid::positive(grid->Cells(cell, row)) > 0)
                continue;
            ShowMessageBox(
                cell == fxlssetupgrid::kRowCell ? fxlssetupmsg::BadRow : fxlssetupmsg::BadCol, MB_OK | MB_ICONWARNING);
            grid->setCurrentCell(cell, row);
            grid->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmXLSSetup::ValidateReportDefinition()
{
    const auto refuse = [](const QString& text, QWidget* control) {
        ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        control->setFocus();
        return false;
    };
    if (cmbDataType->currentIndex() < 0)
        return refuse(QString(fxlssetupmsg::Missing).replace(QLatin1String("%s"), fxlssetupmsg::DataType), cmbDataType);
    const QString name = txtName->text().trimmed();
    if (name.isEmpty())
        return refuse(QString(fxlssetupmsg::Missing).replace(QLatin1String("%s"), fxlssetupmsg::Name), txtName);
    if (!IsValidReportDefinitionName(name))
        return refuse(fxlssetupmsg::BadName, txtName);
    if (txtBodyTop->text().trimmed().toInt() <= 0)
        return refuse(fxlssetupmsg::BadRow, txtBodyTop);
    if (txtBodyCount->text().trimmed().toInt() <= 0)
        return refuse(fxlssetupmsg::BadRow, txtBodyCount);
    for (TklStringGrid* grid : Grids())
        if (!ValidateGrid(grid))
            return false;
    return true;
}

bool TfrmXLSSetup::SaveReportDefinition()
{
    CommitActiveControlEdit();
    if (!ValidateReportDefinition())
        return false;
    const QString name = txtName->text().trimmed();
    const QString oldName = FSavedName.trimmed();
    const QString fileName = name + QStringLiteral(".def");
    const QString oldFile = oldName + QStringLiteral(".def");
    const QStringList files = fxlssetupgrid::definitionFiles();
    const bool replacesOther = name != oldName && std::any_of(files.begin(), files.end(), [&](const QString& file) {
        return file.compare(fileName, Qt::CaseInsensitive) == 0 && (oldName.isEmpty() || file != oldFile);
    });
    if (replacesOther && ShowMessageBox(fxlssetupmsg::Replace, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;

    TReportDefinition definition;
    definition.XlsFile = txtXlsFile->text();
    definition.BodyTop = txtBodyTop->text().trimmed().toInt();
    definition.BodyCount = txtBodyCount->text().trimmed().toInt();
    definition.OutputType = std::max(0, rdoOutputType->checkedId());
    definition.Type = FindRepData(cmbDataType->currentText(), 0);
    definition.Header = fxlssetupgrid::cellsOf(grdHeaderCol);
    definition.Body = fxlssetupgrid::cellsOf(grdBodyCol1);
    definition.Body2 = fxlssetupgrid::cellsOf(grdBodyCol2);
    WriteReportDefinition(name, definition);

    // The old name's file goes once the new one is written, unless both names are the one file (a rename
    // in letter case only, on a file system that ignores case).
    if (!oldName.isEmpty() && name != oldName) {
        const QStringList now = fxlssetupgrid::definitionFiles();
        if (now.contains(oldFile) && now.contains(fileName))
            QFile::remove(ReportDefinitionFile(oldName));
    }
    FSavedName = name;
    FChanged = false;
    UpdateActions();
    return true;
}

void TfrmXLSSetup::actOkExecute()
{
    if (SaveReportDefinition())
        ListReportDefinitions();
}

void TfrmXLSSetup::actAddExecute()
{
    {
        const QSignalBlocker blocker(tabReport);
        tabReport->setCurrentIndex(tabReport->addTab(QString()));
    }
    FShownTab = tabReport->currentIndex();
    LoadReportDefinition();
    FChanged = true;
    UpdateActions();
}

void TfrmXLSSetup::actDeleteExecute()
{
    const int index = tabReport->currentIndex();
    if (index < 0 || FChanged)
        return;
    if (ShowMessageBox(QString(fxlssetupmsg::DeleteQuestion).replace(QLatin1String("%s"), fxlssetupmsg::DeleteWhat),
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDYES)
        return;
    QFile::remove(ReportDefinitionFile(tabReport->tabText(index)));
    ListReportDefinitions();
}

void TfrmXLSSetup::actRefreshExecute()
{
    if (ShowMessageBox(fxlssetupmsg::RevertQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES)
        ListReportDefinitions();
}

void TfrmXLSSetup::btnXLSFileClick()
{
    TFileDialogOptions options;
    options.title = fxlssetupmsg::FormTitle;
    options.folder = ReportDefinitionFolder();
    options.fileName = QFileInfo(txtXlsFile->text()).fileName();
    options.filter = ExcelDialogFilter();
    const TFileChoice choice = OpenFileDialog(options);
    if (choice.accepted())
        txtXlsFile->setText(choice.file());
}

void TfrmXLSSetup::tabReportChange(int index)
{
    RunCommand([this, index]() mutable {
        if (FChanged) {
            const int answer = ShowMessageBox(fxlssetupmsg::SaveQuestion, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL || (answer == IDYES && !SaveReportDefinition())) {
                const QSignalBlocker blocker(tabReport);
                tabReport->setCurrentIndex(FShownTab);
                return;
            }
            if (answer == IDYES) {
                ListReportDefinitions();
                return;
            }
            if (FShownTab >= 0 && FShownTab < tabReport->count() && tabReport->tabText(FShownTab).isEmpty()) {
                const QSignalBlocker blocker(tabReport);
                tabReport->removeTab(FShownTab);
                index = tabReport->currentIndex();
            }
        }
        FShownTab = index;
        LoadReportDefinition();
    });
}

bool TfrmXLSSetup::AskSaveChanges()
{
    CommitActiveControlEdit();
    if (!FChanged)
        return true;
    switch (ShowMessageBox(fxlssetupmsg::SaveQuestion, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return SaveReportDefinition();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void TfrmXLSSetup::reject()
{
    bool close = false;
    RunCommand([&] { close = AskSaveChanges(); });
    if (close)
        QDialog::reject();
}

void TfrmXLSSetup::GridAdd(TklStringGrid* grid)
{
    const int current = grid->Row();
    if (current < 1 || current >= grid->RowCount() - 1)
        return;
    grid->InsertRow(current);
    grid->setCurrentCell(grid->Col() < 0 ? 0 : grid->Col(), current);
    FChanged = true;
    UpdateActions();
}

void TfrmXLSSetup::GridDelete(TklStringGrid* grid)
{
    const int current = grid->Row();
    if (current < 1 || current >= grid->RowCount() - 1)
        return;
    grid->DeleteRow(current);
    FChanged = true;
    UpdateActions();
}

void TfrmXLSSetup::GridMove(TklStringGrid* grid, int step)
{
    const int current = grid->Row();
    const int last = grid->RowCount() - 1;
    const int target = current + step;
    if (current < 1 || current >= last || target < 1 || target >= last)
        return;
    grid->MoveRow(current, target);
    grid->setCurrentCell(std::max(0, grid->Col()), target);
    grid->scrollToItem(grid->item(target, 0));
    FChanged = true;
    UpdateActions();
}

void TfrmXLSSetup::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::ControlModifier
        && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        tabReport->setFocus();
        const int step = event->key() == Qt::Key_PageUp ? -1 : 1;
        const int target = tabReport->currentIndex() + step;
        if (target >= 0 && target < tabReport->count())
            tabReport->setCurrentIndex(target);
        return;
    }
    QDialog::keyPressEvent(event);
}
