#include "datamove/import/fimpdp.h"

#include "connections/fobject.h"
#include "datamove/directoryobjects.h"
#include "datamove/import/fimplist.h"
#include "datamove/import/importselection.h"
#include "datamove/import/markerscan.h"
#include "datamove/utilityrun.h"
#include "platform/db/query.h"
#include "platform/win/process.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

namespace fimpdpmsg {
const QString Title = QStringLiteral("インポート DataPump");
const QString DirectoryLabel = QStringLiteral("ディレクトリオブジェクト");
const QString FileLabel = QStringLiteral("ファイル名");
const QString WithGroup = QStringLiteral(" 同時にインポートするオブジェクト ");
const QString Info = QStringLiteral("表/索引情報");
const QString Ignore = QStringLiteral("表が存在する場合に実行する処理");
const QStringList IgnoreItems
    = { QStringLiteral("スキップ"), QStringLiteral("追加"), QStringLiteral("切捨て"), QStringLiteral("置換") };
const QString Destroy = QStringLiteral("表領域データ・ファイルの上書き");
const QString LogFileLabel = QStringLiteral("ログファイル名");
const QString NoMode = QStringLiteral("インポート方法を選択して下さい。");
const QString NoFile = QStringLiteral("入力ファイル名を入力して下さい。");
const QString FileTitle = QStringLiteral("インポートするファイルの選択");
const QString FileFilter = QStringLiteral("エクスポートファイル(*.DMP)|*.DMP|すべてのファイル(*.*)|*.*");
const QString SqlFilter = QStringLiteral("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*");
const QString Missing = QStringLiteral("ファイル %1 は開けません。指定されたファイルが見つかりません。 ");
const QString NoPath = QStringLiteral("ディレクトリオブジェクト %1 のパスが見つかりません。");
const QString Failed = QStringLiteral(" の実行に失敗しました。");
const QString Confirm = QStringLiteral("インポートを開始します。よろしいですか？");
const QString Started = QStringLiteral("インポートを開始しました。\r\n終了確認はセッション情報画面で行って下さい。");
const QString Completed = QStringLiteral("インポートを完了しました。");
const QString ListStopped = QStringLiteral("一覧の読込みを中断しました。");
} // namespace fimpdpmsg

namespace fimpdpsql {
const QString RdsFile = QStringLiteral("SELECT FILENAME FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR(:DNAME))"
                                       " WHERE  TYPE = 'file' AND    FILENAME = :FNAME");
const QString RdsRead = QStringLiteral("SELECT TEXT FROM TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE(:DNAME, :FNAME))");
} // namespace fimpdpsql

const TUtilityKind& ImpdpKind()
{
    static const TUtilityKind kind { { QStringLiteral("impdp") }, QStringLiteral("IMPDP.PRM"), fimpdpmsg::Confirm,
        fimpdpmsg::Started, fimpdpmsg::Completed, true, true, true, true };
    return kind;
}

} // namespace

const TToolWindowKind& TfrmImpdp::Kind()
{
    static const TToolWindowKind kind { fimpdpmsg::Title, QStringLiteral("IMP_DP"), 125 };
    return kind;
}

TfrmImpdp::TfrmImpdp(QWidget* AOwner)
    : TfrmUtility(AOwner, Kind(), ImpdpKind())
{
    setObjectName(QStringLiteral("frmImpdp"));
    setupUi();
}

