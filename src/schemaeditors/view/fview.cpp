#include "schemaeditors/view/fview.h"
#include "schemaeditors/view/viewdictionary.h"
#include "schemaeditors/view/viewreport.h"

#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "controls/reports/klxls.h"
#include "controls/reports/xlsreport.h"
#include "objecteditors/sourcetext.h"
#include "shell/forms/fmemo.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"
#include "shell/widgethelpers.h"
#include "sqleditor/memo/klmemo.h"
#include "tableeditors/editor/dataconditions.h"
#include "tableeditors/editor/editortexts.h"
#include "workbench/rexplan.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace fviewmsg {
const QString CommentLabel = QStringLiteral("コメント");
const QString FindHint = QStringLiteral("項目名を検索");
const QStringList ColumnHeader { QStringLiteral("項目名"), QStringLiteral("型"), QStringLiteral("長さ"),
    QStringLiteral("必須"), QStringLiteral("省略時値"), QStringLiteral("コメント") };
const QString ExplanPage = QStringLiteral("実行計画");
const QString DependentsMissing = QStringLiteral("次の依存オブジェクトのスクリプトを作成できません。\n%1\n\n"
                                                 "このまま実行すると、これらのオブジェクトは失われます。"
                                                 "処理を続行しますか？");
} // namespace fviewmsg

constexpr int kViewKind = 47;
constexpr int kFindPicture = 23;
constexpr int kColumnWidths[] = { 180, 100, 100, 60, 100 };

QStringList columnNames(const QList<TTableColumn>& columns)
{
    QStringList names;
    for (const TTableColumn& column : columns)
        names.append(column.Name);
    return names;
}

QList<TViewColumnComment> columnComments(const QList<TTableColumn>& columns)
{
    QList<TViewColumnComment> comments;
    for (const TTableColumn& column : columns)
        comments.append({ column.Name, column.Comment });
    return comments;
}

} // namespace

const TEditorKind& TfrmView::Kind()
{
    static const TEditorKind kind { QStringLiteral("VIEW"), kViewKind, QStringLiteral("VIEW"), true };
    return kind;
}

QWidget* TfrmView::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmView>(AOwner, args);
}

QStringList TfrmView::GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName,
    const QString& NewSchema, const QString& NewObjectName)
{
    TViewDictionary dictionary(AOwner, smText);
    const std::optional<QString> text = dictionary.ReadText(Schema, ObjectName);
    if (!text)
        return {};
    const bool copy = !NewSchema.isEmpty() && !NewObjectName.isEmpty();
    const QString schema = copy ? NewSchema : Schema;
    const QString name = copy ? NewObjectName : ObjectName;
    const QList<TTableColumn> columns = dictionary.ReadColumns(Schema, ObjectName);
    TViewScript view;
    view.QualifiedName = SchemaPrefix(schema, schema, smText, GlobalScriptOption.Owner, AOwner.LoginUserName())
        + QuoteIdentifier(name);
    view.Force = GlobalScriptOption.ViewForce;
    if (GlobalScriptOption.ViewCol)
        view.ColumnList = columnNames(columns);
    view.Text = *text;
    view.Comment = dictionary.ReadComment(Schema, ObjectName);
    view.ColumnComments = columnComments(columns);
    QStringList lines = ViewCreateScript(view);
    RemoveEmptyLines(lines);
    return lines;
}

TfrmView::TfrmView(QWidget* AOwner, const TOpenArgs& args)
    : TObjectEditor(AOwner, Kind(), args)
{
    setObjectName(QStringLiteral("frmView"));
    setupUi();
}

