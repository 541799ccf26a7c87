#include "connections/options/foption.h"

#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "connections/oracleclient.h"
#include "controls/klshortcutlist.h"
#include "controls/klstdctl.h"
#include "platform/win/fontnames.h"
#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/help/klhhelp.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kldatetimeformats.h"
#include "shell/settings/klregistry.h"
#include "shell/shellhooks.h"
#include "shell/widgethelpers.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

namespace foptionmsg {
const QString Caption = QStringLiteral("オプション");
const QString DataFontSize = QStringLiteral("サイズ(pt)は1以上の整数で入力して下さい。");
const QString DiagramFontSize = QStringLiteral("ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。");
const QString GridFontSize = QStringLiteral("グリッド部 サイズ(pt)は1以上の整数で入力して下さい。");
const QString DefTopRecord = QStringLiteral("件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。");
const QString SQLTop = QStringLiteral("開始行は1から65535までの整数で入力して下さい。");
const QString MatrixRow = QStringLiteral("頁行数は1から65535までの整数で入力して下さい。");
const QString MatrixCol = QStringLiteral("桁数は1から255までの整数で入力して下さい。");
const QString OutputBuf = QStringLiteral("DBMS_OUTPUT バッファは1以上の整数で入力して下さい。");
const QString FolderMissing = QStringLiteral("指定されたフォルダが見つかりません。");
const QString ClientMissing = QStringLiteral("OCI_DLLが見つかりません");
const QString SQLPlusMissing = QStringLiteral("指定したSQL*Plusが存在していません。");
const QString IdxRebuild = QStringLiteral("INDEXの断片化解消の閾値は1以上、100以下の整数を入力して下さい。");
const QString SQLBuf = QStringLiteral("SQL履歴数は1以上の整数で入力して下さい。");
const QString CrossLevel = QStringLiteral("クロスリファレンス 最大階層は1以上の整数で入力して下さい。");
const QString DataGenCommit = QStringLiteral("データ生成ツール コミット件数は1以上の整数で入力して下さい。");
const QString KAInterval = QStringLiteral("キープアライブの間隔は1以上の整数で入力して下さい。");
const QString OutputFolder = QStringLiteral("出力先を選択して下さい。");
const QString WorkFolder = QStringLiteral("作業ファイル作成先を選択して下さい。");
const QString OracleHomeFolder = QStringLiteral("ORACLE_HOME を選択して下さい。");
const QString FormFile = QStringLiteral("フォームファイルの選択");
const QString SQLPlusFile = QStringLiteral("SQL*Plusの選択");
const QString Sample = QStringLiteral("ABCxzy\nあいう亜井宇");
const QString Size = QStringLiteral("サイズ(pt)");
const QString SampleLabel = QStringLiteral("サンプル");
} // namespace foptionmsg

// The object kinds of the kind buttons, pictures 45 to 66 in order, with their hints.
const char* const kKindHints[] = { "テーブル", "インデックス", "ビュー", "JAVAソース", "JAVAクラス", "JAVAリソース",
    "プロシージャ", "ファンクション", "パッケージ", "パッケージボディ", "タイプ", "タイプボディ", "トリガー",
    "シーケンス", "クラスタ", "シノニム", "マテリアライズドビュー", "マテリアライズドビューログ",
    "リフレッシュグループ", "データベースリンク", "ライブラリ", "制約" };
constexpr int kFirstKindPicture = 45;

bool* KindField(int index)
{
    auto& o = GlobalOption;
    bool* const fields[] = { &o.ShowTable, &o.ShowIndex, &o.ShowView, &o.ShowJavaS, &o.ShowJavaC, &o.ShowJavaR,
        &o.ShowProc, &o.ShowFunc, &o.ShowPack, &o.ShowPackB, &o.ShowType, &o.ShowTypeB, &o.ShowTrigger, &o.ShowSeq,
        &o.ShowCluster, &o.ShowSynonym, &o.ShowMView, &o.ShowMViewlog, &o.ShowRefresh, &o.ShowDBLink, &o.ShowLibrary,
        &o.ShowConst };
    return fields[index];
}

// The spreadsheet column letters "A" to "IV".
QStringList ColumnLetters()
{
    QStringList letters;
    for (int i = 0; i < 256; ++i) {
        QString text;
        if (i >= 26)
            text += QChar(u'A' + i / 26 - 1);
        text += QChar(u'A' + i % 26);
        letters << text;
    }
    return letters;
}

TklNumEdit* NumberEdit(QWidget* parent, int digits)
{
    auto* edit = new TklNumEdit(parent);
    edit->setMaxLength(digits);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (digits + 2) + 12);
    return edit;
}

// A row of a label, a control and a trailing text.
QHBoxLayout* Row(QWidget* parent, const QString& label, QWidget* control, const QString& after = {})
{
    auto* row = new QHBoxLayout;
    if (!label.isEmpty())
        row->addWidget(new QLabel(label, parent));
    row->addWidget(control);
    if (!after.isEmpty())
        row->addWidget(new QLabel(after, parent));
    row->addStretch();
    return row;
}

// An empty edit is 0, as is a text that is no number.
int NumberOf(const TklNumEdit* edit)
{
    return edit->text().trimmed().isEmpty() ? 0 : edit->ValueInt();
}

// A folder text as it is stored: with a trailing separator; an empty text stands for the option's default folder.
QString StoredFolder(const QString& text, const QString& defaultFolder)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return defaultFolder;
    return trimmed.endsWith(u'/') ? trimmed : trimmed + u'/';
}

} // namespace

TfrmOption::TfrmOption(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(foptionmsg::Caption);
    setupUi();
    BindControls();
    FillControls();
}

