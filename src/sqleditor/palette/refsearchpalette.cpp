#include "sqleditor/palette/refsearchpalette.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "shell/forms/klabort.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "sqleditor/palette/palettesql.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 120;
constexpr int kFindPicture = 23;
constexpr int kSchemaRole = Qt::UserRole;
constexpr int kLinkRole = Qt::UserRole + 1;
constexpr int kPictureRole = Qt::UserRole + 2;
const QString Placeholder = QStringLiteral("(検索)");
const QColor PlaceholderColor(0x80, 0x80, 0x80);

} // namespace

TRefSearchPalette::TRefSearchPalette(TklMemo& editor, QWidget* parent)
    : TPaletteCategory(editor, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    cmbList = NewUserBox();
    cmbList->setObjectName(QStringLiteral("cmbList"));
    txtListSearch = new QLineEdit(this);
    txtListSearch->setObjectName(QStringLiteral("txtListSearch"));
    txtListSearch->installEventFilter(this);
    btnListSearch = new QPushButton(this);
    btnListSearch->setIcon(MainWindowPicture(kFindPicture));
    btnListSearch->setToolTip(QStringLiteral("項目名を検索"));
    head->addWidget(cmbList);
    head->addWidget(txtListSearch, 1);
    head->addWidget(btnListSearch);
    layout->addLayout(head);

    popList = NewPopup([](QMenu*) {});
    lstObject = NewList(QStringLiteral("lstObject"), popList);
    lstObject->setRootIsDecorated(false);
    lstObject->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstObject->setHeaderLabels({ QStringLiteral("親オブジェクト"), QStringLiteral("検索対象") });
    lstObject->setColumnWidth(0, kColumnWidth);
    lstObject->setColumnWidth(1, kColumnWidth);
    layout->addWidget(lstObject);

    connect(btnListSearch, &QPushButton::clicked, this, &TRefSearchPalette::SearchReferences);
    connect(txtListSearch, &QLineEdit::returnPressed, this, &TRefSearchPalette::SearchReferences);
    connect(lstObject, &QTreeWidget::itemDoubleClicked, this, &TRefSearchPalette::OpenSelectedDefinition);
}

void TRefSearchPalette::Reset()
{
    cmbList->setCurrentIndex(ucLoginUser);
    ShowPlaceholder(true);
}

void TRefSearchPalette::ShowPlaceholder(bool on)
{
    m_placeholder = on;
    QPalette palette = txtListSearch->palette();
    palette.setColor(QPalette::Text, on ? PlaceholderColor : QColor(Qt::black));
    txtListSearch->setPalette(palette);
    txtListSearch->setText(on ? Placeholder : QString());
}

void TRefSearchPalette::SearchReferences()
{
    lstObject->setUpdatesEnabled(false);
    lstObject->clear();
    const QStringList users = Users(cmbList->currentIndex());
    TfrmObject* connection = Connection();
    if (connection && !users.isEmpty()) {
        const QString text = m_placeholder ? QString() : txtListSearch->text();
        RunCommand([&] {
            platform::db::Query query(&connection->dbsMain);
            query.setSql(palettesql::ReferenceSearch(users, text, connection->DBVer));
            query.open();
            for (; !query.eof(); query.next()) {
                const QString refType = query.fieldByName(QStringLiteral("REF_OBJ_TYPE")).asString();
                const QString objType = query.fieldByName(QStringLiteral("OBJ_TYPE")).asString();
                auto* row = new QTreeWidgetItem(lstObject,
                    { query.fieldByName(QStringLiteral("REF_OBJ_NAME")).asString(),
                        query.fieldByName(QStringLiteral("OBJ_NAME")).asString() });
                row->setIcon(0, MainWindowPicture(ObjectTypeCode(refType)));
                row->setIcon(1, MainWindowPicture(ObjectTypeCode(objType)));
                row->setData(0, kPictureRole, ObjectTypeCode(refType));
                row->setData(0, kSchemaRole, query.fieldByName(QStringLiteral("REF_OBJ_SCHEMA")).asString());
                row->setData(0, kLinkRole, query.fieldByName(QStringLiteral("REF_DB_LINK")).asString());
            }
            query.close();
        });
    }
    lstObject->setUpdatesEnabled(true);
}

QList<TRefRow> TRefSearchPalette::SelectedRows() const
{
    QList<TRefRow> rows;
    for (int i = 0; i < lstObject->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstObject->topLevelItem(i);
        if (item->isSelected())
            rows << TRefRow { item->text(0), item->data(0, kSchemaRole).toString(),
                item->data(0, kLinkRole).toString() };
    }
    return rows;
}

QString TRefSearchPalette::InsertText() const
{
    return ListInsertText(SelectedRows(), LoginUser());
}

void TRefSearchPalette::OpenSelectedDefinition()
{
    const QList<QTreeWidgetItem*> selected = lstObject->selectedItems();
    if (selected.size() != 1)
        return;
    const QTreeWidgetItem* row = selected.first();
    const int picture = row->data(0, kPictureRole).toInt();
    if (!row->text(0).isEmpty() && picture >= 0)
        OpenDefinition(picture, row->data(0, kSchemaRole).toString(), row->text(0));
}

void TRefSearchPalette::UpdateActions()
{
    const qsizetype selected = lstObject->selectedItems().size();
    actInsert->setEnabled(selected > 0);
    actOpenDefinition->setEnabled(selected == 1);
}

bool TRefSearchPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtListSearch) {
        if (event->type() == QEvent::FocusIn && m_placeholder)
            ShowPlaceholder(false);
        else if (event->type() == QEvent::FocusOut && txtListSearch->text().isEmpty())
            ShowPlaceholder(true);
    } else if (watched == lstObject && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleEditorKeys(lstObject, key))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            InsertIntoEditor();
            return true;
        }
    }
    return TPaletteCategory::eventFilter(watched, event);
}
