#include "workbench/tools/fcomment.h"

#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "controls/fxlssql.h"
#include "platform/db/query.h"
#include "platform/excel/newworkbook.h"
#include "shell/forms/clipboardcopy.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kleditorsettings.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/sqlquoting.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/rmemo.h"
#include "workbench/tools/commentscan.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace fcommentmsg {
const QString Title = QStringLiteral("コメントチェック");
const QString Description = QStringLiteral("ソースからコメント行のみ抽出し一覧表示します。※不要なコメントの消し忘れや、"
                                           "コメント規約の確認などに使用することができます。");
const QString Refresh = QStringLiteral("最新(&R)");
const QString RefreshHint = QStringLiteral("一覧の内容を最新の状態に更新します。");
const QString Output = QStringLiteral("出力(&P)");
const QString OutputHint = QStringLiteral("表の結果を外部に出力します。");
const QString Excel = QStringLiteral("Excel出力(&E)");
const QString ExcelHint = QStringLiteral("エクセル出力");
const QString Copy = QStringLiteral("クリップボード出力(&C)");
const QString CopyHint = QStringLiteral("表の内容をクリップボードにコピーします。");
const QString Exit = QStringLiteral("終了(&X)");
const QString ExitHint = QStringLiteral("終了");
const QString ShowSource = QStringLiteral("ソースを表示(&V)");
const QString ShowSourceHint = QStringLiteral("該当のソースを表示します。");
const QString NoComment = QStringLiteral("（コメントはありません）");
const QStringList Headings = { QStringLiteral("プログラム名"), QStringLiteral("タイプ"), QStringLiteral("行番号"),
    QStringLiteral("コメント") };
const QString Written = QStringLiteral("ファイルに出力しました。");
} // namespace fcommentmsg

namespace fcommentsql {
const QString Source = QStringLiteral(
    "SELECT LINE, TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY LINE");
const QString SourceLiteral
    = QStringLiteral("SELECT LINE, TEXT FROM ALL_SOURCE WHERE OWNER = %1 AND NAME = %2 AND TYPE = %3 ORDER BY LINE");
} // namespace fcommentsql

namespace fcommentconst {
const QString SettingsName = QStringLiteral("COMMENT");
const QString WorkbookName = QStringLiteral("COMMENT");
constexpr int Picture = 88;
constexpr int LiteralFormVersion = 120100;
constexpr qint64 WideBindClientVersion = 900000000;
constexpr int NameRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
constexpr int OwnerRole = Qt::UserRole + 2;
constexpr int StateRole = Qt::UserRole + 3;
enum { colName, colType, colLine, colComment };

// The comment cell: the comment parts green, the code black, the empty mark red.
class TCommentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
        const QString text = index.data().toString();
        painter->save();
        painter->setFont(option.font);
        QRect area = option.rect.adjusted(2, 0, 0, 0);
        if (text == fcommentmsg::NoComment) {
            painter->setPen(Qt::red);
            painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, text);
        } else {
            const int state = index.siblingAtColumn(colName).data(fcommentconst::StateRole).toInt();
            for (const TCommentPiece& piece : CommentPieces(text, state, GlobalEditorProp().caret.tabSpaceCount)) {
                painter->setPen(piece.Comment ? QColor(Qt::darkGreen) : QColor(Qt::black));
                painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, piece.Text);
                area.setLeft(area.left() + option.fontMetrics.horizontalAdvance(piece.Text));
            }
        }
        painter->restore();
    }
};

QString cellText(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}
} // namespace fcommentconst

using fcommentconst::colComment;
using fcommentconst::colLine;
using fcommentconst::colName;
using fcommentconst::colType;

void OpenCommentCheck(QWidget* connectionWindow)
{
    auto* owner = qobject_cast<TfrmObject*>(connectionWindow);
    if (!owner || owner->SelectedObjectCount() == 0)
        return;
    TklForm::Create<TfrmComment>(owner);
}

TfrmComment::TfrmComment(QWidget* AOwner)
    : TklForm(AOwner)
{
    setObjectName(QStringLiteral("frmComment"));
    setWindowTitle(fcommentmsg::Title);
    resize(640, 400);
    setupUi();
    if (auto* owner = qobject_cast<TfrmObject*>(AOwner))
        for (const TObjectPane::TSelectedObject& object : owner->ObjectPane()->SelectedObjects())
            ProgramList.append({ object.Name, object.Owner, object.Item->text(2), object.Kind });
}

