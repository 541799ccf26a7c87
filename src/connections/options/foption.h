#pragma once

#include <QDialog>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TklNumEdit;
class TklShortcutList;
class TklStrEdit;

// The options dialog "オプション": the program-wide options of GlobalOption on eight pages and the shortcut keys
// of the main window's commands. It changes the records in memory (the registry is written at the program's
// end); on OK it also gives the open connection windows the tree order, the narrowing search, the whole-row
// selection, the shortcuts and the keep-alive at once, and the program its date and time formats.
class TfrmOption : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmOption(QWidget* parent = nullptr);

    // Shows the dialog modally; true when the user confirmed with OK.
    static bool ShowWindow();

    // The page indexes, in order.
    enum Page { pgObjectList, pgDefine, pgSQL, pgData, pgKeys, pgOutput, pgDetail, pgDetail2 };

    // Runs the checks and, when they pass, stores the controls into the options and closes with OK.
    void btnOkClick();

    QTabWidget* pagOption = nullptr;
    // オブジェクトリスト
    QButtonGroup* rdoSort = nullptr;
    QList<QToolButton*> btnKinds;
    QCheckBox* chkUserFirst = nullptr;
    QCheckBox* chkData = nullptr;
    QCheckBox* chkProgress = nullptr;
    QCheckBox* chkRowSelect = nullptr;
    QCheckBox* chkDelErr = nullptr;
    QCheckBox* chkFind = nullptr;
    QCheckBox* chkFindAuto = nullptr;
    QCheckBox* chkShowFragment = nullptr;
    // 定義情報
    QComboBox* cmbOpenMode = nullptr;
    QCheckBox* chkShowDDL = nullptr;
    QCheckBox* chkCloseDDL = nullptr;
    QCheckBox* chkBackupData = nullptr;
    QCheckBox* chkPurgeTable = nullptr;
    QCheckBox* chkDefaultAutoQuote = nullptr;
    QCheckBox* chkShowStorageSource = nullptr;
    QCheckBox* chkShowColumnSource = nullptr;
    QCheckBox* chkBeforeSource = nullptr;
    QGroupBox* grpBeforeSource = nullptr;
    QCheckBox* chkBeforeSourceDialog = nullptr;
    QCheckBox* chkBeforeSourceRenum = nullptr;
    QCheckBox* chkBeforeSourceHead = nullptr;
    TklStrEdit* txtBeforeSource = nullptr;
    QCheckBox* chkAfterSource = nullptr;
    QGroupBox* grpAfterSource = nullptr;
    QCheckBox* chkAfterSourceDialog = nullptr;
    QCheckBox* chkAfterSourceRenum = nullptr;
    QCheckBox* chkAfterSourceHead = nullptr;
    TklStrEdit* txtAfterSource = nullptr;
    // SQL実行
    TklNumEdit* txtSQLBuf = nullptr;
    QCheckBox* chkUsePartial = nullptr;
    QPlainTextEdit* txtSQLPlusOP = nullptr;
    QGroupBox* grpSqlBuilder = nullptr;
    QListWidget* lstDiagramFont = nullptr;
    TklNumEdit* txtDiagramFontSize = nullptr;
    QLabel* txtDiagramSample = nullptr;
    QListWidget* lstGridFont = nullptr;
    TklNumEdit* txtGridFontSize = nullptr;
    QLabel* txtGridSample = nullptr;
    // データ
    QListWidget* lstDataFont = nullptr;
    TklNumEdit* txtDataFontSize = nullptr;
    QLabel* txtDataSample = nullptr;
    QButtonGroup* rdoDataShowMode = nullptr;
    TklNumEdit* txtDataColWidthV = nullptr;
    TklNumEdit* txtDataColWidthH = nullptr;
    QCheckBox* chkDraw100ColOver = nullptr;
    QCheckBox* chkShowWhereGrid = nullptr;
    QCheckBox* chkWhereAutoQuote = nullptr;
    QCheckBox* chkUpdateToCommit = nullptr;
    QCheckBox* chkUpdateMode = nullptr;
    QCheckBox* chkShowNull = nullptr;
    QCheckBox* chkAddStripe = nullptr;
    QComboBox* cmbDateFormat = nullptr;
    QComboBox* cmbTimeFormat = nullptr;
    QComboBox* cmbNLSDateFormat = nullptr;
    TklNumEdit* txtDefTopRecord = nullptr;
    // キー操作
    TklShortcutList* lstShortCut = nullptr;
    // 外部出力
    TklStrEdit* txtExcelDir = nullptr;
    QButtonGroup* rdoExcel = nullptr;
    QCheckBox* chkExcelDialog = nullptr;
    QCheckBox* chkExcelRefresh = nullptr;
    QButtonGroup* rdoExcelTitle = nullptr;
    TklStrEdit* txtFormMatrix = nullptr;
    TklStrEdit* txtFormSQL = nullptr;
    TklNumEdit* txtSQLTop = nullptr;
    QComboBox* cmbSQLLeft = nullptr;
    TklNumEdit* txtMatrixRow = nullptr;
    TklNumEdit* txtMatrixCol = nullptr;
    QButtonGroup* rdoPasteColumn = nullptr;
    QButtonGroup* rdoPasteTitle = nullptr;
    QCheckBox* chkPasteDialog = nullptr;
    TklStrEdit* txtFileDir = nullptr;
    QComboBox* cmbEncoding = nullptr;
    // 詳細設定
    TklNumEdit* txtOutputBuf = nullptr;
    TklStrEdit* txtPlanTable = nullptr;
    TklStrEdit* txtPlanTableID = nullptr;
    TklNumEdit* txtCrossLevel = nullptr;
    TklStrEdit* txtTempDir = nullptr;
    TklStrEdit* txtOracleHome = nullptr;
    TklNumEdit* txtDataGenCommit = nullptr;
    TklStrEdit* txtSQLPlus = nullptr;
    TklNumEdit* txtIdxReBuild = nullptr;
    QCheckBox* chkUseLowerName = nullptr;
    QCheckBox* chkDebugDialog = nullptr;
    QCheckBox* chkDebugCompile = nullptr;
    QButtonGroup* rdoPerformMode = nullptr;
    QSpinBox* spnPerformDay = nullptr;
    QCheckBox* chkPerformDialog = nullptr;
    // 詳細設定2
    QCheckBox* chkKAEnabled = nullptr;
    TklNumEdit* txtKAInterval = nullptr;
    QCheckBox* chkKAStandby = nullptr;
    QCheckBox* chkNotCheckInternet = nullptr;
    TklStrEdit* txtKlInfoFileUrl = nullptr;
    TklStrEdit* txtKlInfoPageUrl = nullptr;

    // The buttons that pick a folder or a file for an edit, by the edit.
    QToolButton* PickerOf(const TklStrEdit* edit) const;

