#include "admin/database/parameterpage.h"

#include "admin/database/dbsql.h"
#include "admin/ftoolwindow.h"
#include "admin/parametervalues.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"
#include "shell/formattext.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace parameterpagemsg {
const QString Find = QStringLiteral("検索");
const QString ChangePrompt = QStringLiteral("の値を変更します。");
} // namespace parameterpagemsg

constexpr int kParameterFindPicture = 23;
const QStringList kParameterColumns
    = { QStringLiteral("No."), QStringLiteral("パラメータ名"), QStringLiteral("値"), QStringLiteral("変更") };
constexpr int kNameColumn = 1;
constexpr int kValueColumn = 2;
constexpr int kModifiableColumn = 3;

} // namespace

TParameterPage::TParameterPage(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
}

void TParameterPage::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlFind = new QWidget(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* find = new QHBoxLayout(pnlFind);
    find->setContentsMargins(2, 2, 2, 2);
    txtFind = new QLineEdit(pnlFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    btnFind = new QToolButton(pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setIcon(MainWindowPicture(kParameterFindPicture));
    btnFind->setToolTip(parameterpagemsg::Find);
    find->addWidget(txtFind);
    find->addWidget(btnFind);
    find->addStretch(1);
    layout->addWidget(pnlFind);
    lstParameter = new TklListView(this);
    lstParameter->setObjectName(QStringLiteral("lstParameter"));
    lstParameter->setRootIsDecorated(false);
    lstParameter->setSelectionMode(QAbstractItemView::SingleSelection);
    lstParameter->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstParameter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstParameter->setHeaderLabels(kParameterColumns);
    lstParameter->setColumnWidth(kNameColumn, 250);
    lstParameter->setColumnWidth(kValueColumn, 180);
    lstParameter->installEventFilter(this);
    layout->addWidget(lstParameter, 1);
    qryParameter = new TklQuery(this);
    qryParameter->setObjectName(QStringLiteral("qryParameter"));
    connect(btnFind, &QToolButton::clicked, this, &TParameterPage::ReloadRequested);
    connect(txtFind, &QLineEdit::returnPressed, this, &TParameterPage::ReloadRequested);
}

void TParameterPage::Load()
{
    FSavedFind = txtFind->text();
    const QString find = FSavedFind.toUpper();
    lstParameter->setUpdatesEnabled(false);
    lstParameter->clear();
    const auto done = qScopeGuard([this] {
        qryParameter->close();
        lstParameter->setUpdatesEnabled(true);
    });
    try {
        qryParameter->setSql(dbsql::Parameter);
        for (qryParameter->open(); !qryParameter->eof(); qryParameter->next()) {
            const QString name = qryParameter->field(1).asString();
            if (!find.isEmpty() && !name.toUpper().contains(find))
                continue;
            auto* item = new QTreeWidgetItem(lstParameter,
                { FormatText(QStringLiteral("%4d"), { qryParameter->field(0).asInteger() }), name,
                    qryParameter->field(2).asString(),
                    parametervalues::ModifiabilityText(qryParameter->field(3).asString()) });
            item->setData(0, Qt::UserRole, qryParameter->field(4).asString());
        }
    } catch (const platform::db::DatabaseError&) {
        TfrmToolWindow::ShowPrivilegeWarning();
    }
    lstParameter->CustomSort();
}

bool TParameterPage::lstParameterDblClick(TfrmObject& connection)
{
    QTreeWidgetItem* item = lstParameter->currentItem();
    if (!item || !item->isSelected() || parametervalues::IsFixed(item->text(kModifiableColumn)))
        return false;
    const QString name = item->text(kNameColumn);
    QString value = item->text(kValueColumn);
    if (!InputDialog(ApplicationTitle, name + parameterpagemsg::ChangePrompt, value, false))
        return false;
    connection.ExecuteSQL(
        dbsql::SetParameter(name, parametervalues::SqlValue(item->data(0, Qt::UserRole).toString(), value),
            parametervalues::IsDeferred(item->text(kModifiableColumn))));
    return true;
}

QString TParameterPage::CopyText() const
{
    const QTreeWidgetItem* item = lstParameter->currentItem();
    if (!item || !item->isSelected())
        return {};
    return item->text(0) + u'\t' + item->text(kNameColumn) + u'\t' + item->text(kValueColumn) + u'\t'
        + item->text(kModifiableColumn);
}

bool TParameterPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstParameter && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            emit ChangeRequested();
            return true;
        }
        if (key->key() == Qt::Key_C && key->modifiers().testFlag(Qt::ControlModifier) && !CopyText().isEmpty()) {
            QGuiApplication::clipboard()->setText(CopyText());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
