#include "shell/forms/clipboardcopy.h"

#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QClipboard>

namespace clipboardcopy {

namespace {
const QString AskCopy = QStringLiteral("結果をクリップボードにコピーしますか？");
const QString Headings = QStringLiteral("見出しを出力する");
const QString CommaSeparated = QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)");
const QString Copied = QStringLiteral("クリップボードに出力しました。");
} // namespace

std::optional<QChar> AskSeparator(bool* headings)
{
    bool comma = GlobalOption.PasteColumn == 1;
    if (headings)
        *headings = GlobalOption.PasteTitle < tmNone;
    if (GlobalOption.PasteDialog) {
        TCheckBoxList checks;
        if (headings)
            checks.append({ Headings, headings });
        checks.append({ CommaSeparated, &comma });
        if (ShowMessageDialog(AskCopy, MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
            return std::nullopt;
    }
    GlobalOption.PasteColumn = comma ? 1 : 0;
    return comma ? QChar(u',') : QChar(u'\t');
}

void Put(const QString& text)
{
    QApplication::clipboard()->setText(text);
    ShowMessageBox(Copied, MB_OK | MB_ICONINFORMATION);
}

} // namespace clipboardcopy
