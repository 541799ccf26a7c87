#include "testdata/fdatagenerate.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "controls/rdata.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klwindowbounds.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/kldict.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "sqleditor/memo/klmemo.h"
#include "testdata/datagendocument.h"
#include "testdata/datagensql.h"
#include "testdata/randomsource.h"
#include "testdata/rulemessages.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

namespace fdatagenmsg {
const QString Caption = QStringLiteral("データ生成ツール");
const QString NoCount = QStringLiteral("作成件数を入力して下さい。");
const QString NoMaster = QStringLiteral("親テーブルを指定して下さい。");
const QString NoPrimaryKey = QStringLiteral("主キーのないテーブルのUPDATEは行えません。");
const QString NoRule = QStringLiteral("いずれかの項目に設定値を指定して下さい。");
const QString ConfirmUpdate = QStringLiteral("データを更新します。よろしいですか？");
const QString ConfirmInsert = QStringLiteral("データを生成します。よろしいですか？");
const QString ConfirmTest
    = QStringLiteral("データ生成のテストを行い、生成されるデータを表示します。\r\n(実際にテーブルに"
                     "はデータは生成されません。)よろしいですか？");
const QString OpenWork = QStringLiteral("この接続には確定されていない変更があります。\r\nデータ生成のCOMMITにより、"
                                        "それらの変更も確定されます。よろしいですか？");
const QString ReadPrevious = QStringLiteral("前回の設定値を読み込みますか？");
const QString IgnoreErrors = QStringLiteral("以降のエラーを無視する");
} // namespace fdatagenmsg

constexpr int kExecPicture = 28;
constexpr int kTestPicture = 43;
constexpr int kExitPicture = 42;
constexpr int kWindowPicture = 103;
constexpr int kKeyPicture = 46;
constexpr int kHelpContext = 21200;

// The number typed into a rule edit, every digit kept; 0 when the edit holds no number.
TRuleNumber editedNumber(const TklNumEdit* edit)
{
    return TRuleNumber::Parse(edit->text()).value_or(TRuleNumber());
}
// ORA-01442: column to be modified to NOT NULL is already NOT NULL
constexpr int kAlreadyNotNull = 1442;

// Columns of the column list.
enum TColumnListColumn { clName = 0, clType, clNotNull, clSetType, clParameter };

QString settingsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\DATAGENERATE");
}

TklNumEdit* countEdit(QWidget* parent)
{
    auto* edit = new TklNumEdit(parent);
    edit->setMaxLength(9);
    return edit;
}

TklNumEdit* numberEdit(QWidget* parent)
{
    auto* edit = new TklNumEdit(parent);
    edit->setMaxLength(18);
    edit->SetAllowMinus(true);
    return edit;
}

TklComboBox* listCombo(QWidget* parent, const QStringList& items = {})
{
    auto* combo = new TklComboBox(parent);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumContentsLength(10);
    combo->addItems(items);
    return combo;
}

TklComboBox* nameCombo(QWidget* parent)
{
    auto* combo = new TklComboBox(parent);
    combo->setEditable(true);
    combo->SetCharCase(ecUpperCase);
    combo->setMinimumContentsLength(14);
    return combo;
}

QWidget* row(QWidget* parent, const QList<QWidget*>& widgets)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) {
        widget->setParent(box);
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return box;
}

QWidget* page(QStackedWidget* pages, const QString& name, const QList<QWidget*>& rows)
{
    auto* widget = new QWidget(pages);
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    for (QWidget* line : rows) {
        line->setParent(widget);
        layout->addWidget(line);
    }
    layout->addStretch(1);
    pages->addWidget(widget);
    return widget;
}

// A drop-down's items from a list, keeping the typed text.
void SetComboItemsKeepingText(QComboBox& combo, const QStringList& items)
{
    const QString text = combo.currentText();
    combo.clear();
    combo.addItems(items);
    combo.setCurrentText(text);
}

QDateTime pickerDate(const QDateEdit& picker)
{
    return QDateTime(picker.date(), QTime(0, 0));
}

} // namespace

TfrmDataGenerate::TfrmDataGenerate(TfrmObject& owner, const QString& schema, const QString& objectName, QWidget* parent)
    : QDialog(parent)
    , FOwner(owner)
    , FDictionary(owner.dbsMain)
    , FRandom(&ProgramRandom())
{
    setObjectName(QStringLiteral("frmDataGenerate"));
    setWindowTitle(fdatagenmsg::Caption);
    setWindowIcon(MainWindowPicture(kWindowPicture));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMinMaxButtonsHint);
    setProperty("helpContext", kHelpContext);
    setupUi();
    cmbSchema->setCurrentText(schema);
    txtName->setText(objectName);
    cmbMasterSchema->setCurrentText(schema);
    pagGenerate->setCurrentWidget(tabOption);
    LoadColumns();
    connectEditors();
    rdoNormalClick();
    LoadWindowSize(settingsKey(), *this);
}

TfrmDataGenerate::~TfrmDataGenerate() = default;

void TfrmDataGenerate::ShowWindow(TfrmObject& owner, const QString& schema, const QString& objectName)
{
    TfrmDataGenerate dialog(owner, schema, objectName, MainWindow() ? MainWindow()->Widget() : nullptr);
    const auto save = qScopeGuard([&dialog] { SaveWindowSize(settingsKey(), dialog); });
    ExecModal(dialog);
}