void TfrmOption::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    pagOption = new QTabWidget(this);
    pagOption->setObjectName(QStringLiteral("pagOption"));
    pagOption->addTab(setupObjectListPage(), QStringLiteral("オブジェクトリスト"));
    pagOption->addTab(setupDefinePage(), QStringLiteral("定義情報"));
    pagOption->addTab(setupSQLPage(), QStringLiteral("SQL実行"));
    pagOption->addTab(setupDataPage(), QStringLiteral("データ"));
    pagOption->addTab(setupKeyPage(), QStringLiteral("キー操作"));
    pagOption->addTab(setupOutputPage(), QStringLiteral("外部出力"));
    pagOption->addTab(setupDetailPage(), QStringLiteral("詳細設定"));
    pagOption->addTab(setupDetail2Page(), QStringLiteral("詳細設定2"));
    layout->addWidget(pagOption);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("ヘルプ"), QDialogButtonBox::HelpRole);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpContext(HelpContextOf(this)); });
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOption::btnOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Ctrl+PageUp and Ctrl+PageDown switch the pages
    for (const auto& [key, step] : { std::pair { Qt::Key_PageUp, -1 }, std::pair { Qt::Key_PageDown, 1 } }) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        connect(action, &QAction::triggered, this, [this, step = step] {
            const int count = pagOption->count();
            pagOption->setCurrentIndex((pagOption->currentIndex() + step + count) % count);
        });
        addAction(action);
    }
    resize(720, 640);
}

QWidget* TfrmOption::setupObjectListPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    rdoSort = AddRadioGroup(page, layout, QStringLiteral("ツリー順序"),
        { QStringLiteral("ユーザー → オブジェクトタイプ 順"), QStringLiteral("オブジェクトタイプ → ユーザー 順") },
        Qt::Vertical);
    auto* kinds = new QGroupBox(QStringLiteral("表示するオブジェクトタイプ"), page);
    auto* kindLayout = new QGridLayout(kinds);
    for (int i = 0; i < int(std::size(kKindHints)); ++i) {
        auto* button = new QToolButton(kinds);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setIcon(MainWindowPicture(kFirstKindPicture + i));
        button->setToolTip(QString::fromUtf8(kKindHints[i]));
        button->setObjectName(QStringLiteral("btnKind%1").arg(kFirstKindPicture + i));
        kindLayout->addWidget(button, i / 11, i % 11);
        btnKinds << button;
    }
    layout->addWidget(kinds);
    const auto check = [&](const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), page);
        layout->addWidget(box);
        return box;
    };
    chkUserFirst = check("接続ユーザーを一番最初に表示する");
    chkData = check("オブジェクト固有の詳細情報を表示する");
    chkProgress = check("一覧表示中の途中経過を表示する");
    chkRowSelect = check("オブジェクト選択時、行全体を反転する");
    chkDelErr = check("オブジェクト一括削除時のエラーを無視する");
    chkFind = check("絞り込み検索機能を表示する");
    chkFindAuto = check("総称検索を行う ( LIKE '%検索値%' )");
    chkFindAuto->setContentsMargins(20, 0, 0, 0);
    chkShowFragment = check("断片化の割合を初期表示 (インデックス一覧)");
    layout->addStretch();
    connect(chkFind, &QCheckBox::toggled, this, &TfrmOption::UpdateEnabledStates);
    return page;
}

QWidget* TfrmOption::setupDefinePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("各種オブジェクト定義画面の、共通設定を入力します。"), page));
    cmbOpenMode = new QComboBox(page);
    cmbOpenMode->addItems({ QStringLiteral("定義情報"), QStringLiteral("ソース情報"), QStringLiteral("データ") });
    layout->addLayout(Row(page, QStringLiteral("初期表示タブ"), cmbOpenMode));
    const auto check = [&](const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), page);
        layout->addWidget(box);
        return box;
    };
    chkShowDDL = check("定義変更時に実行される DDL 文を表示する");
    chkCloseDDL = check("定義変更時にエラーが発生しなかった場合、自動で DDL 実行画面を閉じる");
    chkBackupData = check("テーブル再作成時に、データ退避テーブルを作成する");
    chkPurgeTable = check("テーブル再作成時の DROP TABLE 文に PURGE オプションを付加する");
    chkDefaultAutoQuote = check("省略時値に文字列を指定した際、シングルクォーテーョンを自動付加する(TABLE)");
    chkShowStorageSource = check("SQL文に領域情報を含める");
    chkShowColumnSource = check("SQL文に項目名を含める(VIEW)");
    const auto sourceGroup = [&](const char* caption, QCheckBox*& main, QGroupBox*& group, QCheckBox*& dialog,
                                 QCheckBox*& renum, QCheckBox*& head, TklStrEdit*& folder) {
        main = check(caption);
        group = new QGroupBox(page);
        auto* groupLayout = new QVBoxLayout(group);
        auto* checks = new QHBoxLayout;
        dialog = new QCheckBox(QStringLiteral("ダイアログ表示"), group);
        renum = new QCheckBox(QStringLiteral("自動採番"), group);
        head = new QCheckBox(QStringLiteral("修正履歴"), group);
        for (QCheckBox* box : { dialog, renum, head })
            checks->addWidget(box);
        checks->addStretch();
        groupLayout->addLayout(checks);
        folder = FolderEdit(group, foptionmsg::OutputFolder);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("出力先"), group));
        row->addWidget(folder);
        row->addWidget(PickerOf(folder));
        groupLayout->addLayout(row);
        layout->addWidget(group);
        connect(main, &QCheckBox::toggled, this, &TfrmOption::UpdateEnabledStates);
    };
    sourceGroup("変更前のソースを保存する", chkBeforeSource, grpBeforeSource, chkBeforeSourceDialog,
        chkBeforeSourceRenum, chkBeforeSourceHead, txtBeforeSource);
    sourceGroup("変更後のソースを保存する", chkAfterSource, grpAfterSource, chkAfterSourceDialog, chkAfterSourceRenum,
        chkAfterSourceHead, txtAfterSource);
    layout->addStretch();
    return page;
}

