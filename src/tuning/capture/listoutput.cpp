#include "tuning/capture/listoutput.h"

#include "controls/fxlssql.h"
#include "platform/excel/newworkbook.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QClipboard>
#include <QTreeWidget>

namespace {

namespace listoutputmsg {
const QString Written = QStringLiteral("ファイルに出力しました。");
const QString AskCopy = QStringLiteral("結果をクリップボードにコピーしますか？");
const QString CommaSeparated = QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)");
const QString Copied = QStringLiteral("クリップボードに出力しました。");
} // namespace listoutputmsg

} // namespace

namespace listoutput {

QString OneLine(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
}

void ToExcel(const QTreeWidget& list, const QString& baseName)
{
    const QString file = AskExcelFileName(baseName);
    if (file.isEmpty())
        return;
    {
        const TSqlWaitCursor wait;
        platform::excel::NewWorkbook book(file, QStringLiteral("Sheet1"), true);
        for (int c = 0; c < list.columnCount(); ++c)
            book.write(0, c, platform::excel::CellValue::ofText(list.headerItem()->text(c)));
        for (int r = 0; r < list.topLevelItemCount(); ++r) {
            for (int c = 0; c < list.columnCount(); ++c)
                book.write(r + 1, c, platform::excel::CellValue::ofText(OneLine(list.topLevelItem(r)->text(c))));
        }
        book.save();
    }
    ShowWrittenWorkbook(listoutputmsg::Written, file);
}

void ToClipboard(const QTreeWidget& list)
{
    bool comma = GlobalOption.PasteColumn == 1;
    if (GlobalOption.PasteDialog
        && ShowMessageDialog(
               listoutputmsg::AskCopy, MB_YESNO | MB_ICONQUESTION, { { listoutputmsg::CommaSeparated, &comma } })
            != IDYES)
        return;
    GlobalOption.PasteColumn = comma ? 1 : 0;
    const QChar separator = comma ? u',' : u'\t';
    QString text;
    {
        const TLoopMessage progress;
        for (int r = 0; r < list.topLevelItemCount(); ++r) {
            progress.Show(r + 1, list.topLevelItemCount());
            if (EscapePressed())
                break;
            QStringList cells;
            for (int c = 0; c < list.columnCount(); ++c)
                cells.append(OneLine(list.topLevelItem(r)->text(c)));
            text += cells.join(separator) + QStringLiteral("\r\n");
        }
    }
    QApplication::clipboard()->setText(text);
    ShowMessageBox(listoutputmsg::Copied, MB_OK | MB_ICONINFORMATION);
}

} // namespace listoutput
