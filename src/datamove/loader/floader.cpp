#include "datamove/loader/floader.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "datamove/loader/unloadfiles.h"
#include "datamove/objectlists.h"
#include "datamove/utilityrun.h"
#include "platform/db/query.h"
#include "shell/files.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

namespace floadermsg {
const QString Title = QStringLiteral("ロード");
const QString LoadPage = QStringLiteral("ファイル→DB");
const QString UnloadPage = QStringLiteral("DB→ファイル");
const QString ControlFile = QStringLiteral("制御ファイル");
const QString DataFile = QStringLiteral("データファイル");
const QString BadFile = QStringLiteral("不良ファイル");
const QString DiscardFile = QStringLiteral("廃棄ファイル");
const QString Discard = QStringLiteral("許容廃棄レコード数");
const QString Skip = QStringLiteral("読み飛ばすレコード数");
const QString Load = QStringLiteral("ロードするレコード数");
const QString Errors = QStringLiteral("許容エラー数");
const QString Rows = QStringLiteral("コミットあたり行数");
const QString BindSize = QStringLiteral("バインド配列数(バイト)");
const QString Direct = QStringLiteral("ダイレクトロード");
const QString SaveDir = QStringLiteral("保存先");
const QString CtlFile = QStringLiteral("制御ファイルを出力する(*.CTL)");
const QString DatFile = QStringLiteral("データファイルを出力する(*.DAT)");
const QString NoControlFile = QStringLiteral("制御ファイル名を入力して下さい。");
const QString ControlFileMissing = QStringLiteral("制御ファイルが見つかりません。");
const QString DataFileMissing = QStringLiteral("データファイルが見つかりません。");
const QString ControlTitle = QStringLiteral("制御ファイルの選択");
const QString ControlFilter = QStringLiteral("制御ファイル(*.CTL)|*.CTL|すべてのファイル(*.*)|*.*");
const QString DataTitle = QStringLiteral("データファイルの選択");
const QString DataFilter = QStringLiteral("データファイル(*.DAT)|*.DAT|すべてのファイル(*.*)|*.*");
const QString FolderPrompt = QStringLiteral("出力先を選択して下さい。");
const QString NoSaveDir = QStringLiteral("保存先ディレクトリ名を入力して下さい。");
const QString Utf7 = QStringLiteral("オプション設定がUTF-7に設定されている為、出力できません。");
const QString UnloadConfirm = QStringLiteral("データベースの内容をファイルに書き込みます。よろしいですか？");
const QString Done = QStringLiteral("処理を完了しました。");
const QString Confirm = QStringLiteral("ファイルの内容をデータベースに読み込みます。よろしいですか？");
const QString Started = QStringLiteral("ロードを開始しました。\r\n終了確認はセッション情報画面で行って下さい。");
const QString Completed = QStringLiteral("ロードを完了しました。");
} // namespace floadermsg

namespace floadersql {
const QString Tables = QStringLiteral("SELECT RTRIM(OWNER), OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'");
const QString Columns = QStringLiteral(" SELECT COLUMN_NAME,       DATA_TYPE,       %1,       COLUMN_ID "
                                       "FROM   ALL_TAB_COLS WHERE  OWNER       = :OWNER AND    TABLE_NAME  = :NAME "
                                       "ORDER BY     COLUMN_ID");
const QString Virtual = QStringLiteral("VIRTUAL_COLUMN");
const QString NoVirtual = QStringLiteral("'' AS VIRTUAL_COLUMN");
} // namespace floadersql

// sqlldr's exit code when some records were rejected or discarded
constexpr int kLoaderWarningExitCode = 2;

const TUtilityKind& LoaderKind()
{
    static const TUtilityKind kind { { QStringLiteral("sqlldr"), QStringLiteral("sqlldr80"),
                                         QStringLiteral("sqlldr73") },
        QStringLiteral("LOAD.PRM"), floadermsg::Confirm, floadermsg::Started, floadermsg::Completed, false, false, true,
        false, true, kLoaderWarningExitCode };
    return kind;
}

QString LoaderNumberText(int value)
{
    return value != 0 ? QString::number(value) : QString();
}