void TfrmComment::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tolCmd = new QToolBar(this);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto command = [this](int picture, const QString& caption, const QString& hint) {
        auto* action = new QAction(MainWindowPicture(picture), caption, this);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        return action;
    };
    actRefresh = command(16, fcommentmsg::Refresh, fcommentmsg::RefreshHint);
    actExcel = command(44, fcommentmsg::Excel, fcommentmsg::ExcelHint);
    actCopy = command(21, fcommentmsg::Copy, fcommentmsg::CopyHint);
    actExit = command(42, fcommentmsg::Exit, fcommentmsg::ExitHint);
    tolCmd->addAction(actRefresh);
    auto* outputMenu = new QMenu(this);
    outputMenu->addActions({ actExcel, actCopy });
    btnOutput = new QToolButton(tolCmd);
    btnOutput->setText(fcommentmsg::Output);
    btnOutput->setToolTip(fcommentmsg::OutputHint);
    btnOutput->setIcon(MainWindowPicture(36));
    btnOutput->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnOutput->setMenu(outputMenu);
    btnOutput->setPopupMode(QToolButton::InstantPopup);
    tolCmd->addWidget(btnOutput);
    tolCmd->addAction(actExit);
    layout->addWidget(tolCmd);
    auto* description = new QLabel(fcommentmsg::Description, this);
    description->setWordWrap(true);
    layout->addWidget(description);

    grdComment = new QTableWidget(this);
    grdComment->setObjectName(QStringLiteral("grdComment"));
    grdComment->setColumnCount(4);
    grdComment->setHorizontalHeaderLabels(fcommentmsg::Headings);
    grdComment->verticalHeader()->hide();
    // the comment column takes what the other three leave
    grdComment->setColumnWidth(colName, 150);
    grdComment->setColumnWidth(colType, 100);
    grdComment->setColumnWidth(colLine, 50);
    grdComment->horizontalHeader()->setStretchLastSection(true);
    grdComment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdComment->setSelectionMode(QAbstractItemView::SingleSelection);
    grdComment->setItemDelegateForColumn(colComment, new fcommentconst::TCommentDelegate(grdComment));
    grdComment->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grdComment, 1);
    popComment = new QMenu(this);
    mnuShowSource = popComment->addAction(fcommentmsg::ShowSource);
    mnuShowSource->setStatusTip(fcommentmsg::ShowSourceHint);

    const auto bind = [this](QAction* action, void (TfrmComment::*slot)()) {
        connect(action, &QAction::triggered, this, [this, slot] { RunCommand([this, slot] { (this->*slot)(); }); });
    };
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand([this] { Reload(this); }); });
    bind(actExcel, &TfrmComment::ExcelOutput);
    bind(actCopy, &TfrmComment::ClipboardOutput);
    bind(mnuShowSource, &TfrmComment::ShowSource);
    connect(actExit, &QAction::triggered, this, [this] { FormFrame()->close(); });
    connect(grdComment, &QTableWidget::cellDoubleClicked, this, [this] { RunCommand([this] { ShowSource(); }); });
    connect(grdComment, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTableWidgetItem* item = grdComment->itemAt(at))
            grdComment->setCurrentItem(item);
        popComment->popup(grdComment->viewport()->mapToGlobal(at));
    });
}

TfrmObject& TfrmComment::Connection() const
{
    return *qobject_cast<TfrmObject*>(OwnerForm());
}

void TfrmComment::FormCreate()
{
    CreateTaskButton();
    SetFormImage(this, fcommentconst::Picture);
    Reload(this);
}

void TfrmComment::LoadFormSettings()
{
    TklRegistry reg;
    if (reg.openKey(FormSettingsKey(fcommentconst::SettingsName), true))
        ReadFormSize(reg);
}

void TfrmComment::SaveFormSettings()
{
    TklRegistry reg;
    if (reg.openKey(FormSettingsKey(fcommentconst::SettingsName), true))
        WriteFormSize(reg);
}

void TfrmComment::Reload(QObject*)
{
    const TSqlWaitCursor wait;
    const QString connection = ConnectionText(Connection().MainConnection().params());
    setWindowTitle(fcommentmsg::Title + QStringLiteral(" - ") + connection);
    SetTaskCaption(connection);
    grdComment->setRowCount(0);
    for (const TProgram& program : std::as_const(ProgramList)) {
        if (EscapePressed())
            break;
        ListProgram(program);
    }
}