void TfrmDataGenerate::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnExec = tolCmd->addAction(MainWindowPicture(kExecPicture), QStringLiteral("実行(&E)"));
    btnExec->setObjectName(QStringLiteral("btnExec"));
    btnTest = tolCmd->addAction(MainWindowPicture(kTestPicture), QStringLiteral("テスト(&T)"));
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnExit = tolCmd->addAction(MainWindowPicture(kExitPicture), QStringLiteral("終了(&X)"));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    tolCmd->addSeparator();
    cmbSchema = new TklComboBox(this);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setEditable(true);
    txtName = new TklStrEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->SetCharCase(ecUpperCase);
    auto* pnlName
        = row(this, { new QLabel(QStringLiteral("スキーマ")), cmbSchema, new QLabel(QStringLiteral("名前")), txtName });
    pnlName->setObjectName(QStringLiteral("pnlName"));
    pnlName->setEnabled(false);
    tolCmd->addWidget(pnlName);
    layout->addWidget(tolCmd);

    pagGenerate = new QTabWidget(this);
    pagGenerate->setObjectName(QStringLiteral("pagGenerate"));
    tabOption = new QWidget(pagGenerate);
    tabOption->setObjectName(QStringLiteral("tabOption"));
    auto* optionLayout = new QVBoxLayout(tabOption);
    optionLayout->addWidget(setupOptionGroup());
    optionLayout->addWidget(setupRulePanel(), 1);
    pagGenerate->addTab(tabOption, QStringLiteral("オプション"));

    tabLog = new QWidget(pagGenerate);
    tabLog->setObjectName(QStringLiteral("tabLog"));
    auto* logLayout = new QVBoxLayout(tabLog);
    fraData = new TfraData(tabLog);
    fraData->setObjectName(QStringLiteral("fraData"));
    fraData->setConnection(&FOwner.dbsMain);
    fraData->setOwnerKind(TDataOwnerKind::Other);
    for (QAction* button :
        { fraData->btnUpdate, fraData->btnExcel, fraData->btnCopy, fraData->btnIns, fraData->btnDel })
        button->setVisible(false);
    fraData->hide();
    txtLog = new TklMemo(tabLog);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    stsDatagen = new QStatusBar(tabLog);
    stsDatagen->setObjectName(QStringLiteral("stsDatagen"));
    stsDatagen->addPermanentWidget(new QLabel(QStringLiteral("[ESC]キーを押すと処理を中断"), stsDatagen));
    logLayout->addWidget(fraData, 1);
    logLayout->addWidget(txtLog, 1);
    logLayout->addWidget(stsDatagen);
    pagGenerate->addTab(tabLog, QStringLiteral(" 結果"));
    layout->addWidget(pagGenerate, 1);
    resize(800, 700);

    // The window stays on top: its questions and messages belong to it, not to the window behind it.
    connect(btnExec, &QAction::triggered, this, [this] {
        const TMessageOwner asking(this);
        RunCommand([this] { btnExecClick(); });
    });
    connect(btnTest, &QAction::triggered, this, [this] {
        const TMessageOwner asking(this);
        RunCommand([this] { btnTestClick(); });
    });
    connect(btnExit, &QAction::triggered, this, &QDialog::reject);
}

QWidget* TfrmDataGenerate::setupOptionGroup()
{
    grpOption = new QGroupBox(QStringLiteral(" データ生成方法 "), tabOption);
    grpOption->setObjectName(QStringLiteral("grpOption"));
    auto* grid = new QGridLayout(grpOption);
    rdoNormal = new TklRadioButton(QStringLiteral("通常のデータ生成"), grpOption);
    rdoNormal->setObjectName(QStringLiteral("rdoNormal"));
    rdoNormal->setChecked(true);
    lblCount = new QLabel(QStringLiteral("作成件数"), grpOption);
    txtCount = countEdit(grpOption);
    txtCount->setObjectName(QStringLiteral("txtCount"));
    grid->addWidget(rdoNormal, 0, 0);
    grid->addWidget(row(grpOption, { lblCount, txtCount }), 0, 1);

    rdoMaster = new TklRadioButton(QStringLiteral("親テーブルのデータに従属するデータを作成"), grpOption);
    rdoMaster->setObjectName(QStringLiteral("rdoMaster"));
    lblMaster = new QLabel(QStringLiteral("親テーブル名"), grpOption);
    cmbMasterSchema = nameCombo(grpOption);
    cmbMasterSchema->setObjectName(QStringLiteral("cmbMasterSchema"));
    cmbMasterTable = nameCombo(grpOption);
    cmbMasterTable->setObjectName(QStringLiteral("cmbMasterTable"));
    lblMasterCount = new QLabel(QStringLiteral("親テーブル１件あたりの子テーブルの件数"), grpOption);
    txtCountFrom = countEdit(grpOption);
    txtCountFrom->setObjectName(QStringLiteral("txtCountFrom"));
    lblCountTo = new QLabel(QStringLiteral("～"), grpOption);
    txtCountTo = countEdit(grpOption);
    txtCountTo->setObjectName(QStringLiteral("txtCountTo"));
    grid->addWidget(rdoMaster, 1, 0);
    grid->addWidget(row(grpOption, { lblMaster, cmbMasterSchema, cmbMasterTable }), 1, 1);
    grid->addWidget(row(grpOption, { lblMasterCount, txtCountFrom, lblCountTo, txtCountTo }), 2, 1);

    rdoUpdate
        = new TklRadioButton(QStringLiteral("既存データのUPDATE(※主キーのないテーブルには行えません)"), grpOption);
    rdoUpdate->setObjectName(QStringLiteral("rdoUpdate"));
    txtWhere = new TklMemo(grpOption);
    txtWhere->setObjectName(QStringLiteral("txtWhere"));
    txtWhere->setMaximumHeight(60);
    grid->addWidget(rdoUpdate, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("条件指定(WHERE句以降を記述)"), grpOption), 4, 0);
    grid->addWidget(txtWhere, 4, 1);
    // The mask-data hint reads as one sentence: its indented second line goes below the first.
    grid->addWidget(
        new QLabel(QStringLiteral("※マスクデータを作成する場合、該当項目の設定値を「固定値」、内容を'*****'などとし、"),
            grpOption),
        5, 1);
    grid->addWidget(new QLabel(QStringLiteral("　その他の項目の設定値は「未指定」としてください。"), grpOption), 6, 1);

    for (TklRadioButton* mode : { rdoNormal, rdoMaster, rdoUpdate })
        connect(mode, &QRadioButton::clicked, this, [this] { RunCommand([this] { rdoNormalClick(); }); });
    cmbMasterSchema->OnDropDown = [this] {
        QStringList users;
        FOwner.GetUser(users, false);
        SetComboItemsKeepingText(*cmbMasterSchema, users);
    };
    cmbMasterTable->OnDropDown = [this] {
        QStringList tables;
        FOwner.GetObject(tables, cmbMasterSchema->currentText(), QStringLiteral("TABLE"));
        SetComboItemsKeepingText(*cmbMasterTable, tables);
    };
    for (TklComboBox* combo : { cmbMasterSchema, cmbMasterTable })
        connect(combo, &QComboBox::activated, this, [this] { RunCommand([this] { cmbMasterTableSelect(); }); });
    // A negative count becomes its absolute value.
    for (TklNumEdit* count : { txtCount, txtCountFrom, txtCountTo })
        connect(count, &QLineEdit::textChanged, this, [count](const QString& text) {
            if (text.startsWith(u'-')) {
                const QSignalBlocker blocker(count);
                count->setText(text.mid(1));
            }
        });
    return grpOption;
}