void TfrmImpdp::setupUi()
{
    auto* select = new QVBoxLayout(tabSelect);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(fimpdpmsg::DirectoryLabel, tabSelect));
    cmbImpdpDirObj = new QComboBox(tabSelect);
    cmbImpdpDirObj->setObjectName(QStringLiteral("cmbImpdpDirObj"));
    cmbImpdpDirObj->setMinimumWidth(160);
    fileRow->addWidget(cmbImpdpDirObj);
    fileRow->addWidget(new QLabel(fimpdpmsg::FileLabel, tabSelect));
    fileRow->addLayout(NewFileRow(tabSelect, txtImpdpFile, btnImpdpFile, "txtImpdpFile"), 1);
    Selection = new TImportSelection(*tabSelect, *select, *fileRow);

    OptionRows()->insertRow(0, NewObjectGroup(fimpdpmsg::WithGroup));
    chkInfo = NewCheck(tabOption, "chkInfo", fimpdpmsg::Info);
    auto* grpInfo = new QGroupBox(tabOption);
    grpInfo->setObjectName(QStringLiteral("grpInfo"));
    auto* info = new QHBoxLayout(grpInfo);
    info->addWidget(new QLabel(fimpdpmsg::DirectoryLabel, grpInfo));
    cmbImpdpInfoDirObj = new QComboBox(grpInfo);
    cmbImpdpInfoDirObj->setObjectName(QStringLiteral("cmbImpdpInfoDirObj"));
    cmbImpdpInfoDirObj->setMinimumWidth(160);
    info->addWidget(cmbImpdpInfoDirObj);
    info->addWidget(new QLabel(fimpdpmsg::FileLabel, grpInfo));
    info->addLayout(NewFileRow(grpInfo, txtIndexFile, btnIndexFile, "txtIndexFile"), 1);
    OptionRows()->insertRow(1, chkInfo, grpInfo);
    chkIgnore = NewCheck(tabOption, "chkIgnore", fimpdpmsg::Ignore);
    OptionRows()->insertRow(2, chkIgnore, NewRadioGroup(tabOption, {}, fimpdpmsg::IgnoreItems, rdoIgnore, "rdoIgnore"));
    chkDestroy = NewCheck(tabOption, "chkDestroy", fimpdpmsg::Destroy);
    OptionRows()->insertRow(3, chkDestroy);
    cmbImpdpLogDirObj = new QComboBox(tabOption);
    cmbImpdpLogDirObj->setObjectName(QStringLiteral("cmbImpdpLogDirObj"));
    int logRow = -1;
    QFormLayout::ItemRole role {};
    OptionRows()->getWidgetPosition(chkLog, &logRow, &role);
    OptionRows()->insertRow(logRow + 1, fimpdpmsg::DirectoryLabel, cmbImpdpLogDirObj);

    connect(txtImpdpFile, &QLineEdit::textEdited, Selection, &TImportSelection::ClearLists);
    connect(Selection, &TImportSelection::ModeChanged, this, [this] { rdoModeClick(); });
    connect(chkIgnore, &QCheckBox::clicked, this, [this] { chkIgnoreClick(); });
    connect(chkInfo, &QCheckBox::clicked, this, [this] { chkInfoClick(); });
    connect(btnImpdpFile, &QPushButton::clicked, this, [this] { RunCommand([this] { btnImpdpFileClick(); }); });
    connect(btnIndexFile, &QPushButton::clicked, this, [this] { RunCommand([this] { btnIndexFileClick(); }); });
    connect(Selection->btnList, &QPushButton::clicked, this, [this] { RunCommand([this] { btnListClick(); }); });
    resize(846, 600);
}

TfrmImpdp* TfrmImpdp::ShowWindow(TfrmObject& AOwner)
{
    TfrmImpdp* window = TfrmToolWindow::Open<TfrmImpdp>(AOwner);
    window->ShowOptions();
    window->ConnectionChanged();
    return window;
}

void TfrmImpdp::ShowOptions()
{
    ReadSavedPasswords(ImpdpOptionSection());
    const TImpdpOption& o = GlobalImpdpOption;
    GetDirectoryObjects(Connection(), *cmbImpdpDirObj, TfrmObject::TDirectoryUse::Read);
    SelectDirectoryObject(*cmbImpdpDirObj, o.ImpdpDirObj);
    txtImpdpFile->setText(o.ImpFile);
    ShowObjectKinds(o);
    GetDirectoryObjects(Connection(), *cmbImpdpInfoDirObj, TfrmObject::TDirectoryUse::Write);
    SelectDirectoryObject(*cmbImpdpInfoDirObj, o.ImpdpInfoDirObj);
    chkInfo->setChecked(!o.IndexFile.isEmpty());
    txtIndexFile->setText(o.IndexFile);
    chkInfoClick();
    chkIgnore->setChecked(o.Ignore);
    chkDestroy->setChecked(o.Destroy);
    rdoIgnore->button(std::clamp(o.IgnoreItem, 0, 3))->setChecked(true);
    GetDirectoryObjects(Connection(), *cmbImpdpLogDirObj, TfrmObject::TDirectoryUse::Write);
    SelectDirectoryObject(*cmbImpdpLogDirObj, o.ImpdpLogDirObj);
    ShowCommonOptions(o.UserID, o.Pass, o.LogFile, o.ImpPgm, o.Background);
    rdoModeClick();
    Selection->ShowLines(o.UserList, o.TableList);
    FindProgram();
}

void TfrmImpdp::ConnectionChanged()
{
    Selection->FillTargetUsers(Connection());
}

