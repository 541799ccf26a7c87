#include "admin/listoutput.h"

#include "platform/excel/newworkbook.h"
#include "shell/files.h"
#include "shell/forms/clipboardcopy.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kloption.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

#include <functional>

namespace {

namespace listoutputmsg {
const QString SaveTitle = QStringLiteral("名前を付けて保存");
const QString AllFiles = QStringLiteral("すべてのファイル(*.*)|*.*");
const QString NoFileName = QStringLiteral("ファイル名を入力して下さい。");
const QString Written = QStringLiteral("ファイルに出力しました。");
} // namespace listoutputmsg

QString Cell(const QString& value, QChar separator)
{
    if (!value.contains(separator) && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

namespace listoutput {

QString ListText(const QTreeWidget& list, QChar separator, bool headings)
{
    const int columns = list.columnCount();
    QString text;
    const auto line = [&](const std::function<QString(int)>& cell) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += separator;
            text += Cell(cell(c), separator);
        }
        text += QStringLiteral("\r\n");
    };
    if (headings)
        line([&](int c) { return list.headerItem()->text(c); });
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = list.topLevelItem(r);
        line([&](int c) { return row->text(c); });
    }
    return text;
}

bool ToClipboard(const QTreeWidget& list)
{
    bool headings = false;
    const std::optional<QChar> separator = clipboardcopy::AskSeparator(&headings);
    if (!separator)
        return false;
    QString text;
    {
        const TSqlWaitCursor cursor;
        text = ListText(list, *separator, headings);
    }
    clipboardcopy::Put(text);
    return true;
}

bool ToExcel(const QTreeWidget& list, const QString& prefix)
{
    const QString extension = GlobalOption.ExcelExt.toLower();
    const QString proposed
        = UniqueFileName(QDir(GlobalOption.ExcelDir)
                             .filePath(prefix + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + extension));
    TFileDialogOptions options;
    options.title = listoutputmsg::SaveTitle;
    options.folder = GlobalOption.ExcelDir;
    options.fileName = QFileInfo(proposed).fileName();
    options.filter = ExcelFileFilter + u'|' + listoutputmsg::AllFiles;
    options.overwritePrompt = true;
    const TFileChoice choice = SaveFileDialog(options);
    if (!choice.accepted())
        return false;
    QString fileName = choice.file();
    if (!IsKnownFileExtension(fileName))
        fileName += extension;
    if (QFileInfo(fileName).completeBaseName().trimmed().isEmpty()) {
        ShowMessageBox(listoutputmsg::NoFileName, MB_OK | MB_ICONWARNING);
        return false;
    }
    {
        const TSqlWaitCursor cursor;
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        platform::excel::NewWorkbook book(fileName, QStringLiteral("Sheet1"), true);
        const int columns = list.columnCount();
        for (int c = 0; c < columns; ++c)
            book.write(0, c, platform::excel::CellValue::ofText(list.headerItem()->text(c)));
        for (int r = 0; r < list.topLevelItemCount(); ++r) {
            const QTreeWidgetItem* row = list.topLevelItem(r);
            for (int c = 0; c < columns; ++c) {
                QString value = row->text(c);
                value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                book.write(r + 1, c, platform::excel::CellValue::ofText(value));
            }
        }
        book.save();
    }
    ShowMessageBox(listoutputmsg::Written, MB_OK | MB_ICONINFORMATION);
    return true;
}

} // namespace listoutput
