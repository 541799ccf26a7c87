#include "workbench/fexecscr.h"
#include "shell/forms/sqlwaitcursor.h"

#include "connections/fobject.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"
#include "workbench/fsql.h"
#include "workbench/scriptrunner.h"

#include "controls/klfilelist.h"
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

namespace fexecscrmsg {
const QString Caption = QStringLiteral("スクリプト実行");
const QString CaptionPrefix = QStringLiteral("スクリプト実行 - ");
const QString DatabaseLabel = QStringLiteral("　データベース");
const QString Exec = QStringLiteral("実行(&E)");
const QString ExecHint = QStringLiteral("実行|選択したスクリプトファイルを実行します。");
const QString Exit = QStringLiteral("終了(&X)");
const QString Up = QStringLiteral("上に移動");
const QString Down = QStringLiteral("下に移動");
const QString Delete = QStringLiteral("削除");
const QString Select = QStringLiteral("≪");
const QString SelectHint = QStringLiteral("選択|選択中のスクリプトを実行予定リストに追加します。");
const QString FolderLabel = QStringLiteral("ファイルの場所");
const QString HowToRun
    = QStringLiteral("ファイルをダブルクリックするか選択して「≪」を押すと、左の実行予定リストに追加されます。"
                     "ファイルの中の文は「/」だけの行で区切って下さい。");
const QString WindowMenu = QStringLiteral("スクリプト実行(&O)");
const QString Confirm = QStringLiteral("スクリプトを実行しますか？");
const QString DeleteClean = QStringLiteral("正常終了したスクリプトをリストから削除する");
const QString StopOnError = QStringLiteral("エラーが発生した時点で処理を中断する");
const QString Finished = QStringLiteral("スクリプトの実行を終了しました。");
const QString FinishedWithErrors = QStringLiteral("スクリプトの実行を終了しました。\r\n( %1個のエラーが発生しました )");
const QString OneRowOnly = QStringLiteral("同時に複数行を移動する事は出来ません。１行だけ選択して下さい。");
} // namespace fexecscrmsg

const QString kExecScriptSettingsKey = QStringLiteral("EXECSCRIPT");
constexpr int kMarkRole = Qt::UserRole + 1;
// The row mark of an error line in the log.
constexpr platform::editorkit::TRowMarks kErrorMark = 1 << 1;

} // namespace

TfrmExecScript* TfrmExecScript::ShowWindow(QWidget* AOwner)
{
    return TklForm::Create<TfrmExecScript>(AOwner);
}

TfrmExecScript::TfrmExecScript(QWidget* AOwner)
    : TklForm(AOwner)
{
    setObjectName(QStringLiteral("frmExecScript"));
    setWindowTitle(fexecscrmsg::Caption);
    resize(800, 600);
    setAcceptDrops(true);
    setupUi();
}

void TfrmExecScript::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto add = [this](QToolBar* toolBar, const QString& caption, int picture, void (TfrmExecScript::*handler)()) {
        QAction* action = new QAction(MainWindowPicture(picture), caption, this);
        if (toolBar)
            toolBar->addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    actExec = add(tolCmd, fexecscrmsg::Exec, 28, &TfrmExecScript::actExecExecute);
    actExec->setToolTip(fexecscrmsg::ExecHint.section(u'|', 0, 0));
    actExec->setStatusTip(fexecscrmsg::ExecHint.section(u'|', 1));
    actExit = new QAction(MainWindowPicture(42), fexecscrmsg::Exit, this);
    tolCmd->addAction(actExit);
    connect(actExit, &QAction::triggered, this, [this] { FormFrame()->close(); });
    auto* small = new QToolBar(this);
    actUp = add(small, fexecscrmsg::Up, 35, &TfrmExecScript::actUpExecute);
    actDown = add(small, fexecscrmsg::Down, 36, &TfrmExecScript::actDownExecute);
    actDelete = add(small, fexecscrmsg::Delete, 41, &TfrmExecScript::actDeleteExecute);
    bar->addWidget(tolCmd);
    bar->addWidget(small);
    bar->addWidget(new QLabel(fexecscrmsg::DatabaseLabel, this));
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumWidth(200);
    connect(cmbDBName, &QComboBox::activated, this, &TfrmExecScript::cmbDBNameChange);
    bar->addWidget(cmbDBName);
    bar->addStretch(1);
    layout->addLayout(bar);

    splLog = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splLog, 1);
    pnlHeader = new QSplitter(Qt::Horizontal, splLog);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setMinimumHeight(30);
    lstScript = new QListWidget(pnlHeader);
    lstScript->setObjectName(QStringLiteral("lstScript"));
    lstScript->setMinimumWidth(30);
    lstScript->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(lstScript, &QListWidget::itemDoubleClicked, this, &TfrmExecScript::OpenSelectedScripts);
    connect(lstScript, &QListWidget::itemSelectionChanged, this, &TfrmExecScript::UpdateCommands);

    auto* pnlFile = new QWidget(pnlHeader);
    pnlFile->setObjectName(QStringLiteral("pnlFile"));
    auto* fileLayout = new QVBoxLayout(pnlFile);
    fileLayout->setContentsMargins(1, 1, 1, 1);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(fexecscrmsg::FolderLabel, pnlFile));
    cmbFolder = new QComboBox(pnlFile);
    cmbFolder->setObjectName(QStringLiteral("cmbFolder"));
    cmbFolder->setEditable(true);
    connect(cmbFolder, &QComboBox::activated, this, [this] { SetFolder(cmbFolder->currentText()); });
    folderRow->addWidget(cmbFolder, 1);
    actSelect = new QAction(fexecscrmsg::Select, this);
    actSelect->setToolTip(fexecscrmsg::SelectHint.section(u'|', 0, 0));
    actSelect->setStatusTip(fexecscrmsg::SelectHint.section(u'|', 1));
    connect(actSelect, &QAction::triggered, this, &TfrmExecScript::actSelectExecute);
    auto* selectButton = new QToolButton(pnlFile);
    selectButton->setDefaultAction(actSelect);
    folderRow->addWidget(selectButton);
    fileLayout->addLayout(folderRow);
    L_FileModel = new TklFileListModel(this);
    L_FileModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
    lstFile = new QTreeView(pnlFile);
    lstFile->setObjectName(QStringLiteral("lstFile"));
    lstFile->setModel(L_FileModel);
    lstFile->setRootIsDecorated(false);
    lstFile->setItemsExpandable(false);
    lstFile->setSortingEnabled(true);
    lstFile->sortByColumn(0, Qt::AscendingOrder);
    lstFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(lstFile, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (L_FileModel->isDir(index))
            SetFolder(L_FileModel->filePath(index));
        else
            actSelectExecute();
    });
    connect(lstFile->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmExecScript::UpdateCommands);
    fileLayout->addWidget(lstFile, 1);
    auto* howToRun = new QLabel(fexecscrmsg::HowToRun, pnlFile);
    howToRun->setObjectName(QStringLiteral("lblHowToRun"));
    howToRun->setWordWrap(true);
    fileLayout->addWidget(howToRun);

    txtLog = new TklMemo(splLog);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setBraceMatching(QsciScintilla::NoBraceMatch);

    qryExec = new TklQuery(this);
    qryExec->setObjectName(QStringLiteral("qryExec"));
    qryExec->setParamCreation(false);
}

