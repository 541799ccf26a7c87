#pragma once

#include "admin/containers/pdbstatement.h"
#include "shell/forms/klforms.h"

class QAction;
class QCheckBox;
class QComboBox;
class QTabWidget;
class QToolBar;
class TfraMemo;
class TfrmObject;
class TklQuery;
class TklStrEdit;
class TklStringGrid;

// Creates a pluggable database in one of three ways: new from the seed with its administrator, a clone of a
// read-only PDB (optionally over a database link), or a plug-in from an XML manifest. The fields make one CREATE
// PLUGGABLE DATABASE statement, shown in a source page the user may edit; it runs with the session's
// DB_CREATE_FILE_DEST set to the chosen creation folder, which is restored afterwards; without a folder the database
// puts the files where it puts them by default.
class TfrmPdb : public TklForm
{
    Q_OBJECT

public:
    TfrmPdb(QWidget* AOwner, TPdbProcMode Mode, const QString& SourcePdb);

    // Opens a creation window owned by a connection window. A link list that cannot be read, or a clone without
    // any PDB open read only, is told to the user and ends in a silent abort (no window).
    static TfrmPdb* Create(TfrmObject& Owner, TPdbProcMode Mode, const QString& SourcePdb);

    QToolBar* tolCmd = nullptr;
    QAction* actCompile = nullptr;
    QAction* actExit = nullptr;
    QWidget* pnlName = nullptr;
    TklStrEdit* txtName = nullptr;
    QTabWidget* pagPdb = nullptr;
    QWidget* tabNomal = nullptr;
    QWidget* tabClone = nullptr;
    QWidget* tabPlugIn = nullptr;
    QWidget* tabStorage = nullptr;
    QWidget* tabSource = nullptr;
    TklStrEdit* txtUser = nullptr;
    TklStrEdit* txtPassword1 = nullptr;
    TklStrEdit* txtPassword2 = nullptr;
    TklStrEdit* txtDefTbsName = nullptr;
    QComboBox* cmbSourcePdb = nullptr;
    QComboBox* cmbDbLink = nullptr;
    TklStrEdit* txtXmlFile = nullptr;
    QComboBox* cmbDefChangePath = nullptr;
    TklStringGrid* grdDefChangePath = nullptr;
    QCheckBox* chkSizeLimitTotal = nullptr;
    TklStrEdit* txtSizeLimitTotal = nullptr;
    QComboBox* cmbSizeLimitTotalUnit = nullptr;
    QCheckBox* chkSizeLimitTemp = nullptr;
    TklStrEdit* txtSizeLimitTemp = nullptr;
    QComboBox* cmbSizeLimitTempUnit = nullptr;
    QComboBox* cmbFileConv = nullptr;
    TklStringGrid* grdFiles = nullptr;
    TklStrEdit* txtCreateDir = nullptr;
    TfraMemo* fraMemo = nullptr;
    TklQuery* qrySub = nullptr;

    TPdbProcMode ProcMode() const { return L_wPdbProcMode; }
    // The fields as the statement builder takes them, and the statement they make.
    TPdbDefinition Definition() const;
    QStringList Statement() const;
    // The source page's statement, with the password typed where its mask stands.
    QStringList SourceStatement() const;
    TfrmObject& Connection() const;
    // Validation, the creation folder, the preview and the run.
    void Compile(QObject* Sender) override;
    void SaveFormSettings() override;
    void LoadFormSettings() override;
    // The file list of the file-name conversion, read when "直接変更" is chosen.
    void cmbFileConvSelect();
    QString ChangesQuestion() const override;

signals:
    // The PDB has been made.
    void Created();

protected:
    void FormCreate() override;
    void WMCodeAssist(int x, int y) override;
    // Each column of the two grids takes half of the grid's width, less a margin.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupUi();
    QWidget* NewPage(const char* name, const QString& caption);
    TklStringGrid* NewGrid(QWidget* page, const char* name, const QStringList& headers);
    // The first failed check shows its message, brings its page forward and focuses its field.
    bool CheckInput();
    bool Refuse(const QString& message, QWidget* page, QWidget* field);
    void pagPdbChanging(int index);
    void pagPdbChange();
    void grdFilesSelectCell(int row, int col);
    void grdDefChangePathSelectCell(int row, int col);
    void grdDefChangePathSetEditText(int col, int row);
    void OnChange();
    void SetSessionCreateDir(const QString& folder);

    TPdbProcMode L_wPdbProcMode;
    QString L_wBeforeCreateDir;
    QString FSourcePdb;
    int FShownPage = 0;
    bool FChangingPage = false;
    bool FShown = false;
};