// Writes the rows of the table into the data file at the path, or leaves no file there.
void WriteUnloadDataFile(TfrmObject& connection, const QString& owner, const QString& table,
    const QList<TUnloadColumn>& columns, const QString& path)
{
    QSaveFile data(path);
    if (!data.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(data.fileName(), data.errorString()).toStdString());
    platform::db::Query rows(&connection.dbsMain);
    rows.setUnidirectional(true);
    rows.setLobFetching(false);
    rows.setSql(UnloadSelect(owner, table, columns));
    rows.open();
    try {
        WriteUnloadData(rows, columns, data, ScriptEncoding());
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(data.fileName(), QString::fromUtf8(error.what())).toStdString());
    }
    rows.close();
    if (!data.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(data.fileName(), data.errorString()).toStdString());
}

} // namespace

const TToolWindowKind& TfrmLoader::Kind()
{
    static const TToolWindowKind kind { floadermsg::Title, QStringLiteral("LOADER"), 9 };
    return kind;
}

TfrmLoader::TfrmLoader(QWidget* AOwner)
    : TfrmUtility(AOwner, Kind(), LoaderKind())
{
    setObjectName(QStringLiteral("frmLoader"));
    setupUi();
}

void TfrmLoader::setupUi()
{
    tabLoad = tabOption;
    tabUnload = tabSelect;
    tabLoad->setObjectName(QStringLiteral("tabLoad"));
    tabUnload->setObjectName(QStringLiteral("tabUnload"));
    pagMain->setTabText(pagMain->indexOf(tabLoad), floadermsg::LoadPage);
    pagMain->setTabText(pagMain->indexOf(tabUnload), floadermsg::UnloadPage);
    pagMain->tabBar()->moveTab(pagMain->indexOf(tabLoad), 0);

    OptionRows()->insertRow(
        0, floadermsg::ControlFile, NewFileRow(tabLoad, txtControlFile, btnLoadFile, "txtControlFile"));
    OptionRows()->insertRow(1, floadermsg::DataFile, NewFileRow(tabLoad, txtDataFile, btnDataFile, "txtDataFile"));
    const auto text = [this](const char* name) {
        auto* edit = new QLineEdit(tabLoad);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    txtBadFile = text("txtBadFile");
    txtDiscardFile = text("txtDiscardFile");
    txtDiscard = NewNumberField("txtDiscard");
    txtSkip = NewNumberField("txtSkip");
    txtLoad = NewNumberField("txtLoad");
    txtErrors = NewNumberField("txtErrors");
    txtRows = NewNumberField("txtRows");
    txtBindSize = NewNumberField("txtBindSize");
    chkDirect = NewCheck(tabLoad, "chkDirect", floadermsg::Direct);
    int logRow = -1;
    QFormLayout::ItemRole role {};
    OptionRows()->getWidgetPosition(txtLogFile->parentWidget(), &logRow, &role);
    int row = logRow + 1;
    OptionRows()->insertRow(row++, floadermsg::BadFile, txtBadFile);
    OptionRows()->insertRow(row++, floadermsg::DiscardFile, txtDiscardFile);
    OptionRows()->insertRow(row++, floadermsg::Discard, txtDiscard);
    OptionRows()->insertRow(row++, floadermsg::Skip, txtSkip);
    OptionRows()->insertRow(row++, floadermsg::Load, txtLoad);
    OptionRows()->insertRow(row++, floadermsg::Errors, txtErrors);
    OptionRows()->insertRow(row++, floadermsg::Rows, txtRows);
    OptionRows()->insertRow(row++, floadermsg::BindSize, txtBindSize);
    OptionRows()->insertRow(row, chkDirect);
    setupUnloadPage();

    connect(txtControlFile, &QLineEdit::editingFinished, this, [this] { txtControlFileExit(); });
    connect(btnLoadFile, &QPushButton::clicked, this, [this] { RunCommand([this] { btnLoadFileClick(); }); });
    connect(btnDataFile, &QPushButton::clicked, this, [this] { RunCommand([this] { btnDataFileClick(); }); });
    connect(btnExpFile, &QPushButton::clicked, this, [this] { RunCommand([this] { btnExpFileClick(); }); });
    resize(846, 600);
}

void TfrmLoader::setupUnloadPage()
{
    auto* layout = new QVBoxLayout(tabUnload);
    Lists = new TObjectLists(*tabUnload);
    layout->addLayout(Lists->Layout(), 1);
    auto* saveRow = NewFileRow(tabUnload, txtSaveDir, btnExpFile, "txtSaveDir");
    saveRow->insertWidget(0, new QLabel(floadermsg::SaveDir, tabUnload));
    layout->addLayout(saveRow);
    chkCtlFile = NewCheck(tabUnload, "chkCtlFile", floadermsg::CtlFile);
    chkDataFile = NewCheck(tabUnload, "chkDataFile", floadermsg::DatFile);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkCtlFile);
    checks->addWidget(chkDataFile);
    checks->addStretch();
    layout->addLayout(checks);
}