QWidget* TfrmDataGenerate::setupRulePanel()
{
    auto* splitter = new QSplitter(Qt::Vertical, tabOption);
    lstColumn = new TklListView(splitter);
    lstColumn->setObjectName(QStringLiteral("lstColumn"));
    lstColumn->setColumnCount(5);
    lstColumn->setHeaderLabels({ QStringLiteral("項目名"), QStringLiteral("データ型"), QStringLiteral("必須"),
        QStringLiteral("設定値"), QStringLiteral("パラメータ") });
    lstColumn->setRootIsDecorated(false);
    lstColumn->setSelectionMode(QAbstractItemView::SingleSelection);
    lstColumn->setColumnWidth(clName, 160);
    lstColumn->setColumnWidth(clType, 120);
    lstColumn->setColumnWidth(clSetType, 140);

    auto* pnlBottom = new QWidget(splitter);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QVBoxLayout(pnlBottom);
    lblSetType = new QLabel(QStringLiteral("設定値"), pnlBottom);
    cmbSetType = listCombo(pnlBottom);
    cmbSetType->setObjectName(QStringLiteral("cmbSetType"));
    lblNull = new QLabel(QStringLiteral("NULL比率(%)"), pnlBottom);
    updNull = new QSpinBox(pnlBottom);
    updNull->setObjectName(QStringLiteral("updNull"));
    updNull->setRange(0, 100);
    bottom->addWidget(row(pnlBottom, { lblSetType, cmbSetType, lblNull, updNull }));
    lblSetType->setEnabled(false);
    cmbSetType->setEnabled(false);

    pagSetType = new QStackedWidget(pnlBottom);
    pagSetType->setObjectName(QStringLiteral("pagSetType"));
    tabNone = page(pagSetType, QStringLiteral("tabNone"), {});

    txtNumFrom = numberEdit(pagSetType);
    txtNumTo = numberEdit(pagSetType);
    lblMarume = new QLabel(QStringLiteral("丸め単位"), pagSetType);
    txtMarume = numberEdit(pagSetType);
    chkZeros = new TklCheckBox(QStringLiteral("全桁埋める ( 前ゼロを追加 )"), pagSetType);
    chkPrefix = new TklCheckBox(QStringLiteral("接頭句をつける"), pagSetType);
    txtPrefix = new TklStrEdit(pagSetType);
    tabNumber = page(pagSetType, QStringLiteral("tabNumber"),
        { row(pagSetType,
              { new QLabel(QStringLiteral("値範囲")), txtNumFrom, new QLabel(QStringLiteral("～")), txtNumTo }),
            row(pagSetType, { lblMarume, txtMarume }), row(pagSetType, { chkZeros }),
            row(pagSetType, { chkPrefix, txtPrefix }) });

    txtVariable = new TklMemo(pagSetType);
    txtVariable->setObjectName(QStringLiteral("txtVariable"));
    tabVariable = page(pagSetType, QStringLiteral("tabVariable"),
        { new QLabel(QStringLiteral("固定値・SELECT文・FUNCTION名を入力して下さい。")),
            new QLabel(QStringLiteral(
                "※１ 文字型の固定値を指定する場合は、値をシングルクォーテーション(')で囲む必要があります")),
            new QLabel(QStringLiteral("※２ SELECT 文を指定する場合は、文を ( ) で囲む必要があります。")),
            txtVariable });

    cmbColumn = listCombo(pagSetType);
    cmbColumn->setObjectName(QStringLiteral("cmbColumn"));
    tabMasterColumn = page(pagSetType, QStringLiteral("tabMasterColumn"),
        { row(pagSetType, { new QLabel(QStringLiteral("項目名")), cmbColumn }) });

    cmbStrType = listCombo(pagSetType, StrTypeCaptions());
    cmbStrType->setObjectName(QStringLiteral("cmbStrType"));
    chkStrFull = new TklCheckBox(QStringLiteral("全桁埋める"), pagSetType);
    lblStrDigit = new QLabel(QStringLiteral("最大桁数"), pagSetType);
    txtStrDigit = countEdit(pagSetType);
    txtStrDigit->setObjectName(QStringLiteral("txtStrDigit"));
    tabStr = page(pagSetType, QStringLiteral("tabStr"),
        { row(pagSetType, { new QLabel(QStringLiteral("設定内容")), cmbStrType }), row(pagSetType, { chkStrFull }),
            row(pagSetType, { lblStrDigit, txtStrDigit }) });

    dtpDateFrom = new QDateEdit(QDate::currentDate(), pagSetType);
    dtpDateFrom->setCalendarPopup(true);
    dtpDateFrom->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    dtpDateTo = new QDateEdit(QDate::currentDate(), pagSetType);
    dtpDateTo->setCalendarPopup(true);
    dtpDateTo->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    cmbDateType = listCombo(pagSetType, DateTypeCaptions());
    tabDate = page(pagSetType, QStringLiteral("tabDate"),
        { row(pagSetType,
              { new QLabel(QStringLiteral("値範囲")), dtpDateFrom, new QLabel(QStringLiteral("～")), dtpDateTo }),
            row(pagSetType, { new QLabel(QStringLiteral("設定内容")), cmbDateType }) });

    cmbTemplate1 = listCombo(pagSetType);
    cmbTemplate2 = listCombo(pagSetType);
    txtTemplateSep = new TklStrEdit(pagSetType);
    tabTemplate = page(pagSetType, QStringLiteral("tabTemplate"),
        { row(pagSetType, { new QLabel(QStringLiteral("テンプレート1")), cmbTemplate1 }),
            row(pagSetType, { new QLabel(QStringLiteral("テンプレート2")), cmbTemplate2 }),
            row(pagSetType, { new QLabel(QStringLiteral("区切り文字")), txtTemplateSep }) });

    grdIn = new TklStringGrid(pagSetType);
    grdIn->setObjectName(QStringLiteral("grdIn"));
    grdIn->setColCount(1);
    grdIn->setRowCount(1);
    grdIn->setFixedRows(0);
    grdIn->setFixedCols(0);
    grdIn->horizontalHeader()->hide();
    grdIn->horizontalHeader()->setStretchLastSection(true);
    tabIn = page(pagSetType, QStringLiteral("tabIn"),
        { new QLabel(QStringLiteral("項目にセットする値の一覧を作成して下さい。")), grdIn });

    cmbLinkOwner = nameCombo(pagSetType);
    cmbLinkTable = nameCombo(pagSetType);
    cmbLinkColumn = nameCombo(pagSetType);
    tabLinkColumn = page(pagSetType, QStringLiteral("tabLinkColumn"),
        { row(pagSetType, { new QLabel(QStringLiteral("リンクテーブル名")), cmbLinkOwner, cmbLinkTable }),
            row(pagSetType, { new QLabel(QStringLiteral("項目名")), cmbLinkColumn }) });
    bottom->addWidget(pagSetType, 1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    return splitter;
}

void TfrmDataGenerate::connectEditors()
{
    const auto change = [this] { RunCommand([this] { OnChange(); }); };
    for (TklNumEdit* edit : { txtNumFrom, txtNumTo, txtMarume })
        connect(edit, &QLineEdit::textEdited, this, change);
    for (TklStrEdit* edit : { txtPrefix, txtTemplateSep })
        connect(edit, &QLineEdit::textEdited, this, change);
    for (TklCheckBox* box : { chkZeros, chkPrefix, chkStrFull })
        connect(box, &QCheckBox::clicked, this, change);
    for (TklComboBox* combo : { cmbColumn, cmbStrType, cmbTemplate1, cmbTemplate2, cmbDateType })
        connect(combo, &QComboBox::activated, this, change);
    for (TklComboBox* combo : { cmbLinkOwner, cmbLinkTable, cmbLinkColumn }) {
        connect(combo, &QComboBox::activated, this, change);
        connect(combo, &QComboBox::editTextChanged, this, change);
    }
    for (QDateEdit* picker : { dtpDateFrom, dtpDateTo })
        connect(picker, &QDateEdit::dateChanged, this, change);
    connect(txtVariable, &QsciScintilla::textChanged, this, change);
    connect(txtStrDigit, &QLineEdit::textEdited, this, [this, change](const QString& text) {
        if (text == QLatin1String("0"))
            txtStrDigit->clear();
        change();
    });
    connect(updNull, &QSpinBox::valueChanged, this, [this] { RunCommand([this] { ApplyRuleEditors(); }); });
    connect(grdIn, &TklStringGrid::OnSetEditText, this, [this](int, int editedRow, const QString&) {
        if (editedRow == grdIn->RowCount() - 1)
            grdIn->setRowCount(grdIn->RowCount() + 1);
        RunCommand([this] { ApplyRuleEditors(); });
    });
    connect(
        lstColumn, &QTreeWidget::currentItemChanged, this, [this] { RunCommand([this] { lstColumnSelectItem(); }); });
    connect(cmbSetType, &QComboBox::activated, this, [this] { RunCommand([this] { cmbSetTypeSelect(); }); });
    cmbLinkOwner->OnDropDown = [this] {
        QStringList users;
        FOwner.GetUser(users, false);
        SetComboItemsKeepingText(*cmbLinkOwner, users);
    };
    cmbLinkTable->OnDropDown = [this] {
        QStringList tables;
        QStringList views;
        FOwner.GetObject(tables, cmbLinkOwner->currentText(), QStringLiteral("TABLE"));
        FOwner.GetObject(views, cmbLinkOwner->currentText(), QStringLiteral("VIEW"));
        SetComboItemsKeepingText(*cmbLinkTable, tables + views);
    };
    cmbLinkColumn->OnDropDown = [this] {
        SetComboItemsKeepingText(
            *cmbLinkColumn, FDictionary.ColumnNames(cmbLinkOwner->currentText(), cmbLinkTable->currentText()));
        ApplyRuleEditors();
    };
}

void TfrmDataGenerate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FActivated)
        return;
    FActivated = true;
    const TMessageOwner asking(this);
    RunCommand([this] {
        IsSJIS = FDictionary.IsSJIS();
        FormActivate();
    });
}

