#include "connections/support/fsupport.h"

#include "connections/fobject.h"
#include "controls/fprint.h"
#include "platform/db/query.h"
#include "platform/win/codepage.h"
#include "platform/win/filebitness.h"
#include "platform/win/systeminfo.h"
#include "shell/files.h"
#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kloption.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringEncoder>
#include <QSysInfo>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace fsupportmsg {
const QString Caption = QStringLiteral("サポート情報");
const QString Unknown = QStringLiteral("Unknown");
const QString FileName = QStringLiteral("KLサポート情報.txt");
const QString TextFilter = QStringLiteral("テキストファイル(*.txt)|*.txt");
const QString Copied = QStringLiteral("クリップボードに出力しました。");
const QString NotConnected = QStringLiteral("現在データベースに接続していません。");
const QString Request1 = QStringLiteral("※KLサポートに当情報をお送りの際はエラーが発生したユーザーで接続し、");
const QString Request2 = QStringLiteral("　接続情報を表示していただければ幸いです。");
} // namespace fsupportmsg

constexpr const char* kClientLibrary = "libclntsh.so";

QString OrUnknown(const QString& value)
{
    return value.trimmed().isEmpty() ? fsupportmsg::Unknown : value;
}

QString BitsText(int bits)
{
    return bits == 0 ? fsupportmsg::Unknown : QStringLiteral("%1ビット").arg(bits);
}

// The client's version as dotted parts of two decimal digits each (1903000000 gives 19.3.0.0.0).
QString ClientVersionText(qint64 version)
{
    if (version <= 0)
        return fsupportmsg::Unknown;
    QStringList parts;
    for (int i = 0; i < 5; ++i) {
        parts.prepend(QString::number(version % 100));
        version /= 100;
    }
    return parts.join(u'.');
}

// The first column of every row of a statement on the window's main connection; errors give no rows.
QStringList RowsOf(TfrmObject& window, const QString& sql, const QStringList& binds = {})
{
    QStringList rows;
    try {
        platform::db::Query query(&window.dbsMain);
        query.setSql(sql);
        for (int i = 0; i < binds.size(); ++i)
            query.params()[i].setAsString(binds[i]);
        query.open();
        for (; !query.eof(); query.next())
            rows << query.field(0).asString();
        query.close();
    } catch (const std::exception&) {
        rows.clear();
    }
    return rows;
}

QString AccessPointText(int accessPoint)
{
    switch (accessPoint) {
    case 0:
        return QStringLiteral("通常接続");
    case 1:
        return QStringLiteral("Amazon RDS接続");
    default:
        return fsupportmsg::Unknown;
    }
}

QString DatabaseTypeText(TDBType type)
{
    switch (type) {
    case dbtNomal:
        return QStringLiteral("通常");
    case dbtPDB:
        return QStringLiteral("プラガブルDB");
    case dbtCDB:
        return QStringLiteral("コンテナDB");
    }
    return fsupportmsg::Unknown;
}

QStringList ProgramLines()
{
    const QString program = QCoreApplication::applicationFilePath();
    return { QStringLiteral("【Kelvara情報】"), QStringLiteral("KLの製品名      ：") + ApplicationTitle,
        QStringLiteral("KLバージョン    ：") + OrUnknown(ProgramVersion()), QStringLiteral("KLエディション  ：通常版"),
        QStringLiteral("KLのビット数    ：") + BitsText(platform::win::ExecutableBits(program)),
        QStringLiteral("KLのパス        ：") + OrUnknown(program) };
}

QStringList SystemLines()
{
    const qint64 memory = platform::win::PhysicalMemoryMB();
    const bool arch64 = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
    return { QString(), QStringLiteral("【OS情報】"),
        QStringLiteral("OS名            ：") + OrUnknown(QSysInfo::prettyProductName()),
        QStringLiteral("OSのビット数    ：") + (arch64 ? QStringLiteral("64ビット") : QStringLiteral("32ビット")),
        QStringLiteral("OSバージョン    ：") + OrUnknown(QSysInfo::kernelVersion()),
        QStringLiteral("OSサービスパック：") + fsupportmsg::Unknown,
        QStringLiteral("OSユーザー権限  ：") + platform::win::UserGroupName(),
        QStringLiteral("UAC             ：未実装"),
        QStringLiteral("メモリ          ：")
            + (memory > 0 ? QString::number(memory) + QStringLiteral(" MB") : fsupportmsg::Unknown) };
}

