#include "connections/matrix/fmatrix.h"

#include "connections/fobject.h"
#include "connections/matrix/matrixsql.h"
#include "connections/matrix/matrixworkbook.h"
#include "connections/objectpane.h"
#include "controls/fxlssql.h"
#include "controls/klgrid.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/forms/clipboardcopy.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/kldict.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klregistry.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace fmatrixmsg {
const QString Caption = QStringLiteral("マトリックス表");
const QString Menu = QStringLiteral("マトリックス表(&O)");
const QString ReferredPage = QStringLiteral("OBJECT＼被参照");
const QString ReferringPage = QStringLiteral("OBJECT＼参照");
const QString FieldPage = QStringLiteral("項目＼表");
const QString Written = QStringLiteral("ファイルが出力されました。");
const QString WorkbookName = QStringLiteral("MATRIX");
} // namespace fmatrixmsg

namespace fmatrixui {

struct TMatrixAction
{
    QAction* TfrmMatrix::*Member;
    const char* Name;
    const char* Caption;
    const char* Hint;
    int Picture;
};
const TMatrixAction kMatrixActions[] = {
    { &TfrmMatrix::actRefresh, "actRefresh", "最新(&R)", "表の内容を最新の状態に更新します。", 16 },
    { &TfrmMatrix::actOutput, "actOutput", "出力(&O)", "表の内容を外部に出力します。", 36 },
    { &TfrmMatrix::actExcel, "actExcel", "Excel出力(&E)", "表の内容をExcelファイルに出力します。", 44 },
    { &TfrmMatrix::actCopy, "actCopy", "クリップボード出力(&C)", "表の内容をクリップボードにコピーします。", 21 },
    { &TfrmMatrix::actExit, "actExit", "終了(&X)", "画面を閉じます。", 42 },
};

constexpr int kWindowPicture = 1;
constexpr int kCellSize = 18;
constexpr int kButtonWidth = 78;
constexpr int kPictureSize = 16;

// The header cells of the matrix: the selected objects' names with their pictures down the first column, the
// related objects' owners and names (with pictures) turned upwards along the first two rows.
class TMatrixCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int col = index.column();
        if (row >= TDependencyMatrix::Headers && col >= TDependencyMatrix::Headers) {
            QStyleOptionViewItem centred = option;
            centred.displayAlignment = Qt::AlignCenter;
            QStyledItemDelegate::paint(painter, centred, index);
            return;
        }
        const QRect r = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QVariant picture = index.data(Qt::UserRole);
        painter->save();
        painter->fillRect(r, option.palette.color(QPalette::Button));
        painter->setPen(option.palette.color(QPalette::ButtonText));
        if (col == 0 && row > 0) {
            if (picture.isValid())
                MainWindowPicture(picture.toInt())
                    .paint(painter, QRect(r.left() + 2, r.top(), kPictureSize, kPictureSize));
            painter->drawText(r.adjusted(20, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        } else if (row < TDependencyMatrix::Headers && col > 0) {
            const int above = row == 0 ? 2 : 22;
            if (picture.isValid())
                MainWindowPicture(picture.toInt())
                    .paint(painter, QRect(r.left() + 1, r.bottom() - 19, kPictureSize, kPictureSize));
            painter->translate(r.left() + 2, r.bottom() - above);
            painter->rotate(-90);
            painter->drawText(
                QRect(0, 0, std::max(0, r.height() - above), r.width() - 2), Qt::AlignLeft | Qt::AlignTop, text);
        } else {
            painter->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter->restore();
    }
};

} // namespace fmatrixui

} // namespace

TfrmMatrix::TfrmMatrix(QWidget* AOwner)
    : TklForm(AOwner)
{
    setObjectName(QStringLiteral("frmMatrix"));
    setupUi();
}