QWidget* TfrmOption::FontGroup(QWidget* parent, QListWidget*& list, TklNumEdit*& size, QLabel*& sample)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    list = new QListWidget(box);
    list->addItems(QFontDatabase::families());
    list->setMinimumHeight(90);
    layout->addWidget(list, 2);
    auto* right = new QVBoxLayout;
    size = NumberEdit(box, 3);
    right->addLayout(Row(box, foptionmsg::Size, size));
    right->addWidget(new QLabel(foptionmsg::SampleLabel, box));
    sample = new QLabel(foptionmsg::Sample, box);
    sample->setFrameShape(QFrame::StyledPanel);
    sample->setMinimumSize(180, 60);
    sample->setTextInteractionFlags(Qt::NoTextInteraction);
    right->addWidget(sample);
    right->addStretch();
    layout->addLayout(right, 3);
    QLabel* shown = sample;
    TklNumEdit* sizeEdit = size;
    connect(list, &QListWidget::currentTextChanged, shown, [shown](const QString& family) {
        QFont font = shown->font();
        font.setFamily(family);
        shown->setFont(font);
    });
    // leaving the size edit: empty gives back the sample's size, else the sample takes the number (10 for no
    // number)
    connect(size, &QLineEdit::editingFinished, shown, [shown, sizeEdit] {
        QFont font = shown->font();
        if (sizeEdit->text().trimmed().isEmpty()) {
            sizeEdit->setText(QString::number(font.pointSize()));
            return;
        }
        bool number = false;
        const int points = sizeEdit->text().trimmed().toInt(&number);
        font.setPointSize(number && points > 0 ? points : 10);
        shown->setFont(font);
    });
    return box;
}

QWidget* TfrmOption::setupSQLPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* sqlGroup = new QGroupBox(QStringLiteral("SQL実行"), page);
    auto* sqlLayout = new QVBoxLayout(sqlGroup);
    txtSQLBuf = NumberEdit(sqlGroup, 3);
    sqlLayout->addLayout(Row(sqlGroup, QStringLiteral("SQL履歴数"), txtSQLBuf));
    chkUsePartial = new QCheckBox(QStringLiteral("文字選択された範囲のSQLのみを実行する"), sqlGroup);
    sqlLayout->addWidget(chkUsePartial);
    auto* plusGroup = new QGroupBox(QStringLiteral("SQL*Plusコマンド"), sqlGroup);
    auto* plusLayout = new QVBoxLayout(plusGroup);
    txtSQLPlusOP = new QPlainTextEdit(plusGroup);
    txtSQLPlusOP->setObjectName(QStringLiteral("txtSQLPlusOP"));
    txtSQLPlusOP->setLineWrapMode(QPlainTextEdit::NoWrap);
    plusLayout->addWidget(txtSQLPlusOP);
    sqlLayout->addWidget(plusGroup, 1);
    layout->addWidget(sqlGroup, 1);
    grpSqlBuilder = new QGroupBox(QStringLiteral("SQLビルダ"), page);
    auto* builderLayout = new QVBoxLayout(grpSqlBuilder);
    builderLayout->addWidget(new QLabel(QStringLiteral(" ダイアグラム部 "), grpSqlBuilder));
    builderLayout->addWidget(FontGroup(grpSqlBuilder, lstDiagramFont, txtDiagramFontSize, txtDiagramSample));
    builderLayout->addWidget(new QLabel(QStringLiteral(" グリッド部 "), grpSqlBuilder));
    builderLayout->addWidget(FontGroup(grpSqlBuilder, lstGridFont, txtGridFontSize, txtGridSample));
    layout->addWidget(grpSqlBuilder);
    return page;
}