void TfrmDataGenerate::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TfrmDataGenerate::FormActivate()
{
    ReadDefinition();
    rdoNormalClick();
}

int TfrmDataGenerate::Mode() const
{
    return rdoMaster->isChecked() ? 1 : rdoUpdate->isChecked() ? 2 : 0;
}

TRuleContext TfrmDataGenerate::RuleContext() const
{
    return { FKeys.Primary, FKeys.Unique, FKeys.Foreign1, FKeys.Foreign2, FMasterColumns, rdoMaster->isChecked() };
}

void TfrmDataGenerate::LoadColumns()
{
    TSqlWaitCursor wait;
    FColumns.clear();
    FTypeTexts.clear();
    lstColumn->clear();
    for (const TColumnEntry& entry : FDictionary.Columns(cmbSchema->currentText(), txtName->text())) {
        auto* item = new QTreeWidgetItem(lstColumn);
        item->setText(clName, entry.Rule.ColumnName);
        item->setText(clType, entry.TypeText);
        item->setText(clNotNull, entry.Rule.NotNull ? QStringLiteral("Y") : QString());
        item->setTextAlignment(clNotNull, Qt::AlignCenter);
        FColumns << entry.Rule;
        FTypeTexts << entry.TypeText;
    }
    FKeys = FDictionary.Keys(cmbSchema->currentText(), txtName->text(), !rdoMaster->isChecked());
    for (int i = 0; i < FColumns.size(); ++i)
        if (FKeys.Primary.contains(FColumns[i].ColumnName))
            lstColumn->topLevelItem(i)->setIcon(clName, MainWindowPicture(kKeyPicture));
    if (!FKeys.Foreign1.isEmpty()) {
        cmbMasterSchema->setCurrentText(FKeys.MasterOwner);
        cmbMasterTable->setCurrentText(FKeys.MasterTable);
        rdoMaster->setChecked(true);
        cmbMasterTableSelect();
    }
    QStringList templates { QString() };
    for (const QFileInfo& file : QDir(DataGenFolder()).entryInfoList({ QStringLiteral("*.txt") }, QDir::Files))
        templates << file.completeBaseName();
    for (TklComboBox* combo : { cmbTemplate1, cmbTemplate2 }) {
        combo->clear();
        combo->addItems(templates);
    }
}

