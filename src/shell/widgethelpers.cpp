/*
 * Builds recurring pieces of windows and works on the controls in them. AddCommandBar and
 * AddRadioGroup create widgets under a parent, which then owns them, and hand back pointers the
 * caller goes on using. The other two functions act on controls that already exist.
 */
#include "shell/widgethelpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QToolBar>
#include <QVBoxLayout>

void CommitActiveControlEdit()
{
    if (QWidget* focused = QApplication::focusWidget()) {
        // sendEvent handles the event before it returns and takes no ownership, so the event can
        // live on the stack. No other control is given the focus by this.
        QFocusEvent exit(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(focused, &exit);
    }
}

void SetSizeEdit(const QString& bytes, QLineEdit& edit, QComboBox& unit)
{
    const QString text = bytes.trimmed();
    if (text.isEmpty()) {
        edit.clear();
        unit.setCurrentIndex(-1);
        return;
    }
    const qlonglong count = text.toLongLong();
    const struct
    {
        const char* name;
        qlonglong size;
    } units[] = { { "TB", 1LL << 40 }, { "GB", 1LL << 30 }, { "MB", 1LL << 20 }, { "KB", 1LL << 10 } };
    // Tried from the largest unit down: 2048 becomes 2 KB, while 1536 leaves a remainder in each
    // unit and stays 1536 B. 0 divides evenly and shows in the largest unit offered.
    for (const auto& candidate : units) {
        const int index = unit.findText(QLatin1String(candidate.name));
        if (index >= 0 && count % candidate.size == 0) {
            edit.setText(QString::number(count / candidate.size));
            unit.setCurrentIndex(index);
            return;
        }
    }
    edit.setText(QString::number(count));
    unit.setCurrentIndex(unit.findText(QStringLiteral("B")));
}

TCommandBar AddCommandBar(QWidget& form)
{
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(&form);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto* tolCmd = new QToolBar(bar);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // tolCmd is a child of the bar but is not in barLayout yet; placing it is left to the caller.
    return { layout, bar, barLayout, tolCmd };
}

QButtonGroup* AddRadioGroup(
    QWidget* parent, QLayout* layout, const QString& title, const QStringList& items, Qt::Orientation orientation)
{
    auto* box = new QGroupBox(title, parent);
    auto* boxLayout
        = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, box);
    // The group belongs to the box and is deleted with it. No button is checked here.
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, int(i));
        boxLayout->addWidget(button);
    }
    // The stretch takes up the spare width, so the buttons stay together at the start of the row.
    if (orientation == Qt::Horizontal)
        boxLayout->addStretch();
    layout->addWidget(box);
    return group;
}