QWidget* TfrmOption::setupDataPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* fontBox = new QGroupBox(QStringLiteral(" 結果表示 "), page);
    auto* fontLayout = new QVBoxLayout(fontBox);
    fontLayout->addWidget(FontGroup(fontBox, lstDataFont, txtDataFontSize, txtDataSample));
    layout->addWidget(fontBox);
    rdoDataShowMode = AddRadioGroup(page, layout, QStringLiteral("横方向出力時の表示方法"),
        { QStringLiteral("標準"), QStringLiteral("左寄せ"), QStringLiteral("右寄せ") });
    txtDataColWidthV = NumberEdit(page, 3);
    txtDataColWidthH = NumberEdit(page, 3);
    layout->addLayout(Row(page, QStringLiteral("縦方向出力時の最大列幅(字数)"), txtDataColWidthV));
    layout->addLayout(Row(page, QStringLiteral("横方向出力時の列幅(字数)"), txtDataColWidthH));
    chkDraw100ColOver = new QCheckBox(QStringLiteral("100列以上表示する際に列幅調整を行う"), page);
    layout->addWidget(chkDraw100ColOver);
    auto* whereBox = new QGroupBox(QStringLiteral(" テーブル・ビュー・マテリアライズドビューデータ表示 "), page);
    auto* whereLayout = new QVBoxLayout(whereBox);
    chkShowWhereGrid = new QCheckBox(QStringLiteral("抽出条件・ソート順設定画面を予め開いておく"), whereBox);
    chkWhereAutoQuote = new QCheckBox(
        QStringLiteral("抽出条件に文字列を指定した際、シングルクォーテーションを自動付加する"), whereBox);
    whereLayout->addWidget(chkShowWhereGrid);
    whereLayout->addWidget(chkWhereAutoQuote);
    layout->addWidget(whereBox);
    chkUpdateToCommit = new QCheckBox(QStringLiteral("データ編集時に自動的に COMMIT する"), page);
    chkUpdateMode = new QCheckBox(QStringLiteral("初期状態をデータ編集可能にする"), page);
    chkShowNull = new QCheckBox(QStringLiteral("NULL値を表示する"), page);
    chkAddStripe = new QCheckBox(QStringLiteral("グリッドを一行ごとに色分けする"), page);
    for (QCheckBox* box : { chkUpdateToCommit, chkUpdateMode, chkShowNull, chkAddStripe })
        layout->addWidget(box);
    auto* dateBox = new QGroupBox(QStringLiteral("日付型の表示書式"), page);
    auto* dateLayout = new QFormLayout(dateBox);
    cmbDateFormat = new QComboBox(dateBox);
    cmbDateFormat->setEditable(true);
    cmbDateFormat->addItems({ QStringLiteral("yy/MM/dd"), QStringLiteral("yyyy/MM/dd"), QStringLiteral("MM/dd/yy"),
        QStringLiteral("MM/dd/yyyy"), QStringLiteral("dd/MM/yy"), QStringLiteral("dd/MM/yyyy") });
    cmbTimeFormat = new QComboBox(dateBox);
    cmbTimeFormat->setEditable(true);
    cmbTimeFormat->addItem(QStringLiteral("HH:mm:ss"));
    cmbNLSDateFormat = new QComboBox(dateBox);
    cmbNLSDateFormat->addItems(
        { QStringLiteral("設定しない"), QStringLiteral("前項で指定した日付と時刻両方の書式をセット"),
            QStringLiteral("前項で指定した日付書式のみをセット") });
    dateLayout->addRow(QStringLiteral("日付"), cmbDateFormat);
    dateLayout->addRow(QStringLiteral("時刻"), cmbTimeFormat);
    dateLayout->addRow(QStringLiteral("NLS_DATE_FORMAT 設定"), cmbNLSDateFormat);
    layout->addWidget(dateBox);
    txtDefTopRecord = NumberEdit(page, 9);
    layout->addLayout(Row(page, QStringLiteral("件数を指定して開く場合の既定レコード件数"), txtDefTopRecord));
    layout->addStretch();
    return page;
}

QWidget* TfrmOption::setupKeyPage()
{
    return TklShortcutList::NewPage(lstShortCut);
}