private:
    // One control bound to one option field: how it is filled and how it is stored.
    struct TBinding
    {
        std::function<void()> load;
        std::function<void()> store;
    };

    void setupUi();
    QWidget* setupObjectListPage();
    QWidget* setupDefinePage();
    QWidget* setupSQLPage();
    QWidget* setupDataPage();
    QWidget* setupKeyPage();
    QWidget* setupOutputPage();
    QWidget* setupDetailPage();
    QWidget* setupDetail2Page();
    // A font list with its size edit and sample, in a layout of the given parent.
    QWidget* FontGroup(QWidget* parent, QListWidget*& list, TklNumEdit*& size, QLabel*& sample);
    TklStrEdit* FolderEdit(QWidget* parent, const QString& prompt);
    TklStrEdit* FileEdit(QWidget* parent, const std::function<void(TklStrEdit*)>& pick);
    void BindControls();
    void FillControls();
    void UpdateEnabledStates();
    // The first check that fails: shows its message on its page with the focus on its field; false then.
    bool CheckControls();
    void StoreControls();
    void ApplyToOpenWindows(qint32 treeSortBefore) const;
    void PickFormFile(TklStrEdit* edit);
    void PickSQLPlus(TklStrEdit* edit);

    QList<TBinding> FBindings;
    QList<std::pair<const TklStrEdit*, QToolButton*>> FPickers;
};

// The SQL*Plus the dialog offers when the option names no existing file: the client's program, else nothing.
void CheckSQLPlusOption();