void TfrmView::setupUi()
{
    auto* layout = new QVBoxLayout(tabDefine);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(fviewmsg::CommentLabel, tabDefine));
    txtComment = new TklStrEdit(tabDefine);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    head->addWidget(txtComment, 2);
    txtFind = new TklStrEdit(tabDefine);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    head->addWidget(txtFind, 1);
    auto* findBar = new QToolBar(tabDefine);
    btnFind = findBar->addAction(MainWindowPicture(kFindPicture), QString());
    btnFind->setToolTip(fviewmsg::FindHint);
    btnFind->setStatusTip(fviewmsg::FindHint);
    head->addWidget(findBar);
    layout->addLayout(head);

    grdColumn = new TklStringGrid(tabDefine);
    grdColumn->setObjectName(QStringLiteral("grdColumn"));
    grdColumn->setColCount(ccCount);
    grdColumn->setFixedRows(1);
    grdColumn->setFixedCols(0);
    grdColumn->setRowCount(2);
    grdColumn->setHeader(fviewmsg::ColumnHeader);
    grdColumn->setGridMode(geAccess);
    for (int c = 0; c < ccComment; ++c)
        grdColumn->setColumnWidth(c, kColumnWidths[c]);
    grdColumn->horizontalHeader()->setStretchLastSection(true);
    grdColumn->SetEditStyles(ccNotNull, geViewCheckBox);
    grdColumn->SetEditStyles(ccComment, geEllipsis);
    layout->addWidget(grdColumn, 1);

    const QAbstractItemView::EditTriggers editing = grdColumn->editTriggers();
    connect(grdColumn, &QTableWidget::currentCellChanged, this, [this, editing](int, int col) {
        grdColumn->setEditTriggers(col == ccComment ? editing : QAbstractItemView::NoEditTriggers);
    });
    connect(grdColumn, &TklStringGrid::OnSetEditText, this, [this] {
        if (grdColumn->IsChanged())
            OnChange();
    });
    connect(grdColumn, &TklStringGrid::OnEditButtonClick, this, &TfrmView::grdColumnEditButtonClick);
    connect(btnFind, &QAction::triggered, this, &TfrmView::btnFindClick);
    connect(txtFind, &QLineEdit::returnPressed, this, &TfrmView::btnFindClick);
    WatchChanges({ txtComment });

    AddDataPage(TDataOwnerKind::ViewEditor);
    setupExplanPage();
    AddGrantPage(nullptr);
    AddCrossPage();
    AddDataGenerateCommand();
    AddOutputCommands(
        { editortexts::ObjectOutputHint, editortexts::ObjectSaveHint }, [this] { return FullScript(smText); });
    mnuObject->addSeparator();
    mnuObject->addActions({ actPrint, actSave });
    AddReportItems(RepDataTable[rtView].Keyword,
        [this](const QString& RepName, const QString& FileName) { WriteReportFile(RepName, FileName); });

    cmbSchema->SetAutoSave(true);
    txtName->SetAutoSave(true);
    cmbSchema->installEventFilter(this);
    txtName->installEventFilter(this);
}

void TfrmView::setupExplanPage()
{
    tabExplan = new QWidget(pagObject);
    tabExplan->setObjectName(QStringLiteral("tabExplan"));
    auto* layout = new QVBoxLayout(tabExplan);
    layout->setContentsMargins(0, 0, 0, 0);
    splExplan = new QSplitter(Qt::Vertical, tabExplan);
    splExplan->setObjectName(QStringLiteral("splExplan"));
    fraExplan = new TfraExplan(splExplan);
    // The page shows the plan only.
    fraExplan->btnStat->setChecked(false);
    fraExplan->btnStatClick();
    splExplan->setStretchFactor(1, 2);
    layout->addWidget(splExplan, 1);
    const QSignalBlocker blocker(pagObject);
    pagObject->insertTab(pagObject->indexOf(tabData) + 1, tabExplan, fviewmsg::ExplanPage);
}

void TfrmView::MoveConditionPanel(QSplitter& splitter)
{
    if (pnlWhere->parentWidget() == &splitter)
        return;
    splitter.insertWidget(0, pnlWhere);
    splitter.setStretchFactor(0, 1);
    pnlWhere->show();
    pnlWhere->btnWhereClick();
}

