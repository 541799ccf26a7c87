/*
 * Adds three checkable buttons for object kinds to a toolbar, all switched on, and keeps at least
 * one of them on. Each click runs the caller's callback through RunCommand.
 */
#include "workbench/tools/objectkindbuttons.h"

#include "shell/forms/klabort.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QAction>
#include <QToolBar>

namespace objectkindbuttonsmsg {
const QString ShowTable = QStringLiteral("テーブル表示");
const QString ShowView = QStringLiteral("ビュー表示");
const QString ShowSynonym = QStringLiteral("シノニム表示");
} // namespace objectkindbuttonsmsg

TObjectKindButtons AddObjectKindButtons(QToolBar& bar, const std::function<void()>& changed)
{
    TObjectKindButtons buttons;
    const auto add = [&bar](int picture, const QString& hint) {
        QAction* button = bar.addAction(MainWindowPicture(picture), QString());
        button->setToolTip(hint);
        button->setCheckable(true);
        button->setChecked(true);
        return button;
    };
    buttons.Table = add(45, objectkindbuttonsmsg::ShowTable);
    buttons.View = add(47, objectkindbuttonsmsg::ShowView);
    buttons.Synonym = add(60, objectkindbuttonsmsg::ShowSynonym);
    for (QAction* button : { buttons.Table, buttons.View, buttons.Synonym }) {
        // The buttons are captured by value because the local struct is gone when a click arrives.
        // triggered comes after the toggle: if only Table is on and is clicked, all three read as
        // off and Table is switched on again. setChecked does not emit triggered, so this does not
        // recurse.
        QObject::connect(button, &QAction::triggered, &bar, [buttons, button, changed] {
            if (!buttons.Table->isChecked() && !buttons.View->isChecked() && !buttons.Synonym->isChecked())
                button->setChecked(true);
            RunCommand(changed);
        });
    }
    return buttons;
}