QStringList ClientLines()
{
    const bool bareName = OciDllPath.compare(QLatin1String(kClientLibrary), Qt::CaseInsensitive) == 0;
    const QString library = bareName ? QString() : OciDllPath;
    return { QString(), QStringLiteral("【Oracle Client情報】"),
        QStringLiteral("Oracleホーム         ：") + OrUnknown(OracleClientHome),
        QStringLiteral("libclntshのパス      ：") + OrUnknown(library),
        QStringLiteral("libclntshのビット数  ：") + BitsText(platform::win::ExecutableBits(OciDllPath)),
        QStringLiteral("libclntshのバージョン：")
            + (library.isEmpty() ? fsupportmsg::Unknown : ClientVersionText(OciVersion)),
        QStringLiteral("tnsnames.oraのパス   ：") + OrUnknown(TnsNamesPath) };
}

} // namespace

QStringList PathFolders(const QString& path)
{
    QStringList folders = path.split(u':');
    if (!folders.isEmpty() && folders.back().isEmpty())
        folders.removeLast();
    return folders;
}

QStringList ConnectionInformation(TfrmObject& window, int number)
{
    const platform::db::ConnectionParams& params = window.dbsMain.params();
    const QStringList dba
        = RowsOf(window, QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
    const auto nls = [&window](const QString& name) {
        return OrUnknown(RowsOf(
            window, QStringLiteral("SELECT VALUE FROM NLS_DATABASE_PARAMETERS WHERE PARAMETER = :NAME"), { name })
                             .value(0));
    };
    QStringList lines { QString(), QStringLiteral("【接続情報%1】").arg(number),
        QStringLiteral("ユーザー名         ：") + params.value(QStringLiteral("User_Name")),
        QStringLiteral("OS認証接続         ：") + params.value(QStringLiteral("OSAuthent")),
        QStringLiteral("接続時モード       ：") + params.value(QStringLiteral("AuthMode")),
        QStringLiteral("ユーザー権限       ：")
            + (dba.value(0).toInt() >= 1 ? QStringLiteral("DBA以上") : QStringLiteral("DBA未満")),
        QStringLiteral("接続文字コード     ：") + params.value(QStringLiteral("CharacterSet")),
        QStringLiteral("接続先             ：") + AccessPointText(window.G_nAcsPoint),
        QStringLiteral("DB種別             ：") + DatabaseTypeText(window.G_wDBType),
        QStringLiteral("サーバー文字コード ：NLS_CHARACTERSET = ") + nls(QStringLiteral("NLS_CHARACTERSET"))
            + QStringLiteral(" / NLS_NCHAR_CHARACTERSET = ") + nls(QStringLiteral("NLS_NCHAR_CHARACTERSET")),
        QStringLiteral("Oracleバージョン   ：") };
    QStringList versions = RowsOf(window, QStringLiteral("SELECT * FROM V$VERSION"));
    if (versions.isEmpty())
        versions << fsupportmsg::Unknown;
    for (const QString& version : std::as_const(versions))
        lines << QStringLiteral("    ") + version;
    return lines;
}

QStringList SupportInformation()
{
    QStringList lines = ProgramLines() + SystemLines() + ClientLines();
    lines << QString() << QStringLiteral("【PATH環境変数】");
    const QStringList folders = PathFolders(qEnvironmentVariable("PATH"));
    lines << (folders.isEmpty() ? QStringList { fsupportmsg::Unknown } : folders);
    int number = 0;
    if (TMainWindowAccess* main = MainWindow()) {
        for (QWidget* child : main->MDIChildren()) {
            auto* window = qobject_cast<TfrmObject*>(child);
            if (window && window->dbsMain.isOpen())
                lines << ConnectionInformation(*window, ++number);
        }
    }
    if (number == 0) {
        lines << QString() << QStringLiteral("【接続情報】") << fsupportmsg::NotConnected << QString()
              << fsupportmsg::Request1 << fsupportmsg::Request2;
    }
    return lines;
}

TfrmSupport::TfrmSupport(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(fsupportmsg::Caption);
    setupUi();
    txtSupport->setUpdatesEnabled(false);
    txtSupport->setPlainText(SupportInformation().join(u'\n'));
    txtSupport->setUpdatesEnabled(true);
}

void TfrmSupport::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    actOutput = new QAction(QStringLiteral("出力(&P)"), this);
    actSaveFile = new QAction(QStringLiteral("ファイル保存(&S)"), this);
    actCopy = new QAction(QStringLiteral("クリップボード出力(&C)"), this);
    actPrint = new QAction(QStringLiteral("印刷(&P)"), this);
    actExit = new QAction(QStringLiteral("終了(&X)"), this);
    auto* outputMenu = new QMenu(this);
    outputMenu->addActions({ actSaveFile, actCopy, actPrint });
    btnOutput = new QToolButton(bar);
    btnOutput->setDefaultAction(actOutput);
    btnOutput->setMenu(outputMenu);
    btnOutput->setPopupMode(QToolButton::InstantPopup);
    btnOutput->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(btnOutput);
    bar->addAction(actExit);
    layout->addWidget(bar);
    txtSupport = new QPlainTextEdit(this);
    txtSupport->setObjectName(QStringLiteral("txtSupport"));
    txtSupport->setReadOnly(true);
    txtSupport->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("ＭＳ ゴシック"));
    fixed.setStyleHint(QFont::TypeWriter);
    txtSupport->setFont(fixed);
    layout->addWidget(txtSupport);
    connect(actSaveFile, &QAction::triggered, this, [this] { RunCommand([this] { actSaveFileExecute(); }); });
    connect(actCopy, &QAction::triggered, this, &TfrmSupport::actCopyExecute);
    connect(actPrint, &QAction::triggered, this, [this] { RunCommand([this] { actPrintExecute(); }); });
    connect(actExit, &QAction::triggered, this, &QDialog::accept);
    resize(640, 600);
}