TfrmLoader* TfrmLoader::ShowWindow(TfrmObject& AOwner, const QString& Item)
{
    TfrmLoader* window = TfrmToolWindow::Open<TfrmLoader>(AOwner);
    window->ShowOptions();
    window->ShowPage(window->tabUnload);
    window->LoadTableList();
    window->Lists->ChooseLines(Item.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts), true);
    return window;
}

void TfrmLoader::ShowOptions()
{
    ReadSavedPasswords(LoadOptionSection());
    const TLoadOption& o = GlobalLoadOption;
    txtSaveDir->setText(o.SaveDir.isEmpty() ? DocumentDir() : o.SaveDir);
    chkCtlFile->setChecked(o.WriteCtlFile);
    chkDataFile->setChecked(o.WriteDataFile);
    txtControlFile->setText(o.ControlFile);
    txtDataFile->setText(o.DataFile);
    txtBadFile->setText(o.BadFile);
    txtDiscardFile->setText(o.DiscardFile);
    txtDiscard->setText(LoaderNumberText(o.Discard));
    txtSkip->setText(LoaderNumberText(o.Skip));
    txtLoad->setText(LoaderNumberText(o.Load));
    txtErrors->setText(LoaderNumberText(o.Errors));
    txtRows->setText(LoaderNumberText(o.Rows));
    txtBindSize->setText(LoaderNumberText(o.BindSize));
    chkDirect->setChecked(o.Direct);
    ShowCommonOptions(o.UserID, o.Pass, o.LogFile, o.Loader, o.Background);
    FindProgram();
}

void TfrmLoader::ConnectionChanged()
{
    LoadTableList();
}

void TfrmLoader::LoadTableList()
{
    const TSqlWaitCursor wait;
    Lists->lstAll->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { Lists->lstAll->setUpdatesEnabled(true); });
    Lists->Clear(true);
    platform::db::Query& query = Connection().OpenSQL(floadersql::Tables);
    for (; !query.eof(); query.next())
        Lists->AddAvailable(query.field(0).asString(), query.field(1).asString());
    query.close();
}

void TfrmLoader::txtControlFileExit()
{
    const QString control = txtControlFile->text().trimmed();
    if (control.isEmpty())
        return;
    const QFileInfo info(control);
    const QString base = info.completeBaseName();
    txtDataFile->setText(QDir(info.path()).filePath(base + QStringLiteral(".DAT")));
    const QFileInfo storedLog(GlobalLoadOption.LogFile);
    const QString logFolder = GlobalLoadOption.LogFile.contains(u'/') ? storedLog.path() + u'/' : GlobalOption.TempDir;
    txtLogFile->setText(logFolder + base + QStringLiteral(".LOG"));
}

void TfrmLoader::btnLoadFileClick()
{
    TFileDialogOptions options;
    options.title = floadermsg::ControlTitle;
    options.fileName = txtControlFile->text();
    options.filter = floadermsg::ControlFilter;
    const TFileChoice choice = OpenFileDialog(options);
    if (!choice.accepted())
        return;
    txtControlFile->setText(choice.file());
    txtControlFileExit();
}

void TfrmLoader::btnDataFileClick()
{
    TFileDialogOptions options;
    options.title = floadermsg::DataTitle;
    options.fileName = txtDataFile->text();
    options.filter = floadermsg::DataFilter;
    const TFileChoice choice = OpenFileDialog(options);
    if (choice.accepted())
        txtDataFile->setText(choice.file());
}

void TfrmLoader::btnExpFileClick()
{
    const QString folder = FolderDialog(floadermsg::FolderPrompt, txtSaveDir->text());
    if (!folder.isEmpty())
        txtSaveDir->setText(folder);
}

void TfrmLoader::btnExecClick()
{
    if (pagMain->currentWidget() == tabLoad)
        TfrmUtility::btnExecClick();
    else if (pagMain->currentWidget() == tabUnload)
        Unload();
}

bool TfrmLoader::CheckFields()
{
    const QString control = txtControlFile->text().trimmed();
    if (control.isEmpty())
        return Warn(floadermsg::NoControlFile, tabLoad, txtControlFile);
    if (!QFileInfo(control).isFile())
        return Warn(floadermsg::ControlFileMissing, tabLoad, txtControlFile);
    const QString data = txtDataFile->text().trimmed();
    if (!data.isEmpty() && !QFileInfo(data).isFile())
        return Warn(floadermsg::DataFileMissing, tabLoad, txtDataFile);
    return true;
}

