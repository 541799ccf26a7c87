#include "datamove/export/exportselection.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/query.h"
#include "shell/forms/klabort.h"
#include "shell/forms/sqlwaitcursor.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

namespace exportselectionmsg {
const QString ModeGroup = QStringLiteral(" エクスポート方法 ");
const QStringList Modes = { QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"),
    QStringLiteral("テーブル指定"), QStringLiteral("表領域指定") };
} // namespace exportselectionmsg

namespace exportselectionsql {
const QString Users = QStringLiteral("SELECT USERNAME FROM ALL_USERS");
const QString Tables = QStringLiteral("SELECT RTRIM(OWNER), OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'");
const QString NotInRecycleBin = QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
const QString Tablespaces = QStringLiteral("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1");
} // namespace exportselectionsql

} // namespace

TExportSelection::TExportSelection(
    QWidget& page, QVBoxLayout& layout, QLayout* fileRow, std::function<TfrmObject&()> connection)
    : TObjectLists(page)
    , FConnection(std::move(connection))
{
    auto* modes = new QGroupBox(exportselectionmsg::ModeGroup, &page);
    auto* modeRow = new QHBoxLayout(modes);
    rdoMode = new QButtonGroup(modes);
    rdoMode->setObjectName(QStringLiteral("rdoMode"));
    // no mode is chosen until the window sets one
    rdoMode->setExclusive(false);
    for (const QString& caption : exportselectionmsg::Modes) {
        auto* button = new QRadioButton(caption, modes);
        button->setAutoExclusive(false);
        rdoMode->addButton(button, rdoMode->buttons().size());
        modeRow->addWidget(button);
    }
    layout.addWidget(modes);
    if (fileRow)
        layout.addLayout(fileRow);
    layout.addLayout(Layout(), 1);

    connect(rdoMode, &QButtonGroup::idClicked, this, [this](int id) {
        SetMode(id);
        RunCommand([this] { rdoModeClick(); });
    });
}

int TExportSelection::Mode() const
{
    for (QAbstractButton* b : rdoMode->buttons()) {
        if (b->isChecked())
            return rdoMode->id(b);
    }
    return -1;
}

void TExportSelection::SetMode(int mode)
{
    for (QAbstractButton* b : rdoMode->buttons())
        b->setChecked(rdoMode->id(b) == mode);
}

void TExportSelection::Refill()
{
    if (Mode() >= 0)
        rdoModeClick();
}

void TExportSelection::Open(int mode, const QString& items)
{
    SetMode(mode);
    Refill();
    Choose(items.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts));
}

void TExportSelection::rdoModeClick()
{
    TfrmObject& connection = FConnection();
    const TSqlWaitCursor wait;
    lstSelect->setUpdatesEnabled(false);
    lstAll->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] {
        lstSelect->setUpdatesEnabled(true);
        lstAll->setUpdatesEnabled(true);
    });
    const int mode = Mode();
    const bool tables = mode == Tables;
    Clear(tables);
    QString sql;
    if (mode == Users)
        sql = exportselectionsql::Users;
    else if (tables)
        sql = exportselectionsql::Tables + (connection.DBVer > 99999 ? exportselectionsql::NotInRecycleBin : QString());
    else if (mode == Tablespaces)
        sql = exportselectionsql::Tablespaces;
    if (sql.isEmpty())
        return;
    platform::db::Query& query = connection.OpenSQL(sql);
    for (; !query.eof(); query.next())
        AddAvailable(query.field(0).asString(), tables ? query.field(1).asString() : QString());
    query.close();
}

void TExportSelection::Choose(const QStringList& lines)
{
    const int mode = Mode();
    if (mode == Users || mode == Tables)
        ChooseLines(lines, mode == Tables);
}