void TfrmComment::ListProgram(const TProgram& program)
{
    TfrmObject& owner = Connection();
    platform::db::Query query(&owner.dbsMain);
    if (owner.DBVer < fcommentconst::LiteralFormVersion) {
        query.setBindMode(OciVersion < fcommentconst::WideBindClientVersion ? platform::db::BindMode::Ansi
                                                                            : platform::db::BindMode::Wide);
        query.setSql(fcommentsql::Source);
        query.paramByName(QStringLiteral("OWNER")).setAsString(program.Owner);
        query.paramByName(QStringLiteral("NAME")).setAsString(program.Name);
        query.paramByName(QStringLiteral("TYPE")).setAsString(program.TypeName);
    } else {
        query.setSql(fcommentsql::SourceLiteral.arg(
            QuoteLiteral(program.Owner), QuoteLiteral(program.Name), QuoteLiteral(program.TypeName)));
    }
    query.open();
    const bool zeroBase = GlobalEditorProp().leftbar.zeroBase;
    int state = csCode;
    bool first = true;
    for (; !query.eof(); query.next()) {
        const int startState = state;
        if (state == csLineComment)
            state = csCode;
        QString text = query.field(1).asString();
        if (!ScanCommentLine(text, state))
            continue;
        if (text.endsWith(u'\n'))
            text.chop(1);
        bool integer = false;
        const int line = query.field(0).asString().toInt(&integer);
        const QString lineText = integer ? QString::number(zeroBase ? line - 1 : line) : QStringLiteral("0");
        AddRow(program, lineText, text, startState == csLineComment ? csCode : startState, first);
        first = false;
    }
    query.close();
    if (first)
        AddRow(program, QStringLiteral("-"), fcommentmsg::NoComment, csCode, true);
}

void TfrmComment::AddRow(const TProgram& program, const QString& line, const QString& text, int startState, bool first)
{
    const int row = grdComment->rowCount();
    grdComment->insertRow(row);
    const QStringList cells = { first ? program.Name : QString(), first ? program.TypeName : QString(), line, text };
    for (int column = 0; column < cells.size(); ++column)
        grdComment->setItem(row, column, new QTableWidgetItem(cells[column]));
    QTableWidgetItem* hidden = grdComment->item(row, colName);
    hidden->setData(fcommentconst::NameRole, program.Name);
    hidden->setData(fcommentconst::KindRole, program.Kind);
    hidden->setData(fcommentconst::OwnerRole, program.Owner);
    hidden->setData(fcommentconst::StateRole, startState);
}

void TfrmComment::ShowSource()
{
    const int row = grdComment->currentRow();
    const QTableWidgetItem* hidden = row >= 0 ? grdComment->item(row, colName) : nullptr;
    if (!hidden)
        return;
    const QString name = hidden->data(fcommentconst::NameRole).toString();
    const QString owner = hidden->data(fcommentconst::OwnerRole).toString();
    const int kind = hidden->data(fcommentconst::KindRole).toInt();
    TfrmObject& connection = Connection();
    const QString caption = ObjectTypeName(kind) + QStringLiteral(" - ") + owner + u'.' + name + QStringLiteral(" @ ")
        + connection.dbsMain.params().database();
    QWidget* window = nullptr;
    if (TMainWindowAccess* main = MainWindow()) {
        const QWidgetList children = main->MDIChildren();
        for (auto it = children.crbegin(); it != children.crend() && !window; ++it)
            if ((*it)->windowTitle() == caption)
                window = *it;
        if (window)
            main->ShowChildWindow(window);
    }
    if (!window)
        window = connection.OpenObject(kind, owner, name, omSource, false, 0);
    bool integer = false;
    const int line = grdComment->item(row, colLine)->text().toInt(&integer);
    if (!window || !integer)
        return;
    if (auto* frame = window->findChild<TfraMemo*>(QStringLiteral("fraMemo")))
        frame->txtSQL->Jump(line);
}

QList<QStringList> TfrmComment::GridTexts() const
{
    QList<QStringList> rows { fcommentmsg::Headings };
    for (int row = 0; row < grdComment->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grdComment->columnCount(); ++column)
            cells.append(fcommentconst::cellText(grdComment->item(row, column)->text()));
        rows.append(cells);
    }
    return rows;
}

void TfrmComment::ExcelOutput()
{
    const QString file = AskExcelFileName(fcommentconst::WorkbookName);
    if (file.isEmpty())
        return;
    {
        const TSqlWaitCursor wait;
        platform::excel::NewWorkbook book(file, QStringLiteral("Sheet1"), true);
        book.setColumnWidth(colComment, 100);
        const QList<QStringList> rows = GridTexts();
        for (int row = 0; row < rows.size(); ++row)
            for (int column = 0; column < rows[row].size(); ++column)
                book.write(row, column, platform::excel::CellValue::ofText(rows[row][column]));
        book.save();
    }
    GlobalOption.ExcelDir = QFileInfo(file).absolutePath() + u'/';
    ShowWrittenWorkbook(fcommentmsg::Written, file);
}

void TfrmComment::ClipboardOutput()
{
    const std::optional<QChar> separator = clipboardcopy::AskSeparator();
    if (!separator)
        return;
    const QList<QStringList> rows = GridTexts();
    QString text;
    {
        const TLoopMessage progress;
        for (int row = 1; row < rows.size(); ++row) {
            progress.Show(row, int(rows.size()) - 1);
            if (EscapePressed())
                break;
            text += rows[row].join(*separator) + QStringLiteral("\r\n");
        }
    }
    clipboardcopy::Put(text);
}
