#include "shell/forms/klmodal.h"

#include "shell/klsub.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klregistry.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

TModalHandler& installedHandler()
{
    static TModalHandler handler;
    return handler;
}

// "Description|pattern|Description|pattern" as a list of "Description|pattern" entries.
QStringList filterEntries(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + u'|' + parts[i + 1];
    return entries;
}

// The folder of the last file chosen in a file dialog of this run.
QString& lastFileFolder()
{
    static QString folder;
    return folder;
}

QString startFolder(const TFileDialogOptions& options)
{
    if (!options.folder.isEmpty())
        return options.folder;
    const QFileInfo file(options.fileName);
    if (options.fileName.contains(u'/') && file.absoluteDir().exists())
        return file.absolutePath();
    if (!lastFileFolder().isEmpty() && QFileInfo(lastFileFolder()).isDir())
        return lastFileFolder();
    return DocumentDir();
}

QString nameFilter(const QString& entry)
{
    const qsizetype bar = entry.indexOf(u'|');
    QStringList patterns = entry.mid(bar + 1).split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
        pattern = pattern.trimmed();
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    }
    QString description = entry.left(bar).trimmed();
    const qsizetype open = description.lastIndexOf(u'(');
    if (open > 0 && description.endsWith(u')'))
        return description.left(open) + u'(' + patterns.join(u' ') + u')';
    return description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

TModalPrompt filePrompt(TModalKind kind, const TFileDialogOptions& options)
{
    TModalPrompt prompt;
    prompt.kind = kind;
    prompt.caption = options.title;
    prompt.value = options.fileName;
    prompt.folder = startFolder(options);
    prompt.choices = filterEntries(options.filter);
    prompt.index = options.filterIndex;
    return prompt;
}

TModalAnswer runFileDialog(const TModalPrompt& prompt, const TFileDialogOptions& options)
{
    QFileDialog dialog(AskingWindow(), options.title);
    const QStringList filters = FileDialogNameFilters(prompt.choices);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(options.filterIndex - 1, filters.first()));
    }
    dialog.setDirectory(prompt.folder);
    if (!options.fileName.isEmpty())
        dialog.selectFile(QFileInfo(options.fileName).fileName());
    if (prompt.kind == TModalKind::SaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    } else {
        dialog.setFileMode(prompt.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    TModalAnswer answer;
    answer.result = dialog.exec();
    if (answer.result == QDialog::Accepted) {
        answer.files = dialog.selectedFiles();
        answer.index = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    }
    return answer;
}

TFileChoice fileChoice(const TModalAnswer& answer, int shownFilterIndex)
{
    if (!answer.files.isEmpty())
        lastFileFolder() = QFileInfo(answer.files.first()).absolutePath();
    TFileChoice choice;
    choice.files = answer.files;
    choice.filterIndex = answer.index > 0 ? answer.index : shownFilterIndex;
    return choice;
}

} // namespace

QStringList FileDialogNameFilters(const QStringList& entries)
{
    QStringList filters;
    for (const QString& entry : entries)
        filters << nameFilter(entry);
    return filters;
}

TModalHandler SetModalHandler(TModalHandler handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

TModalAnswer AskModal(const TModalPrompt& prompt, const std::function<TModalAnswer()>& interactive)
{
    if (const TModalHandler& handler = installedHandler())
        return handler(prompt);
    return interactive();
}

int ExecModal(QDialog& dialog)
{
    TModalPrompt prompt;
    prompt.kind = TModalKind::Window;
    prompt.caption = dialog.windowTitle();
    prompt.text = QString::fromLatin1(dialog.metaObject()->className());
    prompt.dialog = &dialog;
    return AskModal(prompt, [&dialog] {
        TModalAnswer answer;
        answer.result = dialog.exec();
        return answer;
    }).result;
}

QWidget* AskingWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* focus = QApplication::focusWidget())
        return focus->window();
    // No window of the program is active (another program's is, or the active one has just closed).
    QWidget* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            continue;
        if (window->windowFlags() & Qt::WindowStaysOnTopHint)
            return window;
        if (!shown || window == MainWindowWidget())
            shown = window;
    }
    return shown;
}

bool StayOnTopWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) {
        return window->isVisible() && window->windowType() != Qt::ToolTip
            && (window->windowFlags() & Qt::WindowStaysOnTopHint);
    });
}

TFileChoice OpenFileDialog(const TFileDialogOptions& options, bool multiSelect)
{
    TModalPrompt prompt = filePrompt(TModalKind::OpenFile, options);
    prompt.multiSelect = multiSelect;
    return fileChoice(AskModal(prompt, [&] { return runFileDialog(prompt, options); }), options.filterIndex);
}

QString SaveFileName(const TFileDialogOptions& options, const QStringList& extensions)
{
    const TFileChoice choice = SaveFileDialog(options);
    if (!choice.accepted())
        return {};
    QString file = choice.file();
    if (!IsKnownFileExtension(file) && !extensions.isEmpty())
        file += extensions.value(choice.filterIndex - 1, extensions.back());
    return file;
}

TFileChoice SaveFileDialog(const TFileDialogOptions& options)
{
    const TModalPrompt prompt = filePrompt(TModalKind::SaveFile, options);
    return fileChoice(AskModal(prompt, [&] { return runFileDialog(prompt, options); }), options.filterIndex);
}

QString FolderDialog(const QString& caption, const QString& folder)
{
    TModalPrompt prompt;
    prompt.kind = TModalKind::Folder;
    prompt.caption = caption;
    prompt.value = folder;
    const TModalAnswer answer = AskModal(prompt, [&] {
        TModalAnswer chosen;
        const QString dir = QFileDialog::getExistingDirectory(AskingWindow(), caption, folder);
        if (!dir.isEmpty())
            chosen.files << dir;
        return chosen;
    });
    return answer.files.value(0);
}