void TfrmDataGenerate::SetDefaultRules()
{
    const TRuleContext context = RuleContext();
    const QDateTime now = QDateTime::currentDateTime();
    for (TColParams& column : FColumns)
        SetDefaultRule(column, context, now);
}

void TfrmDataGenerate::cmbMasterTableSelect()
{
    FMasterColumns = FDictionary.ColumnNames(cmbMasterSchema->currentText(), cmbMasterTable->currentText());
    cmbColumn->clear();
    cmbColumn->addItems(FMasterColumns);
}

void TfrmDataGenerate::rdoNormalClick()
{
    const bool normal = rdoNormal->isChecked();
    const bool master = rdoMaster->isChecked();
    for (QWidget* control : QList<QWidget*> { lblCount, txtCount })
        control->setEnabled(normal);
    for (QWidget* control : QList<QWidget*> {
             lblMaster, cmbMasterSchema, cmbMasterTable, lblMasterCount, lblCountTo, txtCountFrom, txtCountTo })
        control->setEnabled(master);
    txtWhere->setEnabled(rdoUpdate->isChecked());
    if (normal) {
        for (int i = 0; i < FColumns.size(); ++i) {
            if (FColumns[i].SetType != stMaster)
                continue;
            FColumns[i].ClearRule();
            lstColumn->topLevelItem(i)->setText(clSetType, SetTypeCaption(stNone));
            lstColumn->topLevelItem(i)->setText(clParameter, QString());
        }
    }
    lstColumnSelectItem();
}

int TfrmDataGenerate::SelectedColumn() const
{
    QTreeWidgetItem* item = lstColumn->currentItem();
    return item ? lstColumn->indexOfTopLevelItem(item) : -1;
}

void TfrmDataGenerate::SelectColumn(int index)
{
    lstColumn->setCurrentItem(lstColumn->topLevelItem(index));
}

void TfrmDataGenerate::lstColumnSelectItem()
{
    const int index = SelectedColumn();
    if (index < 0)
        return;
    const TColParams& column = FColumns[index];
    lblSetType->setEnabled(true);
    cmbSetType->setEnabled(true);
    cmbSetType->clear();
    for (const TSetType type : OfferedRules(column, RuleContext()))
        cmbSetType->addItem(SetTypeCaption(type), int(type));
    const bool nullable = !column.NotNull && column.SetType != stNone && column.SetType != stVar;
    lblNull->setEnabled(nullable);
    updNull->setEnabled(nullable);
    ShowRule();
}

void TfrmDataGenerate::ShowRule()
{
    FChanging = true;
    const auto done = qScopeGuard([this] { FChanging = false; });
    for (TklNumEdit* edit : { txtNumFrom, txtNumTo, txtMarume, txtStrDigit })
        edit->clear();
    chkZeros->setChecked(false);
    chkPrefix->setChecked(false);
    txtPrefix->clear();
    txtVariable->SetText({});
    cmbColumn->setCurrentIndex(-1);
    cmbStrType->setCurrentIndex(0);
    chkStrFull->setChecked(false);
    cmbDateType->setCurrentIndex(0);
    dtpDateFrom->setDate(QDate::currentDate());
    dtpDateTo->setDate(QDate::currentDate());
    grdIn->setRowCount(1);
    grdIn->setCells(0, 0, {});
    cmbTemplate1->setCurrentIndex(-1);
    cmbTemplate2->setCurrentIndex(-1);
    txtTemplateSep->clear();
    for (TklComboBox* combo : { cmbLinkOwner, cmbLinkTable, cmbLinkColumn })
        combo->setCurrentText({});
    const int index = SelectedColumn();
    if (index < 0) {
        cmbSetType->setCurrentIndex(-1);
        updNull->setValue(0);
    } else {
        const TColParams& rule = FColumns[index];
        cmbSetType->setCurrentIndex(cmbSetType->findData(int(rule.SetType)));
        const auto showDates = [this, &rule] {
            if (rule.DateFrom.isValid())
                dtpDateFrom->setDate(rule.DateFrom.date());
            if (rule.DateTo.isValid())
                dtpDateTo->setDate(rule.DateTo.date());
        };
        switch (rule.SetType) {
        case stSeqNum:
        case stRandNum:
            txtNumFrom->SetValueText(rule.NumFrom.Text());
            txtNumTo->SetValueText(rule.NumTo.Text());
            txtMarume->SetValueText(rule.Marume.Text());
            chkPrefix->setChecked(rule.FlgPrefix);
            if (rule.FlgPrefix)
                txtPrefix->setText(rule.StrPrefix);
            chkZeros->setChecked(rule.StrFull);
            chkZeros->setEnabled(!IsNumberColumnType(rule.DataType));
            break;
        case stSeqDate:
            cmbDateType->setCurrentIndex(1);
            showDates();
            break;
        case stRandStr:
            cmbStrType->setCurrentIndex(rule.StrType);
            chkStrFull->setChecked(rule.StrFull);
            txtStrDigit->setText(rule.StrDigit);
            break;
        case stRandDate:
            cmbDateType->setCurrentIndex(rule.DateType);
            showDates();
            break;
        case stIn:
            grdIn->setRowCount(int(rule.Variable.size()) + 1);
            for (int i = 0; i < rule.Variable.size(); ++i)
                grdIn->setCells(0, i, rule.Variable[i]);
            grdIn->setCells(0, int(rule.Variable.size()), {});
            break;
        case stVar:
            txtVariable->SetLines(rule.Variable);
            break;
        case stTemplate:
            cmbTemplate1->setCurrentIndex(
                rule.TemplateName1.isEmpty() ? -1 : cmbTemplate1->findText(rule.TemplateName1));
            cmbTemplate2->setCurrentIndex(
                rule.TemplateName2.isEmpty() ? -1 : cmbTemplate2->findText(rule.TemplateName2));
            txtTemplateSep->setText(rule.TemplateSep);
            break;
        case stLink:
            cmbLinkOwner->setCurrentText(rule.LinkOwner.isEmpty() ? cmbSchema->currentText() : rule.LinkOwner);
            cmbLinkTable->setCurrentText(rule.LinkTable);
            cmbLinkColumn->setCurrentText(rule.LinkColumn);
            break;
        case stMaster:
            cmbColumn->setCurrentIndex(cmbColumn->findText(rule.LinkColumn));
            break;
        case stNone:
            break;
        }
        updNull->setValue(rule.NullPar);
    }
    cmbSetTypeSelect();
}