TklSettingsSection& TfrmLoader::OptionSection() const
{
    return LoadOptionSection();
}

void TfrmLoader::StoreOptions()
{
    TLoadOption& o = GlobalLoadOption;
    o.ControlFile = txtControlFile->text();
    o.DataFile = txtDataFile->text();
    o.BadFile = txtBadFile->text();
    o.DiscardFile = txtDiscardFile->text();
    StoreCommonOptions(o.UserID, o.Pass, o.Loader, o.Background, o.LogFile);
    o.Discard = txtDiscard->text().toInt();
    o.Skip = txtSkip->text().toInt();
    o.Load = txtLoad->text().toInt();
    o.Errors = txtErrors->text().toInt();
    o.Rows = txtRows->text().toInt();
    o.BindSize = txtBindSize->text().toInt();
    o.Direct = chkDirect->isChecked();
}

TLoadParameters TfrmLoader::Parameters() const
{
    TLoadParameters p;
    p.ControlFile = txtControlFile->text().trimmed();
    p.DataFile = txtDataFile->text();
    p.LogFile = txtLogFile->text();
    p.BadFile = txtBadFile->text();
    p.DiscardFile = txtDiscardFile->text();
    p.Discard = txtDiscard->text();
    p.Skip = txtSkip->text();
    p.Load = txtLoad->text();
    p.Errors = txtErrors->text();
    p.Rows = txtRows->text();
    p.BindSize = txtBindSize->text();
    p.Direct = chkDirect->isChecked();
    return p;
}

QStringList TfrmLoader::ParameterLines() const
{
    return LoadParameterLines(Parameters());
}

void TfrmLoader::Unload()
{
    if (txtSaveDir->text().trimmed().isEmpty()) {
        Warn(floadermsg::NoSaveDir, tabUnload, txtSaveDir);
        return;
    }
    if (GlobalOption.Encoding == 1) {
        ShowMessageBox(floadermsg::Utf7, MB_OK | MB_ICONWARNING);
        return;
    }
    if (ShowMessageBox(floadermsg::UnloadConfirm, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!txtSaveDir->text().endsWith(u'/'))
        txtSaveDir->setText(txtSaveDir->text().trimmed() + u'/');
    TLoadOption& o = GlobalLoadOption;
    o.SaveDir = txtSaveDir->text();
    o.WriteCtlFile = chkCtlFile->isChecked();
    o.WriteDataFile = chkDataFile->isChecked();
    WriteUnloadFiles();
}

void TfrmLoader::WriteUnloadFiles()
{
    {
        const TSqlWaitCursor wait;
        try {
            for (const auto& [owner, table] : Lists->Objects())
                UnloadTable(owner, table, txtSaveDir->text());
        } catch (...) {
            // the completion message comes also after an error, which then goes on to the error box
            ShowMessageBox(floadermsg::Done, MB_OK | MB_ICONINFORMATION);
            throw;
        }
    }
    ShowMessageBox(floadermsg::Done, MB_OK | MB_ICONINFORMATION);
}

void TfrmLoader::UnloadTable(const QString& owner, const QString& table, const QString& folder)
{
    TfrmObject& connection = Connection();
    QList<TUnloadColumn> columns;
    platform::db::Query& read = connection.OpenSQL(
        floadersql::Columns.arg(connection.DBVer >= 110000 ? floadersql::Virtual : floadersql::NoVirtual),
        { owner, table });
    for (; !read.eof(); read.next())
        columns.append({ read.field(0).asString(), read.field(1).asString(), read.field(2).asString() == u"YES" });
    read.close();
    const QString base = SanitizeFileName(owner + u'.' + table);
    // The data file comes first: a table whose rows cannot be written gets no control file either.
    if (chkDataFile->isChecked())
        WriteUnloadDataFile(connection, owner, table, columns, folder + base + QStringLiteral(".DAT"));
    // The control file is written in the character set it declares, as the data file is.
    const QString controlFile = folder + base + QStringLiteral(".CTL");
    if (chkCtlFile->isChecked()
        && !WriteScriptFile(controlFile,
            UnloadControlLines(owner, table, columns, LoaderCharacterSet(GlobalOption.Encoding),
                base + QStringLiteral(".DAT"), ScriptEncoding())
                    .join(QStringLiteral("\r\n"))
                + QStringLiteral("\r\n"),
            true))
        throw std::runtime_error(controlFile.toStdString());
}