void TfrmView::pagObjectChange()
{
    if (ActivePage() == tabExplan && pnlWhere->grdWhere->hasFocus())
        CommitActiveControlEdit();
    TObjectEditor::pagObjectChange();
    if (ActivePage() == tabExplan && !IsNew())
        ShowExplanPage();
}

void TfrmView::ShowDataPage()
{
    MoveConditionPanel(*splWhere);
    TObjectEditor::ShowDataPage();
}

void TfrmView::ShowExplanPage()
{
    SetModified(false);
    MoveConditionPanel(*splExplan);
    fraExplan->SetSQL(pnlWhere->BuildDataSQL());
    if (!fraExplan->SQL().isEmpty())
        fraExplan->ShowData();
    pnlWhere->SelectFirstCondition();
    UpdateActions();
}

bool TfrmView::AfterRun()
{
    pnlWhere->ClearShownColumns();
    return true;
}

void TfrmView::WriteReportFile(const QString& RepName, const QString& FileName)
{
    RunViewReport(Connection(), SchemaText(), NameText(), [&](const TViewReportSource& source) {
        WriteReportWorkbook(RepName, FileName,
            [&](platform::excel::Worksheet& sheet) { WriteViewReportSheet(source, RepName, sheet); });
    });
}

QWidget* TfrmView::PageOfMode(TOpenMode mode) const
{
    return NameText().isEmpty() ? tabSource : TObjectEditor::PageOfMode(mode);
}

QList<QWidget*> TfrmView::ExistingObjectPages() const
{
    return { tabDefine, tabData, tabExplan, tabGrant, tabCross };
}

bool TfrmView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == txtName || watched == cmbSchema)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtNameExit(static_cast<QWidget*>(watched));
    }
    return TObjectEditor::eventFilter(watched, event);
}

void TfrmView::txtNameExit(QWidget* field)
{
    QStringList lines = txtSQL->Lines();
    const QString before = field == cmbSchema ? cmbSchema->SaveValue() : txtName->SaveValue();
    const QString after = field == cmbSchema ? SchemaText() : NameText();
    try {
        const QString qualified = GetSchemaPrefix(SchemaText()) + QuoteIdentifier(NameText());
        if (TrimBlanks(lines.join(u'\n')).isEmpty()) {
            lines = ViewTemplate(qualified);
        } else if (field == txtName && before.isEmpty() && after != before) {
            // the head was written before any name was typed: it names the empty name
            const QString unnamed = GetSchemaPrefix(SchemaText()) + QuoteIdentifier(QString());
            const auto head
                = std::find_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(unnamed); });
            if (head == lines.end())
                return;
            head->replace(head->indexOf(unnamed), unnamed.size(), qualified);
        } else if (before.isEmpty() || before == after) {
            return;
        } else if (field == cmbSchema) {
            if (!RenameSourceSchema(lines, before, after))
                return;
        } else if (!RenameSourceName(lines, kViewKind, before, after)) {
            return;
        }
    } catch (const std::exception&) {
        // a name that cannot stand in SQL leaves the text as the user wrote it
        return;
    }
    txtSQL->SetLines(lines);
}

void TfrmView::btnFindClick()
{
    FindNextInGrid(*txtFind, *grdColumn, ccName, grdColumn->Row());
}

void TfrmView::grdColumnEditButtonClick()
{
    const int row = grdColumn->Row();
    if (grdColumn->InplaceEditor())
        grdColumn->InplaceEditor()->InputComplite();
    QString text = grdColumn->Cells(ccComment, row);
    const QString before = text;
    if (TfrmMemo::ShowWindow(text, false) == QDialog::Accepted && text != before)
        grdColumn->setCells(ccComment, row, text);
}