void TfrmSupport::actSaveFileExecute()
{
    TFileDialogOptions options;
    options.title = filedialogtexts::SaveTitle;
    options.folder = GlobalOption.FileDir;
    options.fileName = fsupportmsg::FileName;
    options.filter = fsupportmsg::TextFilter + u'|' + filedialogtexts::AllFilesFilter;
    options.overwritePrompt = true;
    QString fileName = SaveFileDialog(options).file();
    if (fileName.isEmpty())
        return;
    if (!IsKnownFileExtension(fileName))
        fileName += QStringLiteral(".txt");
    QStringEncoder encode(platform::win::ansiCodePage().constData());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(encode(txtSupport->toPlainText().replace(u'\n', QStringLiteral("\r\n")))) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(fileName, file.errorString()).toStdString());
    ShowMessageBox(filedialogtexts::Saved, MB_ICONINFORMATION);
    GlobalOption.FileDir = QFileInfo(fileName).absolutePath() + u'/';
}

void TfrmSupport::actCopyExecute()
{
    QApplication::clipboard()->setText(txtSupport->toPlainText());
    ShowMessageBox(fsupportmsg::Copied, MB_ICONINFORMATION);
}

void TfrmSupport::actPrintExecute()
{
    const QStringList lines = txtSupport->toPlainText().split(u'\n');
    TfrmPrint::ShowWindow(fsupportmsg::Caption, [&lines] {
        TfrmPrint::BeginPrint();
        try {
            TfrmPrint::PrintSource(fsupportmsg::Caption, lines, true);
        } catch (...) {
            TfrmPrint::EndPrint();
            throw;
        }
        TfrmPrint::EndPrint();
    });
    activateWindow();
}

int TfrmSupport::ShowWindow()
{
    TfrmSupport window(MainWindowWidget());
    return ExecModal(window);
}