void TfrmMatrix::setupUi()
{
    for (const fmatrixui::TMatrixAction& def : fmatrixui::kMatrixActions) {
        auto* action = new QAction(MainWindowPicture(def.Picture), QString::fromUtf8(def.Caption), this);
        action->setObjectName(QLatin1String(def.Name));
        action->setToolTip(QString::fromUtf8(def.Hint));
        action->setStatusTip(QString::fromUtf8(def.Hint));
        this->*def.Member = action;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* menuBar = new QMenuBar(this);
    mnuObject = menuBar->addMenu(fmatrixmsg::Menu);
    mnuObject->setObjectName(QStringLiteral("mnuObject"));
    mnuObject->addActions({ actExcel, actCopy });
    layout->setMenuBar(menuBar);
    popOutput = new QMenu(this);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    popOutput->addActions({ actExcel, actCopy });

    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->setIconSize(QSize(fmatrixui::kPictureSize, fmatrixui::kPictureSize));
    tolCmd->addActions({ actRefresh, actOutput, actExit });
    btnOutput = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput));
    for (QAction* action : tolCmd->actions()) {
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(fmatrixui::kButtonWidth);
    }
    layout->addWidget(tolCmd);

    pagMatrix = new QTabWidget(this);
    pagMatrix->setObjectName(QStringLiteral("pagMatrix"));
    const auto page = [this](const char* name, const QString& caption) {
        auto* tab = new QWidget(pagMatrix);
        tab->setObjectName(QLatin1String(name));
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        pagMatrix->addTab(tab, caption);
        return tab;
    };
    tabObject2 = page("tabObject2", fmatrixmsg::ReferredPage);
    tabObject1 = page("tabObject1", fmatrixmsg::ReferringPage);
    tabField = page("tabField", fmatrixmsg::FieldPage);
    layout->addWidget(pagMatrix);

    grdMatrix = new TklStringGrid(tabObject2);
    grdMatrix->setObjectName(QStringLiteral("grdMatrix"));
    grdMatrix->setItemDelegate(new fmatrixui::TMatrixCellDelegate(grdMatrix));
    grdMatrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMatrix->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grdMatrix->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grdMatrix->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grdMatrix->horizontalHeader()->setDefaultSectionSize(fmatrixui::kCellSize);
    grdMatrix->horizontalHeader()->setMinimumSectionSize(1);
    grdMatrix->verticalHeader()->setDefaultSectionSize(fmatrixui::kCellSize);
    grdMatrix->verticalHeader()->setMinimumSectionSize(1);
    grdMatrix->setFixedRows(TDependencyMatrix::Headers);
    grdMatrix->setFixedCols(TDependencyMatrix::Headers);
    tabObject2->layout()->addWidget(grdMatrix);

    qryLenSem = new TklQuery(this);
    qryLenSem->setObjectName(QStringLiteral("qryLenSem"));

    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand([this] { Reload(actRefresh); }); });
    connect(actOutput, &QAction::triggered, this, [this] {
        QWidget* under = btnOutput ? static_cast<QWidget*>(btnOutput) : tolCmd;
        popOutput->popup(under->mapToGlobal(QPoint(0, under->height())));
    });
    connect(actExcel, &QAction::triggered, this, [this] { RunCommand([this] { actExcelExecute(); }); });
    connect(actCopy, &QAction::triggered, this, [this] { RunCommand([this] { actCopyExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { FormFrame()->close(); });
    connect(pagMatrix, &QTabWidget::currentChanged, this, [this] { RunCommand([this] { pagMatrixChange(); }); });
    resize(640, 480);
}

void TfrmMatrix::FormCreate()
{
    CreateTaskButton();
    SetFormImage(this, fmatrixui::kWindowPicture);
    L_bAccessDbaTable = CheckDbaTableAccess();
    Reload(this);
}

TfrmObject& TfrmMatrix::Connection() const
{
    return *qobject_cast<TfrmObject*>(OwnerForm());
}

bool TfrmMatrix::CheckDbaTableAccess()
{
    try {
        Connection().OpenSQL(matrixsql::AccessProbe).close();
        return true;
    } catch (const platform::db::DatabaseError&) {
        return false;
    }
}

void TfrmMatrix::LoadFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(QStringLiteral("MATRIX")), false))
        return;
    ReadFormSize(reg);
    reg.closeKey();
}

void TfrmMatrix::SaveFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(QStringLiteral("MATRIX")), true))
        return;
    WriteFormSize(reg);
    reg.closeKey();
}

QString TfrmMatrix::PageTitle() const
{
    return pagMatrix->tabText(pagMatrix->currentIndex());
}

void TfrmMatrix::pagMatrixChange()
{
    QWidget* page = pagMatrix->currentWidget();
    grdMatrix->setParent(page);
    page->layout()->addWidget(grdMatrix);
    grdMatrix->show();
    Reload(pagMatrix);
}

void TfrmMatrix::Reload(QObject*)
{
    TfrmObject& owner = Connection();
    const QString connection = ConnectionText(owner.MainConnection().params());
    setWindowTitle(fmatrixmsg::Caption + QStringLiteral(" - ") + connection);
    SetTaskCaption(connection);

    FMatrix = TDependencyMatrix();
    const TSqlWaitCursor wait;
    const auto finish = qScopeGuard([this] {
        ShowMatrix();
        if (MainWindow())
            MainWindow()->SetDefMessage();
    });
    const QString semantics = GetNlsLengthSemantics(*qryLenSem);
    const QWidget* page = pagMatrix->currentWidget();
    const QList<TObjectPane::TSelectedObject> selected = owner.ObjectPane()->SelectedObjects();
    const TLoopMessage progress;
    for (int i = 0; i < selected.size(); ++i) {
        progress.Show(i + 1, int(selected.size()));
        if (EscapePressed())
            break;
        const TObjectPane::TSelectedObject& object = selected[i];
        if (page == tabField) {
            const int col = FMatrix.AddObjectColumn(object.Owner, object.Name, object.Kind);
            AddFields(col, object.Owner, object.Name, object.Kind, semantics);
        } else {
            const int row = FMatrix.AddObjectRow(object.Owner, object.Name, object.Kind);
            AddRelated(row, object.Owner, object.Name, ObjectTypeName(object.Kind), page == tabObject1);
        }
    }
}