QWidget* TfrmOption::setupOutputPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* excel = new QGroupBox(QStringLiteral(" EXCEL出力 "), page);
    auto* excelLayout = new QVBoxLayout(excel);
    txtExcelDir = FolderEdit(excel, foptionmsg::OutputFolder);
    auto* dirRow = Row(excel, QStringLiteral("デフォルトの出力先"), txtExcelDir);
    dirRow->insertWidget(2, PickerOf(txtExcelDir));
    excelLayout->addLayout(dirRow);
    auto* modes = new QHBoxLayout;
    rdoExcel = AddRadioGroup(
        excel, modes, QStringLiteral(" 出力方向 "), { QStringLiteral("縦方向"), QStringLiteral("横方向") });
    rdoExcelTitle = AddRadioGroup(excel, modes, QStringLiteral(" 列タイトル出力 "),
        { QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない") });
    excelLayout->addLayout(modes);
    chkExcelDialog = new QCheckBox(QStringLiteral("標準ダイアログを使用する"), excel);
    chkExcelRefresh = new QCheckBox(QStringLiteral("最新のデータを読み直してから出力する"), excel);
    excelLayout->addWidget(chkExcelDialog);
    excelLayout->addWidget(chkExcelRefresh);
    auto* forms = new QGroupBox(QStringLiteral(" フォームファイル名 "), excel);
    auto* formLayout = new QFormLayout(forms);
    const auto formRow = [&](const QString& label, TklStrEdit*& edit) {
        edit = FileEdit(forms, [this](TklStrEdit* e) { PickFormFile(e); });
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(PickerOf(edit));
        formLayout->addRow(label, row);
    };
    formRow(QStringLiteral("マトリックス表"), txtFormMatrix);
    formRow(QStringLiteral("ＳＱＬ結果"), txtFormSQL);
    txtSQLTop = NumberEdit(forms, 5);
    cmbSQLLeft = new QComboBox(forms);
    cmbSQLLeft->addItems(ColumnLetters());
    auto* start = new QHBoxLayout;
    start->addWidget(txtSQLTop);
    start->addWidget(new QLabel(QStringLiteral("桁"), forms));
    start->addWidget(cmbSQLLeft);
    start->addStretch();
    formLayout->addRow(QStringLiteral("開始行"), start);
    txtMatrixRow = NumberEdit(forms, 5);
    txtMatrixCol = NumberEdit(forms, 3);
    auto* matrix = new QHBoxLayout;
    matrix->addWidget(txtMatrixRow);
    matrix->addWidget(new QLabel(QStringLiteral("桁数"), forms));
    matrix->addWidget(txtMatrixCol);
    matrix->addStretch();
    formLayout->addRow(QStringLiteral("頁行数"), matrix);
    excelLayout->addWidget(forms);
    layout->addWidget(excel);
    auto* clip = new QGroupBox(QStringLiteral(" クリップボード出力 "), page);
    auto* clipLayout = new QHBoxLayout(clip);
    rdoPasteColumn = AddRadioGroup(
        clip, clipLayout, QStringLiteral("項目区切り文字"), { QStringLiteral("タブ"), QStringLiteral("カンマ") });
    rdoPasteTitle = AddRadioGroup(clip, clipLayout, QStringLiteral(" 列タイトル出力 "),
        { QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない") });
    chkPasteDialog = new QCheckBox(QStringLiteral("出力時に確認ダイアログを表示する"), clip);
    clipLayout->addWidget(chkPasteDialog);
    layout->addWidget(clip);
    auto* files = new QGroupBox(QStringLiteral(" ファイル入出力 "), page);
    auto* fileLayout = new QVBoxLayout(files);
    txtFileDir = FolderEdit(files, foptionmsg::OutputFolder);
    auto* fileRow = Row(files, QStringLiteral("デフォルトの出力先"), txtFileDir);
    fileRow->insertWidget(2, PickerOf(txtFileDir));
    fileLayout->addLayout(fileRow);
    cmbEncoding = new QComboBox(files);
    cmbEncoding->addItems({ QStringLiteral("SHIFT-JIS"), QStringLiteral("UTF-7"), QStringLiteral("UTF-8"),
        QStringLiteral("UTF-16 (LE)"), QStringLiteral("UTF-16 (BE)") });
    fileLayout->addLayout(Row(files, QStringLiteral("テキストファイルの形式"), cmbEncoding));
    layout->addWidget(files);
    layout->addStretch();
    return page;
}

QWidget* TfrmOption::setupDetailPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* other = new QGroupBox(QStringLiteral(" その他設定 "), page);
    auto* form = new QFormLayout(other);
    txtOutputBuf = NumberEdit(other, 7);
    form->addRow(QStringLiteral("DBMS_OUTPUT バッファ"), Row(other, {}, txtOutputBuf, QStringLiteral("バイト")));
    txtPlanTable = new TklStrEdit(other);
    txtPlanTableID = new TklStrEdit(other);
    form->addRow(QStringLiteral("実行計画用テーブル名"), txtPlanTable);
    form->addRow(QStringLiteral("実行計画用ステートメントID"), txtPlanTableID);
    txtCrossLevel = NumberEdit(other, 3);
    form->addRow(QStringLiteral("クロスリファレンス 最大階層"), Row(other, {}, txtCrossLevel));
    const auto pickedRow = [&](const QString& label, TklStrEdit* edit) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(PickerOf(edit));
        form->addRow(label, row);
    };
    txtTempDir = FolderEdit(other, foptionmsg::WorkFolder);
    pickedRow(QStringLiteral("作業ファイル作成先"), txtTempDir);
    txtOracleHome = FolderEdit(other, foptionmsg::OracleHomeFolder);
    pickedRow(QStringLiteral("ORACLE_HOME"), txtOracleHome);
    form->addRow(QString(),
        new QLabel(
            QStringLiteral("※次回起動時から有効になります。空白の場合、ORACLE_HOMEは自動検出されます。"), other));
    txtDataGenCommit = NumberEdit(other, 7);
    form->addRow(
        QStringLiteral("データ生成ツール コミット件数"), Row(other, {}, txtDataGenCommit, QStringLiteral("件ごと")));
    txtSQLPlus = FileEdit(other, [this](TklStrEdit* e) { PickSQLPlus(e); });
    pickedRow(QStringLiteral("SQL*Plus"), txtSQLPlus);
    txtIdxReBuild = NumberEdit(other, 3);
    form->addRow(QStringLiteral("INDEXの断片化解消閾値設定"), Row(other, {}, txtIdxReBuild, QStringLiteral("％")));
    chkUseLowerName = new QCheckBox(QStringLiteral("英小文字のオブジェクト名を使用可能にする"), other);
    chkDebugDialog = new QCheckBox(QStringLiteral("デバッグ実行時に再コンパイルの確認ダイアログを表示する"), other);
    chkDebugCompile = new QCheckBox(QStringLiteral("デバッグ実行時に再コンパイルを行いデバッグ情報を生成する"), other);
    for (QCheckBox* box : { chkUseLowerName, chkDebugDialog, chkDebugCompile })
        form->addRow(box);
    layout->addWidget(other);
    auto* perform = new QGroupBox(QStringLiteral("パフォーマンス情報の自動保存設定"), page);
    auto* performLayout = new QVBoxLayout(perform);
    rdoPerformMode = AddRadioGroup(perform, performLayout, QStringLiteral("自動保存"),
        { QStringLiteral("DB接続終了時に自動保存を行う"), QStringLiteral("自動保存を行わない") });
    spnPerformDay = new QSpinBox(perform);
    spnPerformDay->setRange(0, 999);
    performLayout->addLayout(Row(perform, QStringLiteral("自動保存間隔"), spnPerformDay, QStringLiteral("日以上経過")));
    chkPerformDialog = new QCheckBox(QStringLiteral("保存時に確認ダイアログを表示する"), perform);
    performLayout->addWidget(chkPerformDialog);
    layout->addWidget(perform);
    layout->addStretch();
    connect(rdoPerformMode, &QButtonGroup::idToggled, this, &TfrmOption::UpdateEnabledStates);
    return page;
}

QWidget* TfrmOption::setupDetail2Page()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    chkKAEnabled = new QCheckBox(QStringLiteral("キープアライブ"), page);
    layout->addWidget(chkKAEnabled);
    txtKAInterval = NumberEdit(page, 3);
    layout->addLayout(Row(page, {}, txtKAInterval,
        QStringLiteral("秒に1回キープアライブを実行してセッションが切断されないようにする。")));
    chkKAStandby = new QCheckBox(QStringLiteral("スタンバイモードを無効にする"), page);
    layout->addWidget(chkKAStandby);
    layout->addWidget(new QLabel(QStringLiteral("※スタンバイ中はキープアライブが実行できません。\n"
                                                "　スタンバイによる接続切断を防止する場合はONにしてください。"),
        page));
    chkNotCheckInternet
        = new QCheckBox(QStringLiteral("Kelvara起動時にインターネットが利用可能かをチェックしない"), page);
    layout->addWidget(chkNotCheckInternet);
    auto* news = new QFormLayout;
    txtKlInfoFileUrl = new TklStrEdit(page);
    txtKlInfoPageUrl = new TklStrEdit(page);
    news->addRow(QStringLiteral("お知らせファイルのアドレス (https)"), txtKlInfoFileUrl);
    news->addRow(QStringLiteral("お知らせページのアドレス"), txtKlInfoPageUrl);
    layout->addLayout(news);
    layout->addStretch();
    connect(chkKAEnabled, &QCheckBox::toggled, this, &TfrmOption::UpdateEnabledStates);
    return page;
}