void TfrmExecScript::FormCreate()
{
    SetFormImage(this, 11);
    CreateTaskButton();
    if (MainWindow()) {
        cmbDBName->addItems(MainWindow()->DBNames());
        cmbDBName->setCurrentIndex(cmbDBName->findText(MainWindow()->ConnectionName(OwnerForm())));
    }
    cmbDBNameChange();
    SetFolder(GlobalOption.ScrExecDir.isEmpty() || !QFileInfo(GlobalOption.ScrExecDir).isDir()
            ? QDir::homePath()
            : GlobalOption.ScrExecDir);
    UpdateCommands();
}

void TfrmExecScript::SetFolder(const QString& folder)
{
    const QString path = QDir(folder).absolutePath();
    L_FileModel->setRootPath(path);
    lstFile->setRootIndex(L_FileModel->index(path));
    cmbFolder->setCurrentText(path);
}

void TfrmExecScript::cmbDBNameChange()
{
    TMainWindowAccess* main = MainWindow();
    QWidget* form = main ? main->GetDBForm(cmbDBName->currentText()) : nullptr;
    if (!form)
        return;
    SetOwnerForm(form);
    auto* owner = dynamic_cast<TklConnectionOwner*>(form);
    qryExec->close();
    qryExec->setConnection(owner ? &owner->MainConnection() : nullptr);
    setWindowTitle(fexecscrmsg::CaptionPrefix + cmbDBName->currentText());
    SetTaskCaption(cmbDBName->currentText());
}

void TfrmExecScript::DBChange(QObject*)
{
    const QString current = cmbDBName->currentText();
    cmbDBName->clear();
    if (MainWindow())
        cmbDBName->addItems(MainWindow()->DBNames());
    const int index = cmbDBName->findText(current);
    if (cmbDBName->count() == 0 || index < 0) {
        FormFrame()->close();
        return;
    }
    cmbDBName->setCurrentIndex(index);
}

void TfrmExecScript::UpdateCommands()
{
    actExec->setEnabled(lstScript->count() > 0);
    const int selected = int(lstScript->selectedItems().size());
    actUp->setEnabled(selected == 1);
    actDown->setEnabled(selected == 1);
    actDelete->setEnabled(selected > 0);
    actSelect->setEnabled(lstFile->selectionModel()->hasSelection());
}

void TfrmExecScript::UpdateExtent()
{
    UpdateCommands();
}

void TfrmExecScript::AddScripts(QStringList fileNames)
{
    fileNames.sort();
    for (const QString& name : std::as_const(fileNames))
        lstScript->addItem(name);
    UpdateExtent();
}

void TfrmExecScript::actSelectExecute()
{
    QStringList files;
    for (const QModelIndex& index : lstFile->selectionModel()->selectedRows()) {
        if (!L_FileModel->isDir(index))
            files.append(L_FileModel->filePath(index));
    }
    AddScripts(files);
}