void TfrmDataGenerate::cmbSetTypeSelect()
{
    bool nullEnabled = true;
    const std::optional<TSetType> chosen
        = cmbSetType->currentIndex() < 0 ? std::nullopt : std::optional(TSetType(cmbSetType->currentData().toInt()));
    {
        const QSignalBlocker blocker(updNull);
        switch (chosen.value_or(stNone)) {
        case stNone:
            pagSetType->setCurrentWidget(tabNone);
            updNull->setValue(0);
            nullEnabled = false;
            break;
        case stSeqNum:
        case stRandNum:
            pagSetType->setCurrentWidget(tabNumber);
            txtNumTo->setEnabled(chosen == stRandNum);
            lblMarume->setText(chosen == stRandNum ? QStringLiteral("丸め単位") : QStringLiteral("増分値"));
            break;
        case stSeqDate:
            pagSetType->setCurrentWidget(tabDate);
            cmbDateType->setCurrentIndex(1);
            cmbDateType->setEnabled(false);
            dtpDateTo->hide();
            break;
        case stRandDate:
            pagSetType->setCurrentWidget(tabDate);
            cmbDateType->setEnabled(true);
            dtpDateTo->show();
            break;
        case stRandStr:
            pagSetType->setCurrentWidget(tabStr);
            if (cmbStrType->currentIndex() < 0)
                cmbStrType->setCurrentIndex(0);
            break;
        case stIn:
            pagSetType->setCurrentWidget(tabIn);
            break;
        case stVar:
            pagSetType->setCurrentWidget(tabVariable);
            updNull->setValue(0);
            nullEnabled = false;
            break;
        case stTemplate:
            pagSetType->setCurrentWidget(tabTemplate);
            break;
        case stLink:
            pagSetType->setCurrentWidget(tabLinkColumn);
            if (cmbLinkOwner->currentText().isEmpty())
                cmbLinkOwner->setCurrentText(cmbSchema->currentText());
            break;
        case stMaster:
            pagSetType->setCurrentWidget(tabMasterColumn);
            break;
        }
    }
    const int index = SelectedColumn();
    if (index >= 0 && FColumns[index].NotNull)
        nullEnabled = false;
    lblNull->setEnabled(nullEnabled);
    updNull->setEnabled(nullEnabled);
    const bool firstKinds = cmbStrType->currentIndex() >= 0 && cmbStrType->currentIndex() <= strWide;
    lblStrDigit->setEnabled(!chkStrFull->isChecked());
    txtStrDigit->setEnabled(!chkStrFull->isChecked());
    lblStrDigit->setVisible(firstKinds);
    txtStrDigit->setVisible(firstKinds);
    const bool prefixShown = index >= 0 && IsCharColumnType(FColumns[index].DataType);
    chkPrefix->setVisible(prefixShown);
    txtPrefix->setVisible(prefixShown);
    txtPrefix->setEnabled(chkPrefix->isChecked());
    if (!txtStrDigit->isEnabled())
        txtStrDigit->clear();
    if (!txtPrefix->isEnabled())
        txtPrefix->clear();
    ApplyRuleEditors();
}

void TfrmDataGenerate::OnChange()
{
    if (chkStrFull->isChecked())
        txtStrDigit->clear();
    lblStrDigit->setEnabled(!chkStrFull->isChecked());
    txtStrDigit->setEnabled(!chkStrFull->isChecked());
    txtPrefix->setEnabled(chkPrefix->isChecked());
    ApplyRuleEditors();
}