void TfrmView::ShowColumns(const QList<TTableColumn>& columns)
{
    const QSignalBlocker blocker(grdColumn);
    grdColumn->Clear();
    grdColumn->setRowCount(std::max(int(columns.size()) + 1, 2));
    int row = 1;
    for (const TTableColumn& column : columns) {
        grdColumn->setCells(ccName, row, column.Name);
        grdColumn->setCells(ccType, row, column.Type);
        grdColumn->setCells(ccLength, row, column.Length);
        grdColumn->setCells(ccNotNull, row, column.NotNull ? QStringLiteral("1") : QStringLiteral(" "));
        grdColumn->setCells(ccDefault, row, column.Default);
        grdColumn->setCells(ccComment, row, column.Comment);
        ++row;
    }
}

bool TfrmView::ReadDefinition()
{
    TViewDictionary dictionary(Connection(), smShow);
    if (!dictionary.ReadText(SchemaText(), NameText()))
        return false;
    const QList<TTableColumn> columns = dictionary.ReadColumns(SchemaText(), NameText());
    ShowColumns(columns);
    QList<TDataConditionPanel::TColumn> conditionColumns;
    for (const TTableColumn& column : columns)
        conditionColumns.append({ column.Name, column.Type });
    pnlWhere->ShowColumns(SchemaText(), NameText(), conditionColumns);
    txtComment->setText(dictionary.ReadComment(SchemaText(), NameText()));
    txtComment->Save();
    grdColumn->Save();
    return true;
}

QString TfrmView::QualifiedName(TSourceMode mode) const
{
    return SchemaPrefix(SchemaText(), SchemaText(), mode, GlobalScriptOption.Owner, Connection().LoginUserName())
        + QuoteIdentifier(NameText());
}

QList<TViewColumnComment> TfrmView::ColumnComments() const
{
    QList<TViewColumnComment> comments;
    for (int row = 1; row < grdColumn->RowCount(); ++row)
        comments.append({ grdColumn->Cells(ccName, row), grdColumn->Cells(ccComment, row) });
    return comments;
}

QStringList TfrmView::FullScript(TSourceMode mode) const
{
    const std::optional<QString> text = TViewDictionary(Connection(), mode).ReadText(SchemaText(), NameText());
    if (!text) {
        if (mode == smShow)
            ShowMessageBox(editortexts::NotLoaded, MB_OK | MB_ICONERROR);
        Abort();
    }
    TViewScript view;
    view.QualifiedName = QualifiedName(mode);
    view.Force = mode == smText && GlobalScriptOption.ViewForce;
    const bool columnList = mode == smText ? GlobalScriptOption.ViewCol : GlobalOption.ShowColumnSource;
    view.ColumnComments = ColumnComments();
    if (columnList) {
        for (const TViewColumnComment& column : view.ColumnComments)
            view.ColumnList.append(column.Column);
    }
    view.Text = *text;
    view.Comment = txtComment->text();
    return ViewCreateScript(view);
}

QStringList TfrmView::BuildCreateScript() const
{
    if (IsNew())
        return txtSQL->Lines();
    return FullScript(smShow);
}

QStringList TfrmView::DefinitionScript() const
{
    const QString comment = txtComment->text();
    QList<TViewColumnComment> changed;
    for (int row = 1; row < grdColumn->RowCount(); ++row) {
        const QString column = grdColumn->Cells(ccName, row);
        if (!column.isEmpty() && grdColumn->GetIsChangedCell(ccComment, row))
            changed.append({ column, grdColumn->Cells(ccComment, row) });
    }
    return ViewCommentScript(QualifiedName(smShow), txtComment->IsChanged() ? &comment : nullptr, changed);
}

QStringList TfrmView::BuildDropScript() const
{
    return ViewDropScript(SchemaText(), NameText());
}

bool TfrmView::CompleteScript(QStringList& script)
{
    if (IsNew())
        return true;
    QStringList failures;
    const QStringList triggers = DependentScripts(
        Connection(), TViewDictionary(Connection(), smText).ReadTriggers(SchemaText(), NameText()), failures);
    if (!failures.isEmpty()
        && ShowMessageBox(
               fviewmsg::DependentsMissing.arg(failures.join(u'\n')), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            != IDYES)
        return false;
    script += triggers;
    return true;
}