void TfrmMatrix::AddRelated(
    int row, const QString& owner, const QString& name, const QString& kindName, bool references)
{
    const bool allSchemas = Connection().DBAMODE && L_bAccessDbaTable;
    const QString sql = references ? matrixsql::References(allSchemas) : matrixsql::Referrers(allSchemas);
    platform::db::Query& query = Connection().OpenSQL(sql, { owner, name, kindName });
    for (; !query.eof(); query.next())
        FMatrix.MarkRelated(
            row, query.field(0).asString(), query.field(1).asString(), ObjectTypeCode(query.field(2).asString()));
    query.close();
}

void TfrmMatrix::AddFields(int col, const QString& owner, const QString& name, int kind, const QString& semantics)
{
    QStringList keyColumns;
    {
        platform::db::Query& query = Connection().OpenSQL(matrixsql::PrimaryKeyColumns, { owner, name });
        for (; !query.eof(); query.next())
            keyColumns.append(query.field(0).asString());
        query.close();
    }
    platform::db::Query& query = Connection().OpenSQL(matrixsql::Columns(Connection(), kind), { owner, name });
    for (; !query.eof(); query.next()) {
        TColumnSizeValues values;
        values.DATA_LENGTH = query.field(2).value();
        values.DATA_PRECISION = query.field(3).value();
        values.DATA_SCALE = query.field(4).value();
        values.CHAR_LENGTH = query.field(5).value();
        values.CHAR_USED = query.field(6).asString();
        const QString columnName = query.field(0).asString();
        const QString dataType = query.field(1).asString();
        const QString size = ColumnSizeText(dataType, values, semantics);
        FMatrix.MarkField(col, columnName, size.isEmpty() ? dataType : dataType + u'(' + size + u')',
            keyColumns.contains(columnName));
    }
    query.close();
}

void TfrmMatrix::ShowMatrix()
{
    FMatrix.Pad();
    grdMatrix->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] {
        grdMatrix->setUpdatesEnabled(true);
        grdMatrix->viewport()->update();
    });
    grdMatrix->setRowCount(FMatrix.RowCount());
    grdMatrix->setColCount(FMatrix.ColCount());
    const QFontMetrics metrics(font());
    int row0 = 0;
    int row1 = 0;
    int col0 = 0;
    int col1 = 0;
    for (int row = 0; row < FMatrix.RowCount(); ++row) {
        for (int col = 0; col < FMatrix.ColCount(); ++col) {
            const TMatrixCell& cell = FMatrix.Cell(col, row);
            QTableWidgetItem* item = grdMatrix->item(row, col);
            item->setText(cell.Text);
            item->setData(Qt::UserRole, cell.Picture >= 0 ? QVariant(cell.Picture) : QVariant());
            if (cell.Text.isEmpty() || (row >= TDependencyMatrix::Headers && col >= TDependencyMatrix::Headers))
                continue;
            const int width = metrics.horizontalAdvance(cell.Text);
            if (row == 0 && col > 0)
                row0 = std::max(row0, width + 6);
            else if (row == 1 && col > 0)
                row1 = std::max(row1, width + 26);
            else if (col == 0 && row > 0)
                col0 = std::max(col0, width + 26);
            else if (col == 1 && row > 0)
                col1 = std::max(col1, width + 6);
        }
    }
    grdMatrix->setRowHeight(0, std::max(grdMatrix->rowHeight(0), row0));
    grdMatrix->setRowHeight(1, std::max(grdMatrix->rowHeight(1), row1));
    grdMatrix->setColumnWidth(0, std::max(grdMatrix->columnWidth(0), col0));
    grdMatrix->setColumnWidth(1, std::max(grdMatrix->columnWidth(1), col1));
}

void TfrmMatrix::actCopyExecute()
{
    const std::optional<QChar> separator = clipboardcopy::AskSeparator();
    if (!separator)
        return;
    QString text;
    {
        const TSqlWaitCursor wait;
        const TLoopMessage progress;
        for (int row = 0; row < FMatrix.RowCount(); ++row) {
            progress.Show(row + 1, FMatrix.RowCount());
            if (EscapePressed())
                break;
            text += FMatrix.RowText(row, *separator) + QStringLiteral("\r\n");
        }
    }
    clipboardcopy::Put(text);
}

void TfrmMatrix::actExcelExecute()
{
    const QString target = AskExcelFileName(fmatrixmsg::WorkbookName);
    if (target.isEmpty())
        return;
    const TMatrixTemplate form { GlobalOption.ExcelFormMatrix, GlobalOption.ExcelMatrixRow,
        GlobalOption.ExcelMatrixCol };
    {
        const TSqlWaitCursor wait;
        const TLoopMessage progress;
        WriteMatrixWorkbook(FMatrix, PageTitle(), target, form, [&progress](int row, int rows) {
            progress.Show(row + 1, rows);
            return !EscapePressed();
        });
    }
    GlobalOption.ExcelDir = QFileInfo(target).absolutePath() + u'/';
    ShowWrittenWorkbook(fmatrixmsg::Written, target);
}