void TfrmExecScript::MoveEntry(int by)
{
    if (lstScript->selectedItems().size() > 1) {
        ShowMessageBox(fexecscrmsg::OneRowOnly, MB_OK | MB_ICONWARNING);
        return;
    }
    const int row = lstScript->currentRow();
    const int target = row + by;
    if (row < 0 || target < 0 || target >= lstScript->count())
        return;
    QListWidgetItem* item = lstScript->takeItem(row);
    lstScript->insertItem(target, item);
    lstScript->setCurrentItem(item);
}

void TfrmExecScript::actUpExecute()
{
    MoveEntry(-1);
}

void TfrmExecScript::actDownExecute()
{
    MoveEntry(1);
}

void TfrmExecScript::actDeleteExecute()
{
    for (QListWidgetItem* item : lstScript->selectedItems())
        delete item;
    UpdateExtent();
}

bool TfrmExecScript::EntryMarked(int row) const
{
    const QListWidgetItem* item = lstScript->item(row);
    return item && item->data(kMarkRole).toBool();
}

void TfrmExecScript::OpenSelectedScripts()
{
    for (QListWidgetItem* item : lstScript->selectedItems()) {
        TfrmSQL* window = TfrmSQL::Open(OwnerForm());
        window->ShowLoadFailure(window->LoadFiles({ item->text() }));
    }
}

void TfrmExecScript::AppendLog(const QString& line, int style)
{
    const int row = txtLog->LineCount();
    txtLog->append((row > 0 || !txtLog->Text().isEmpty() ? QStringLiteral("\r\n") : QString()) + line);
    const int lineRow = txtLog->LineCount() - 1;
    if (style == int(TScriptLogStyle::Error))
        txtLog->SetListRowMarks(lineRow, kErrorMark);
    txtLog->SetRowCol(lineRow, 0);
    txtLog->ensureLineVisible(lineRow);
}

void TfrmExecScript::actExecExecute()
{
    bool deleteClean = GlobalOption.ScriptCompDel;
    bool stopOnError = GlobalOption.ScriptErrStop;
    const int answer = ShowMessageDialog(fexecscrmsg::Confirm, MB_YESNO | MB_ICONQUESTION,
        { { fexecscrmsg::DeleteClean, &deleteClean }, { fexecscrmsg::StopOnError, &stopOnError } });
    GlobalOption.ScriptCompDel = deleteClean;
    GlobalOption.ScriptErrStop = stopOnError;
    if (answer != IDYES)
        return;

    txtLog->SetText(QString());
    txtLog->setFocus();
    const int count = lstScript->count();
    int current = 0;
    TScriptRunner runner(
        *qryExec, [this](const QString& line, TScriptLogStyle style) { AppendLog(line, int(style)); },
        [&current, count] {
            if (EscapePressed())
                return false;
            if (TMainWindowAccess* main = MainWindow())
                main->SetLoopMessage(current, count);
            return true;
        });
    runner.StopOnError = stopOnError;
    {
        const TSqlWaitCursor cursor;
        const TLoopMessage progress;
        for (current = 0; current < count; ++current) {
            QListWidgetItem* item = lstScript->item(current);
            item->setData(kMarkRole, true);
            bool clean = true;
            const bool goOn = runner.RunFile(item->text(), clean);
            item->setData(kMarkRole, clean);
            if (!goOn)
                break;
        }
    }
    if (deleteClean) {
        for (int row = lstScript->count() - 1; row >= 0; --row) {
            if (EntryMarked(row))
                delete lstScript->item(row);
        }
    }
    if (runner.ErrorCount() == 0)
        ShowMessageBox(fexecscrmsg::Finished, MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(fexecscrmsg::FinishedWithErrors.arg(runner.ErrorCount()), MB_OK | MB_ICONINFORMATION);
    GlobalOption.ScrExecDir = L_FileModel->rootPath();
    UpdateExtent();
}

bool TfrmExecScript::FormKeyDown(QWidget* focused, QKeyEvent* event)
{
    if (focused == lstScript && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        OpenSelectedScripts();
        return true;
    }
    if (focused == lstScript && event->key() == Qt::Key_Delete) {
        actDeleteExecute();
        return true;
    }
    return TklForm::FormKeyDown(focused, event);
}

void TfrmExecScript::LoadFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(kExecScriptSettingsKey), true))
        return;
    ReadFormSize(reg);
    const int header = std::max(30, reg.GetInteger(QStringLiteral("HeaderHeight"), height() / 2));
    splLog->setSizes({ header, std::max(30, height() - header) });
    const int list = std::max(30, reg.GetInteger(QStringLiteral("ListWidth"), width() / 2));
    pnlHeader->setSizes({ list, std::max(30, width() - list) });
}

void TfrmExecScript::SaveFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(kExecScriptSettingsKey), true))
        return;
    WriteFormSize(reg);
    reg.writeInteger(QStringLiteral("HeaderHeight"), pnlHeader->height());
    reg.writeInteger(QStringLiteral("ListWidth"), lstScript->width());
}

void TfrmExecScript::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmExecScript::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    AddScripts(files);
}
