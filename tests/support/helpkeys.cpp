#include "support/helpkeys.h"

#include "shell/help/fhelp.h"
#include "support/realinput.h"

#include <QWidget>

namespace testsupport {

QString helpPageOnF1(QWidget& widget)
{
    if (!focusWidget(widget))
        return {};
    pressKey(Qt::Key_F1);
    TfrmHelp* help = TfrmHelp::Instance();
    const QString page = help && help->isVisible() ? help->CurrentPage() : QString();
    delete help;
    return page;
}

} // namespace testsupport