void TfrmImpdp::rdoModeClick()
{
    const bool wholeSchemas = Selection->Mode() != TImportSelection::Tables;
    chkIgnore->setEnabled(wholeSchemas);
    chkDestroy->setEnabled(wholeSchemas);
    if (!wholeSchemas)
        chkDestroy->setChecked(false);
    chkIgnoreClick();
    // the list, which the mode enables, waits for the end of a run
    if (IsRunning())
        Selection->btnList->setEnabled(false);
}

void TfrmImpdp::chkIgnoreClick()
{
    const bool on = chkIgnore->isEnabled() && chkIgnore->isChecked();
    for (QAbstractButton* button : rdoIgnore->buttons())
        button->setEnabled(on);
}

void TfrmImpdp::chkInfoClick()
{
    txtIndexFile->setEnabled(chkInfo->isChecked());
    btnIndexFile->setEnabled(chkInfo->isChecked());
    cmbImpdpInfoDirObj->setEnabled(chkInfo->isChecked());
    if (!chkInfo->isChecked())
        txtIndexFile->clear();
}

void TfrmImpdp::chkLogClick()
{
    TfrmUtility::chkLogClick();
    if (cmbImpdpLogDirObj)
        cmbImpdpLogDirObj->setEnabled(chkLog->isChecked());
}

void TfrmImpdp::btnImpdpFileClick()
{
    TFileDialogOptions options;
    options.title = fimpdpmsg::FileTitle;
    options.fileName = txtImpdpFile->text();
    options.filter = fimpdpmsg::FileFilter;
    const TFileChoice choice = OpenFileDialog(options);
    if (!choice.accepted())
        return;
    txtImpdpFile->setText(QFileInfo(choice.file()).fileName());
    Selection->ClearLists();
}

void TfrmImpdp::btnIndexFileClick()
{
    PickSaveFile(*txtIndexFile, {}, fimpdpmsg::SqlFilter, QStringLiteral(".sql"));
}

QString TfrmImpdp::SqlFileName() const
{
    return txtImpdpFile->text().section(u'.', 0, 0) + QStringLiteral(".SQL");
}

void TfrmImpdp::GetImportFilePath()
{
    const QString path = DirectoryObjectPath(Connection(), cmbImpdpDirObj->currentText());
    if (!path.isEmpty())
        ImpdpFilePath = path;
}

void TfrmImpdp::ReadData()
{
    ImpdpFilePath.clear();
    GetImportFilePath();
    const bool rds = Connection().G_nAcsPoint != 0;
    if (ImpdpFilePath.isEmpty() && !rds)
        throw std::runtime_error(fimpdpmsg::NoPath.arg(cmbImpdpDirObj->currentText()).toStdString());
    const QString sqlPath = ImpdpFilePath + SqlFileName();
    if (!rds && QFileInfo::exists(sqlPath) && !QFile::remove(sqlPath))
        throw std::runtime_error(fimpdpmsg::Missing.arg(sqlPath).toStdString());
    const QString directory = cmbImpdpDirObj->currentText();
    const TUtilityRun run = ConnectionToolRun(txtPgm->text(), Connection().dbsMain.params(),
        { QStringLiteral("DUMPFILE=") + directory + u':' + txtImpdpFile->text(),
            QStringLiteral("SQLFILE=") + directory + u':' + SqlFileName(), QStringLiteral("NOLOGFILE=YES") });
    txtLog->clear();
    RunCaptured(
        run, {},
        [this, program = run.Program, sqlPath, dump = ImpdpFilePath + txtImpdpFile->text(),
            back = pagMain->currentWidget()](const platform::win::ProcessResult& result, const QStringList&) {
            SqlFileWritten(program, sqlPath, result);
            // the log of a read that went well is empty: the pick list opens over the page it was asked from
            ShowPage(back);
            // the dump read, whatever the fields say by now
            FImpdpBack = dump;
            ShowList();
        },
        true);
}

void TfrmImpdp::SqlFileWritten(
    const QString& program, const QString& sqlPath, const platform::win::ProcessResult& result)
{
    if (!result.started)
        throw std::runtime_error((program + fimpdpmsg::Failed).toStdString());
    if (result.stopped) {
        txtLog->appendPlainText(fimpdpmsg::ListStopped);
        throw EAbort();
    }
    const bool rds = Connection().G_nAcsPoint != 0;
    if (!rds && !QFileInfo::exists(sqlPath))
        throw std::runtime_error(fimpdpmsg::Missing.arg(sqlPath).toStdString());
    txtLog->clear();
    {
        const TSqlWaitCursor wait;
        const TLoopMessage progress;
        progress.Show(0, 0);
        Selection->Contents = rds ? ReadRdsSqlFile() : ReadLocalSqlFile(sqlPath);
    }
}