TklStrEdit* TfrmOption::FolderEdit(QWidget* parent, const QString& prompt)
{
    auto* edit = new TklStrEdit(parent);
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    connect(button, &QToolButton::clicked, edit, [edit, prompt] {
        const QString folder = FolderDialog(prompt, edit->text());
        if (!folder.isEmpty())
            edit->setText(folder);
    });
    FPickers.append({ edit, button });
    return edit;
}

TklStrEdit* TfrmOption::FileEdit(QWidget* parent, const std::function<void(TklStrEdit*)>& pick)
{
    auto* edit = new TklStrEdit(parent);
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    connect(button, &QToolButton::clicked, edit, [edit, pick] { pick(edit); });
    FPickers.append({ edit, button });
    return edit;
}

QToolButton* TfrmOption::PickerOf(const TklStrEdit* edit) const
{
    for (const auto& [owner, button] : FPickers) {
        if (owner == edit)
            return button;
    }
    return nullptr;
}

void TfrmOption::PickFormFile(TklStrEdit* edit)
{
    QString text = edit->text();
    if (text.endsWith(u'/'))
        text.chop(1);
    TFileDialogOptions options;
    options.title = foptionmsg::FormFile;
    options.fileName = text;
    options.filter = ExcelFileFilter + u'|' + filedialogtexts::AllFilesFilter;
    const TFileChoice chosen = OpenFileDialog(options);
    if (chosen.accepted())
        edit->setText(chosen.file());
}

void TfrmOption::PickSQLPlus(TklStrEdit* edit)
{
    QString text = edit->text();
    if (text.endsWith(u'/'))
        text.chop(1);
    TFileDialogOptions options;
    options.title = foptionmsg::SQLPlusFile;
    options.fileName = text;
    options.filter = filedialogtexts::ProgramFilter;
    const TFileChoice chosen = OpenFileDialog(options);
    if (chosen.accepted())
        edit->setText(chosen.file());
}

