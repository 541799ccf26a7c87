#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// Every modal interaction of the program passes through this one seam: message boxes, the run-time input
// and choice dialogs, file and folder dialogs and every window shown modally. The program shows real
// dialogs; tests install a handler that answers each prompt from a script and records what was asked.

enum class TModalKind { Message, Input, Choice, OpenFile, SaveFile, Folder, Window };

// What the user is about to be asked.
struct TModalPrompt
{
    TModalKind kind = TModalKind::Message;
    QString caption; // the dialog's title
    QString text; // the message, the prompt of an input or choice, the class name of a modal window
    quint32 flags = 0; // the message-box flags
    QStringList checkBoxes; // captions of the check boxes
    QList<bool> checkStates; // their states as shown
    QString value; // the initial input text, the proposed file name or the initial folder
    QString folder; // where a file dialog starts
    QStringList choices; // the choices, or the file filters as "Description|pattern" entries
    int index = -1; // the initially chosen item, or the 1-based file filter index
    bool numeric = false; // an input that takes a number
    bool multiSelect = false; // an open dialog that takes several files
    QDialog* dialog = nullptr; // the dialog about to be shown, when it is one of the program's own
};

// How the user answered.
struct TModalAnswer
{
    int result = 0; // the button identifier of a message, else the dialog result (1 accepted, 0 cancelled)
    std::optional<QList<bool>> checkStates; // check boxes as the user left them; none: as shown
    std::optional<QString> text; // the typed text of an input; none: as shown
    int index = -1; // the chosen item of a choice, or the chosen 1-based file filter index
    QStringList files; // the chosen files or folder; empty when cancelled
};

using TModalHandler = std::function<TModalAnswer(const TModalPrompt&)>;

// Makes handler answer every prompt in place of the user; an empty handler brings back the real dialogs.
// Returns the handler it replaces.
TModalHandler SetModalHandler(TModalHandler handler);

// The seam itself: the installed handler's answer to the prompt, or, with no handler, what `interactive`
// (showing the real dialog) returns.
TModalAnswer AskModal(const TModalPrompt& prompt, const std::function<TModalAnswer()>& interactive);

// Shows one of the program's windows modally and returns its result.
int ExecModal(QDialog& dialog);

// The window that asks, which a prompt belongs to: the modal window in front, else the active window, else the
// window of the focused widget, else a shown window that stays on top, else the main window when shown; null when
// the program shows no window.
QWidget* AskingWindow();
// True when a window of the program that stays on top of the others is shown: a prompt must come above it.
bool StayOnTopWindowShown();

// File dialogs. The filter is a list of "Description|pattern" pairs joined by "|"; the filter index counts
// from 1. Parent: the asking window.
struct TFileDialogOptions
{
    QString title;
    QString folder; // where the dialog starts; empty: the folder of fileName when it names one, else the
                    // folder of the last file chosen in a file dialog, else the documents folder
    QString fileName; // the proposed file name
    QString filter;
    int filterIndex = 1;
    bool overwritePrompt = false; // save dialogs: ask before replacing an existing file
};

struct TFileChoice
{
    QStringList files; // empty when cancelled
    int filterIndex = 1;

    bool accepted() const { return !files.isEmpty(); }
    QString file() const { return files.value(0); }
};

// The file dialog's name filters for "Description|pattern" entries: the patterns in parentheses after the
// description, which often shows them already ("SQLファイル(*.sql)" stays as it is); "*.*" means every file.
QStringList FileDialogNameFilters(const QStringList& entries);

TFileChoice OpenFileDialog(const TFileDialogOptions& options, bool multiSelect = false);
TFileChoice SaveFileDialog(const TFileDialogOptions& options);
// The save dialog, with the chosen filter's extension (extensions[filterIndex - 1], the last one beyond the list)
// appended to a name that has no known extension; an empty text when cancelled.
QString SaveFileName(const TFileDialogOptions& options, const QStringList& extensions);

// The folder browser: the chosen folder, or an empty text when cancelled.
QString FolderDialog(const QString& caption, const QString& folder);