void TfrmDataGenerate::ApplyRuleEditors()
{
    const int index = SelectedColumn();
    if (FChanging || index < 0)
        return;
    TColParams& rule = FColumns[index];
    rule.ClearRule();
    if (cmbSetType->currentIndex() >= 0)
        rule.SetType = TSetType(cmbSetType->currentData().toInt());
    switch (rule.SetType) {
    case stSeqNum:
    case stRandNum:
        rule.NumFrom = editedNumber(txtNumFrom);
        rule.NumTo = rule.SetType == stRandNum ? editedNumber(txtNumTo) : TRuleNumber();
        rule.Marume = editedNumber(txtMarume);
        rule.StrFull = chkZeros->isChecked();
        chkZeros->setEnabled(!IsNumberColumnType(rule.DataType));
        rule.FlgPrefix = chkPrefix->isChecked() && !chkPrefix->isHidden();
        rule.StrPrefix = rule.FlgPrefix ? txtPrefix->text() : QString();
        break;
    case stRandStr:
        rule.StrType = cmbStrType->currentIndex();
        rule.StrFull = chkStrFull->isChecked();
        rule.StrDigit = txtStrDigit->text();
        break;
    case stSeqDate:
    case stRandDate:
        rule.DateType = cmbDateType->currentIndex();
        rule.DateFrom = pickerDate(*dtpDateFrom);
        rule.DateTo = pickerDate(*dtpDateTo);
        break;
    case stIn:
        for (int i = 0; i < grdIn->RowCount(); ++i)
            rule.Variable << grdIn->Cells(0, i);
        while (!rule.Variable.isEmpty() && rule.Variable.last().isEmpty())
            rule.Variable.removeLast();
        break;
    case stVar:
        rule.Variable = txtVariable->Lines();
        while (!rule.Variable.isEmpty() && rule.Variable.last().isEmpty())
            rule.Variable.removeLast();
        break;
    case stTemplate:
        rule.TemplateName1 = cmbTemplate1->currentText();
        rule.TemplateName2 = cmbTemplate2->currentText();
        rule.TemplateSep = txtTemplateSep->text();
        break;
    case stMaster:
        rule.LinkColumn = cmbColumn->currentText();
        break;
    case stLink:
        rule.LinkOwner = cmbLinkOwner->currentText();
        rule.LinkTable = cmbLinkTable->currentText();
        rule.LinkColumn = cmbLinkColumn->currentText();
        break;
    case stNone:
        break;
    }
    rule.NullPar = updNull->isEnabled() ? updNull->value() : 0;
    QTreeWidgetItem* item = lstColumn->topLevelItem(index);
    item->setText(clSetType, cmbSetType->currentIndex() >= 0 ? cmbSetType->currentText() : QString());
    item->setText(clParameter, ParameterText(rule));
}

void TfrmDataGenerate::RefreshColumns()
{
    for (int i = int(FColumns.size()) - 1; i >= 0; --i) {
        SelectColumn(i);
        ShowRule();
        ApplyRuleEditors();
    }
}

TDataGenSettings TfrmDataGenerate::Settings() const
{
    return { Mode(), txtCount->ValueInt(), cmbMasterSchema->currentText(), cmbMasterTable->currentText(),
        txtCountFrom->ValueInt(), txtCountTo->ValueInt(), txtWhere->Lines().join(QStringLiteral("\r\n")) };
}

