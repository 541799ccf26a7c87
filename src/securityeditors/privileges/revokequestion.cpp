#include "securityeditors/privileges/revokequestion.h"

#include "shell/forms/klmessage.h"

#include <QString>

namespace {
namespace revokequestionmsg {
const QString ConfirmRevoke = QStringLiteral("オブジェクト権限を取り消しますか？");
const QString CascadeConstraints = QStringLiteral("CASCADE CONSTRAINTS オプション");
const QString Force = QStringLiteral("FORCE オプション");
} // namespace revokequestionmsg
} // namespace

std::optional<TRevokeOptions> AskObjectRevoke()
{
    TRevokeOptions options;
    if (ShowMessageDialog(revokequestionmsg::ConfirmRevoke, MB_YESNO | MB_ICONQUESTION,
            { { revokequestionmsg::CascadeConstraints, &options.CascadeConstraints },
                { revokequestionmsg::Force, &options.Force } })
        != IDYES)
        return std::nullopt;
    return options;
}