TDumpContents TfrmImpdp::ReadLocalSqlFile(const QString& sqlPath)
{
    QFile file(sqlPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(fimpdpmsg::Missing.arg(sqlPath).toStdString());
    return ScanSqlFile(file, [] { return EscapePressed(); });
}

TDumpContents TfrmImpdp::ReadRdsSqlFile()
{
    const QString directory = cmbImpdpDirObj->currentText();
    const QString sqlFile = SqlFileName();
    TfrmObject& connection = Connection();
    platform::db::Query& found = connection.OpenSQL(fimpdpsql::RdsFile, { directory, sqlFile });
    const bool exists = !found.eof();
    found.close();
    if (!exists)
        throw std::runtime_error(fimpdpmsg::Missing.arg(ImpdpFilePath + sqlFile).toStdString());
    // the lines of the file, each with its line feed, go through the same scan as a local file
    QByteArray text;
    platform::db::Query& lines = connection.OpenSQL(fimpdpsql::RdsRead, { directory, sqlFile });
    const auto close = qScopeGuard([&lines] { lines.close(); });
    for (; !lines.eof() && !EscapePressed(); lines.next())
        text += lines.field(0).asString().toUtf8() + '\n';
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    return ScanSqlFile(buffer);
}

void TfrmImpdp::btnListClick()
{
    GetImportFilePath();
    if (ImpdpFilePath + txtImpdpFile->text() != FImpdpBack || FImpdpBack.isEmpty()) {
        if (ConfirmDumpRead())
            ReadData();
        return;
    }
    ShowList();
}

void TfrmImpdp::EnableRunCommands(bool enabled)
{
    TfrmUtility::EnableRunCommands(enabled);
    const int mode = Selection->Mode();
    Selection->btnList->setEnabled(enabled && (mode == TImportSelection::Users || mode == TImportSelection::Tables));
}

void TfrmImpdp::ShowList()
{
    if (TfrmImpdpList::ShowWindow(*this, *Selection))
        ReadData();
}

bool TfrmImpdp::CheckFields()
{
    const int mode = Selection->Mode();
    if (mode < 0)
        return Warn(fimpdpmsg::NoMode, tabSelect, Selection->rdoMode->buttons().first());
    if (txtImpdpFile->text().trimmed().isEmpty())
        return Warn(fimpdpmsg::NoFile, tabSelect, txtImpdpFile);
    QString warning;
    if (QWidget* field = Selection->MissingChoice(warning))
        return Warn(warning, tabSelect, field);
    return true;
}

TklSettingsSection& TfrmImpdp::OptionSection() const
{
    return ImpdpOptionSection();
}

void TfrmImpdp::StoreOptions()
{
    TImpdpOption& o = GlobalImpdpOption;
    o.ImpdpDirObj = cmbImpdpDirObj->currentText();
    o.ImpFile = txtImpdpFile->text();
    StoreCommonOptions(o.UserID, o.Pass, o.ImpPgm, o.Background, o.LogFile);
    o.IndexFile = txtIndexFile->text();
    o.ImpdpInfoDirObj = cmbImpdpInfoDirObj->currentText().trimmed();
    o.ImpdpLogDirObj = cmbImpdpLogDirObj->currentText().trimmed();
    StoreObjectKinds(o);
    o.Ignore = chkIgnore->isChecked();
    o.IgnoreItem = rdoIgnore->checkedId();
    o.Destroy = chkDestroy->isChecked();
    Selection->StoreLines(o.UserList, o.TableList);
}

TImpdpParameters TfrmImpdp::Parameters() const
{
    TImpdpParameters p;
    p.DirectoryObject = cmbImpdpDirObj->currentText();
    p.File = txtImpdpFile->text();
    p.LogDirectoryObject = cmbImpdpLogDirObj->currentText();
    p.LogFile = chkLog->isChecked() ? txtLogFile->text().trimmed() : QString();
    StoreObjectKinds(p);
    p.InfoDirectoryObject = cmbImpdpInfoDirObj->currentText();
    p.IndexFile = txtIndexFile->text();
    p.Ignore = chkIgnore->isEnabled() && chkIgnore->isChecked();
    p.IgnoreItem = rdoIgnore->checkedId();
    p.Destroy = chkDestroy->isChecked();
    p.Mode = Selection->Mode();
    p.UserLines = Selection->UserLines();
    p.TableLines = Selection->TableLines();
    return p;
}

QString TfrmImpdp::LogDirectoryObject() const
{
    return cmbImpdpLogDirObj->currentText();
}

QStringList TfrmImpdp::ParameterLines() const
{
    return ImpdpParameterLines(Parameters());
}