void TfrmOption::BindControls()
{
    auto& o = GlobalOption;
    const auto check = [this](QCheckBox* box, bool& field) {
        FBindings.append({ [box, &field] { box->setChecked(field); }, [box, &field] { field = box->isChecked(); } });
    };
    const auto radio = [this](QButtonGroup* group, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        FBindings.append({ [group, &field] {
                              if (QAbstractButton* button = group->button(int(field)))
                                  button->setChecked(true);
                          },
            [group, &field] { field = Field(std::max(group->checkedId(), 0)); } });
    };
    const auto list = [this](QComboBox* combo, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        FBindings.append({ [combo, &field] { combo->setCurrentIndex(int(field)); },
            [combo, &field] { field = Field(std::max(combo->currentIndex(), 0)); } });
    };
    const auto number = [this](TklNumEdit* edit, qint32& field) {
        FBindings.append(
            { [edit, &field] { edit->setText(QString::number(field)); }, [edit, &field] { field = NumberOf(edit); } });
    };
    const auto text = [this](TklStrEdit* edit, QString& field) {
        FBindings.append({ [edit, &field] { edit->setText(field); }, [edit, &field] { field = edit->text(); } });
    };
    const auto folder = [this](TklStrEdit* edit, QString& field, std::function<QString()> defaultFolder) {
        FBindings.append({ [edit, &field] { edit->setText(field); },
            [edit, &field, defaultFolder] {
                field = StoredFolder(edit->text(), defaultFolder());
                edit->setText(field);
            } });
    };
    const auto font = [this](QListWidget* fonts, TklNumEdit* size, QLabel* sample, QString& name, qint32& points) {
        FBindings.append({ [fonts, size, sample, &name, &points] {
                              const QString family = platform::win::shownFontFamily(name);
                              const QList<QListWidgetItem*> found = fonts->findItems(family, Qt::MatchExactly);
                              fonts->setCurrentItem(found.value(0));
                              QFont shown = sample->font();
                              shown.setFamily(family);
                              shown.setPointSize(std::max(points, 1));
                              sample->setFont(shown);
                              size->setText(QString::number(points));
                          },
            [fonts, size, &name, &points] {
                if (fonts->currentItem() && fonts->currentItem()->isSelected())
                    name = platform::win::chosenFontName(name, fonts->currentItem()->text());
                points = NumberOf(size);
            } });
    };

    radio(rdoSort, o.TreeSort);
    for (int i = 0; i < btnKinds.size(); ++i) {
        QToolButton* button = btnKinds[i];
        bool* field = KindField(i);
        FBindings.append(
            { [button, field] { button->setChecked(*field); }, [button, field] { *field = button->isChecked(); } });
    }
    check(chkUserFirst, o.UserFirst);
    check(chkData, o.TreeData);
    check(chkProgress, o.Progress);
    check(chkRowSelect, o.RowSelect);
    check(chkDelErr, o.DelErr);
    check(chkFind, o.Find);
    check(chkFindAuto, o.FindAuto);
    check(chkShowFragment, o.ShowFragment);

    list(cmbOpenMode, o.OpenMode);
    check(chkShowDDL, o.ShowDDL);
    check(chkCloseDDL, o.CloseDDL);
    check(chkBackupData, o.BackupData);
    check(chkPurgeTable, o.PurgeTable);
    check(chkDefaultAutoQuote, o.DefaultAutoQuote);
    check(chkShowStorageSource, o.ShowStorageSource);
    check(chkShowColumnSource, o.ShowColumnSource);
    check(chkBeforeSource, o.SaveBeforeSrc);
    check(chkBeforeSourceDialog, o.SaveBeforeSrcDialog);
    check(chkBeforeSourceRenum, o.SaveBeforeSrcRenum);
    check(chkBeforeSourceHead, o.SaveBeforeSrcHead);
    folder(txtBeforeSource, o.SaveBeforeSrcDir, [] { return DataDir(); });
    check(chkAfterSource, o.SaveAfterSrc);
    check(chkAfterSourceDialog, o.SaveAfterSrcDialog);
    check(chkAfterSourceRenum, o.SaveAfterSrcRenum);
    check(chkAfterSourceHead, o.SaveAfterSrcHead);
    folder(txtAfterSource, o.SaveAfterSrcDir, [] { return DataDir(); });

    number(txtSQLBuf, o.SQLBuf);
    check(chkUsePartial, o.UsePartial);
    FBindings.append({ [this] { txtSQLPlusOP->setPlainText(GlobalOption.SQLPlusOP); },
        [this] { GlobalOption.SQLPlusOP = txtSQLPlusOP->toPlainText(); } });
    font(lstDiagramFont, txtDiagramFontSize, txtDiagramSample, o.DiagramFontName, o.DiagramFontSize);
    font(lstGridFont, txtGridFontSize, txtGridSample, o.GridFontName, o.GridFontSize);

    font(lstDataFont, txtDataFontSize, txtDataSample, o.DataFontName, o.DataFontSize);
    radio(rdoDataShowMode, o.DataShowMode);
    number(txtDataColWidthV, o.DataColWidthV);
    number(txtDataColWidthH, o.DataColWidthH);
    check(chkDraw100ColOver, o.Draw100ColOver);
    check(chkShowWhereGrid, o.ShowWhereGrid);
    check(chkWhereAutoQuote, o.WhereAutoQuote);
    check(chkUpdateToCommit, o.UpdateToCommit);
    check(chkUpdateMode, o.UpdateMode);
    check(chkShowNull, o.ShowNull);
    check(chkAddStripe, o.AddStripe);
    FBindings.append({ [this] {
                          cmbDateFormat->setCurrentText(GlobalOption.DateFormat);
                          cmbTimeFormat->setCurrentText(GlobalOption.TimeClient);
                      },
        [this] {
            GlobalOption.DateFormat = cmbDateFormat->currentText();
            GlobalOption.TimeClient = cmbTimeFormat->currentText();
            GlobalOption.TimeOracle = OracleTimeFormat(GlobalOption.TimeClient);
        } });
    list(cmbNLSDateFormat, o.NLSDateFormat);
    number(txtDefTopRecord, o.DefTopRecord);

    folder(txtExcelDir, o.ExcelDir, [] { return DocumentDir(); });
    radio(rdoExcel, o.ExcelMode);
    check(chkExcelDialog, o.ExcelDialog);
    check(chkExcelRefresh, o.ExcelRefresh);
    radio(rdoExcelTitle, o.ExcelTitle);
    text(txtFormMatrix, o.ExcelFormMatrix);
    text(txtFormSQL, o.ExcelForm);
    FBindings.append({ [this] { txtSQLTop->setText(QString::number(GlobalOption.ExcelTop + 1)); },
        [this] { GlobalOption.ExcelTop = NumberOf(txtSQLTop) - 1; } });
    list(cmbSQLLeft, o.ExcelLeft);
    number(txtMatrixRow, o.ExcelMatrixRow);
    number(txtMatrixCol, o.ExcelMatrixCol);
    radio(rdoPasteColumn, o.PasteColumn);
    radio(rdoPasteTitle, o.PasteTitle);
    check(chkPasteDialog, o.PasteDialog);
    folder(txtFileDir, o.FileDir, [] { return DocumentDir(); });
    list(cmbEncoding, o.Encoding);

    number(txtOutputBuf, o.OutputBuf);
    text(txtPlanTable, o.PlanTable);
    text(txtPlanTableID, o.PlanTableID);
    number(txtCrossLevel, o.CrossLevel);
    folder(txtTempDir, o.TempDir, DefaultTempDir);
    text(txtOracleHome, o.OracleHome);
    number(txtDataGenCommit, o.DataGenCommit);
    text(txtSQLPlus, o.SQLPlus);
    number(txtIdxReBuild, o.IdxRebuild);
    check(chkUseLowerName, o.UseLowerName);
    check(chkDebugDialog, o.DebugDialog);
    check(chkDebugCompile, o.DebugCompile);
    radio(rdoPerformMode, o.PerformMode);
    FBindings.append({ [this] { spnPerformDay->setValue(GlobalOption.PerformDay); },
        [this] { GlobalOption.PerformDay = spnPerformDay->value(); } });
    check(chkPerformDialog, o.PerformDialog);

    check(chkKAEnabled, o.KeepAliveEnabled);
    number(txtKAInterval, o.KeepAliveInterval);
    check(chkKAStandby, o.KeepAliveInvalidStandby);
    check(chkNotCheckInternet, o.NotCheckInternet);
    text(txtKlInfoFileUrl, o.KlInfoFileUrl);
    text(txtKlInfoPageUrl, o.KlInfoPageUrl);
}

void TfrmOption::FillControls()
{
    pagOption->setCurrentIndex(pgObjectList);
    CheckSQLPlusOption();
    grpSqlBuilder->setVisible(GlobalOption.ShowSqlBuilder);
    for (const TBinding& binding : std::as_const(FBindings))
        binding.load();
    lstShortCut->Fill();
    UpdateEnabledStates();
}