void TfrmDataGenerate::ApplySettings(const TDataGenSettings& settings)
{
    QList<TklRadioButton*> modes { rdoNormal, rdoMaster, rdoUpdate };
    modes.at(settings.Mode)->setChecked(true);
    txtCount->SetValueInt(settings.Count);
    txtCountFrom->SetValueInt(settings.CountFrom);
    txtCountTo->SetValueInt(settings.CountTo);
    cmbMasterSchema->setCurrentText(settings.MastOwner);
    cmbMasterTable->setCurrentText(settings.MastTable);
    txtWhere->SetText(QString(settings.UpdWhere).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    cmbMasterTableSelect();
}

void TfrmDataGenerate::WriteDefinition()
{
    try {
        WriteDefinitionFile(DefinitionFileName(txtName->text()), Settings(), FColumns);
    } catch (const std::exception&) {
        // A definition that cannot be saved does not stop the run.
    }
}

void TfrmDataGenerate::ReadDefinition()
{
    const QString fileName = DefinitionFileName(txtName->text());
    if (QFile::exists(fileName) && ShowMessageBox(fdatagenmsg::ReadPrevious, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        TDataGenSettings settings = Settings();
        ReadDefinitionFile(fileName, settings, FColumns);
        ApplySettings(settings);
    } else {
        SetDefaultRules();
    }
    RefreshColumns();
}

bool TfrmDataGenerate::Refuse(const QString& message, QWidget* focus)
{
    ShowMessageBox(message, MB_OK | MB_ICONWARNING);
    pagGenerate->setCurrentWidget(tabOption);
    if (focus)
        focus->setFocus();
    return false;
}

bool TfrmDataGenerate::CheckColumns()
{
    const bool update = rdoUpdate->isChecked();
    for (int i = 0; i < FColumns.size(); ++i) {
        const TColParams& rule = FColumns[i];
        if (rule.SetType == stNone || (update && FKeys.Primary.contains(rule.ColumnName)))
            continue;
        std::optional<TRuleCheckFailure> failure = CheckRule(rule);
        if (!failure && rule.SetType == stVar && !FDictionary.FixedValueValid(FixedValueText(rule.Variable)))
            failure = TRuleCheckFailure { rulemsg::InvalidFixed, false };
        if (!failure)
            continue;
        ShowMessageBox(failure->Message, MB_OK | MB_ICONWARNING);
        if (!failure->FocusStrDigit)
            pagGenerate->setCurrentWidget(tabOption);
        lstColumn->setFocus();
        SelectColumn(i);
        if (failure->FocusStrDigit)
            txtStrDigit->setFocus();
        return false;
    }
    return true;
}

bool TfrmDataGenerate::InputCheck()
{
    if (rdoNormal->isChecked() && txtCount->ValueInt() < 1)
        return Refuse(fdatagenmsg::NoCount, txtCount);
    if (rdoMaster->isChecked()) {
        if (cmbMasterSchema->currentText().isEmpty())
            return Refuse(fdatagenmsg::NoMaster, cmbMasterSchema);
        if (cmbMasterTable->currentText().isEmpty())
            return Refuse(fdatagenmsg::NoMaster, cmbMasterTable);
        if (txtCountFrom->ValueInt() < 1)
            return Refuse(fdatagenmsg::NoCount, txtCountFrom);
        if (txtCountTo->ValueInt() < 1)
            return Refuse(fdatagenmsg::NoCount, txtCountTo);
    }
    if (rdoUpdate->isChecked() && FKeys.Primary.isEmpty())
        return Refuse(fdatagenmsg::NoPrimaryKey, nullptr);
    if (!CheckColumns())
        return false;
    const bool anyRule
        = std::any_of(FColumns.begin(), FColumns.end(), [](const TColParams& rule) { return rule.SetType != stNone; });
    if (!anyRule)
        return Refuse(fdatagenmsg::NoRule, lstColumn);
    return true;
}

TRunTarget TfrmDataGenerate::Target(const QString& statementTarget) const
{
    return { cmbSchema->currentText(), txtName->text(), statementTarget, FKeys.Primary, IsSJIS,
        FOwner.DBVer >= 100200 };
}

void TfrmDataGenerate::btnExecClick()
{
    if (!InputCheck())
        Abort();
    const QString question = rdoUpdate->isChecked() ? fdatagenmsg::ConfirmUpdate : fdatagenmsg::ConfirmInsert;
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The run commits on the connection window's session, which may hold work of its own.
    if (FOwner.dbsMain.inTransaction()
        && ShowMessageBox(fdatagenmsg::OpenWork, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    WriteDefinition();
    pagGenerate->setCurrentWidget(tabLog);
    txtLog->show();
    fraData->hide();
    RunGeneration();
}

void TfrmDataGenerate::RunGeneration()
{
    TSqlWaitCursor wait;
    txtLog->SetText({});
    FIgnoreErrors = false;
    const TLoopMessage loopMessage;
    loopMessage.Show(0, 0);
    TDataGenRun run(
        FOwner.dbsMain, *this, *FRandom, FColumns, Target(QuotedTarget(cmbSchema->currentText(), txtName->text())));
    const int commitEvery = std::max(GlobalOption.DataGenCommit, 0);
    if (rdoNormal->isChecked())
        run.RunInsert(txtCount->ValueInt(), commitEvery);
    else if (rdoMaster->isChecked())
        run.RunMasterInsert(cmbMasterSchema->currentText(), cmbMasterTable->currentText(), txtCountFrom->ValueInt(),
            txtCountTo->ValueInt(), commitEvery);
    else
        run.RunUpdate(txtWhere->Text(), commitEvery);
}

void TfrmDataGenerate::btnTestClick()
{
    if (!InputCheck())
        Abort();
    if (ShowMessageBox(fdatagenmsg::ConfirmTest, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    WriteDefinition();
    txtLog->hide();
    fraData->show();
    RunTest();
}

void TfrmDataGenerate::RunTest()
{
    TSqlWaitCursor wait;
    platform::db::Query qryTmpTblNm(&FOwner.dbsMain);
    const QString table = DoubleQuoted(TruncateNameBytes(txtName->text(), qryTmpTblNm)
        + QDateTime::currentDateTime().toString(QStringLiteral("MMddhhmmss")));
    const QString source = QuotedTarget(cmbSchema->currentText(), txtName->text());
    platform::db::Query ddl(&FOwner.dbsMain);
    ddl.setParamCreation(false);
    const auto run = [&ddl](const QString& sql) {
        ddl.setSql(sql);
        ddl.execSql();
    };
    bool created = false;
    try {
        const bool temporaryTable = FOwner.DBVer >= 80100;
        run(datagensql::CreateTestCopy(table, source, temporaryTable));
        created = true;
        // the copy refuses what the table refuses: its NOT NULL columns stay so where the copy lost them
        for (const TColParams& rule : std::as_const(FColumns)) {
            if (!rule.NotNull || rule.DataType == u"VIRTUAL")
                continue;
            try {
                run(datagensql::NotNullColumn(table, rule.ColumnName));
            } catch (const platform::db::DatabaseError& error) {
                if (error.code() != kAlreadyNotNull)
                    throw;
            }
        }
        if (!temporaryTable)
            run(datagensql::TruncateTable(table));
        TDataGenRun test(FOwner.dbsMain, *this, *FRandom, FColumns, Target(table));
        bool show = true;
        if (rdoNormal->isChecked()) {
            test.TestInsert(txtCount->ValueInt());
        } else if (rdoMaster->isChecked()) {
            const TLoopMessage loopMessage;
            loopMessage.Show(0, 0);
            show = test.TestMasterInsert(cmbMasterSchema->currentText(), cmbMasterTable->currentText(),
                txtCountFrom->ValueInt(), txtCountTo->ValueInt());
        } else {
            show = test.TestUpdate(txtWhere->Text());
        }
        if (show)
            ShowTestResult(table);
    } catch (...) {
        if (created) {
            try {
                run(datagensql::DropTable(table));
            } catch (const platform::db::DatabaseError&) {
                // The first error is the one to report.
            }
        }
        throw;
    }
    run(datagensql::DropTable(table));
    pagGenerate->setCurrentWidget(tabLog);
}

void TfrmDataGenerate::ShowTestResult(const QString& table)
{
    fraData->dataSet().close();
    fraData->setSQL(datagensql::SelectAll(table));
    fraData->Prepare();
    fraData->dataSet().setInitialFetch(TestRowLimit);
    fraData->Open();
    // The copy is dropped next: every row is read before.
    fraData->dataSet().fetchAll();
}

void TfrmDataGenerate::Log(const QString& text)
{
    txtLog->append(text + u'\n');
    txtLog->setCursorPosition(txtLog->lines() - 1, 0);
    txtLog->ensureLineVisible(txtLog->lines() - 1);
}

bool TfrmDataGenerate::AskContinue(const QString& question)
{
    if (FIgnoreErrors)
        return true;
    bool ignore = false;
    const int answer = ShowMessageDialog(
        question, MB_YESNO | MB_ICONWARNING, { TCheckBoxItem { fdatagenmsg::IgnoreErrors, &ignore } });
    FIgnoreErrors = ignore;
    return answer == IDYES;
}

void TfrmDataGenerate::ShowError(const QString& message)
{
    ShowMessageBox(message, MB_OK | MB_ICONERROR);
}

bool TfrmDataGenerate::EscapePressed()
{
    // Looked at a few times a second, not at every row: looking lets the window repaint and takes its Esc, and
    // costs more than a row.
    constexpr qint64 kLookEveryMilliseconds = 50;
    if (FEscapeLooked.isValid() && FEscapeLooked.elapsed() < kLookEveryMilliseconds)
        return false;
    FEscapeLooked.start();
    return EscapePressedFor(*this);
}