void TfrmOption::UpdateEnabledStates()
{
    chkFindAuto->setEnabled(chkFind->isChecked());
    grpBeforeSource->setEnabled(chkBeforeSource->isChecked());
    grpAfterSource->setEnabled(chkAfterSource->isChecked());
    const bool save = rdoPerformMode->checkedId() == pmSave;
    spnPerformDay->setEnabled(save);
    chkPerformDialog->setEnabled(save);
    txtKAInterval->setEnabled(chkKAEnabled->isChecked());
    chkKAStandby->setEnabled(chkKAEnabled->isChecked());
}

bool TfrmOption::CheckControls()
{
    const auto refuse = [this](Page page, QWidget* field, const QString& message) {
        pagOption->setCurrentIndex(page);
        ShowMessageBox(message, MB_ICONWARNING);
        field->setFocus();
        return false;
    };
    const auto outside = [](const TklNumEdit* edit, int low, int high) {
        const int value = NumberOf(edit);
        return value < low || value > high;
    };
    constexpr int kNoLimit = std::numeric_limits<int>::max();
    const struct
    {
        Page page;
        TklNumEdit* edit;
        int low;
        int high;
        const QString& message;
        bool checked;
    } ranges[] = {
        { pgData, txtDataFontSize, 1, kNoLimit, foptionmsg::DataFontSize, true },
        { pgSQL, txtDiagramFontSize, 1, kNoLimit, foptionmsg::DiagramFontSize, GlobalOption.ShowSqlBuilder },
        { pgSQL, txtGridFontSize, 1, kNoLimit, foptionmsg::GridFontSize, GlobalOption.ShowSqlBuilder },
        { pgData, txtDefTopRecord, 1, kNoLimit, foptionmsg::DefTopRecord, true },
        { pgOutput, txtSQLTop, 1, 65535, foptionmsg::SQLTop, true },
        { pgOutput, txtMatrixRow, 1, 65535, foptionmsg::MatrixRow, true },
        { pgOutput, txtMatrixCol, 1, 255, foptionmsg::MatrixCol, true },
        { pgDetail, txtOutputBuf, 1, kNoLimit, foptionmsg::OutputBuf, true },
    };
    for (const auto& range : ranges) {
        if (range.checked && outside(range.edit, range.low, range.high))
            return refuse(range.page, range.edit, range.message);
    }
    const QString home = txtOracleHome->text().trimmed();
    if (!home.isEmpty() && !QFileInfo(home).isDir())
        return refuse(pgDetail, txtOracleHome, foptionmsg::FolderMissing);
    if (!home.isEmpty() && ClientLibraryOfHome(home).isEmpty()) {
        return refuse(pgDetail, txtOracleHome,
            foptionmsg::ClientMissing + u'\n' + QDir(home).filePath(QStringLiteral("lib/libclntsh.so")));
    }
    const QString sqlPlus = txtSQLPlus->text().trimmed();
    if (!sqlPlus.isEmpty() && !QFileInfo(sqlPlus).isFile())
        return refuse(pgDetail, txtSQLPlus, foptionmsg::SQLPlusMissing);
    if (outside(txtIdxReBuild, 1, 100))
        return refuse(pgDetail, txtIdxReBuild, foptionmsg::IdxRebuild);
    // numbers whose 0 means nothing: the history size, the cross-reference depth, the commit count and the
    // keep-alive interval
    const struct
    {
        Page page;
        TklNumEdit* edit;
        const QString& message;
        bool checked;
    } positives[] = {
        { pgSQL, txtSQLBuf, foptionmsg::SQLBuf, true },
        { pgDetail, txtCrossLevel, foptionmsg::CrossLevel, true },
        { pgDetail, txtDataGenCommit, foptionmsg::DataGenCommit, true },
        { pgDetail2, txtKAInterval, foptionmsg::KAInterval, chkKAEnabled->isChecked() },
    };
    for (const auto& positive : positives) {
        if (positive.checked && NumberOf(positive.edit) < 1)
            return refuse(positive.page, positive.edit, positive.message);
    }
    return true;
}

void TfrmOption::StoreControls()
{
    for (const TBinding& binding : std::as_const(FBindings))
        binding.store();
    lstShortCut->Store();
    SetProgramFormats(GlobalOption.DateFormat, GlobalOption.TimeClient);
}

void TfrmOption::ApplyToOpenWindows(qint32 treeSortBefore) const
{
    TMainWindowAccess* main = MainWindow();
    if (!main)
        return;
    for (QWidget* child : main->MDIChildren()) {
        auto* connection = qobject_cast<TfrmObject*>(child);
        if (!connection)
            continue;
        TObjectPane* pane = connection->ObjectPane();
        if (GlobalOption.TreeSort != treeSortBefore)
            (GlobalOption.TreeSort == 1 ? pane->btnTree2 : pane->btnTree1)->click();
        pane->pnlFind->setVisible(GlobalOption.Find);
        pane->lstObject->setSelectionBehavior(
            GlobalOption.RowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    }
    ApplyKeepAliveOption();
}

void TfrmOption::btnOkClick()
{
    if (!CheckControls())
        return;
    const qint32 treeSortBefore = GlobalOption.TreeSort;
    StoreControls();
    ApplyToOpenWindows(treeSortBefore);
    accept();
}

bool TfrmOption::ShowWindow()
{
    TfrmOption dialog(MainWindowWidget());
    return ExecModal(dialog) == QDialog::Accepted;
}

void CheckSQLPlusOption()
{
    if (!QFileInfo(GlobalOption.SQLPlus).isFile())
        GlobalOption.SQLPlus = FindSQLPlus(OracleClientHome);
}
