#pragma once

#include "shell/forms/klmodal.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace testsupport {

// Answers the modal prompts of the code under test in place of the user. A test states the prompts it
// expects, in order, with their answers; each expectation matches a prompt of its kind whose text (the
// message, the prompt of an input or choice, the title of a file or folder dialog, the class name or title
// of a modal window) contains the given text (an empty text matches any). While a script exists it answers
// every prompt; a prompt that does not match the next expectation fails the test with the prompt's text
// and gets a harmless answer (Cancel, No, nothing chosen). When the script goes out of scope, every
// expectation not yet met fails the test. Scripts nest: the newest one answers.
//
// Without any script every prompt fails the test and gets the harmless answer, so no test ever waits for a
// dialog.
class DialogScript
{
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // A message box answered with a button identifier (IDYES ...) and, when given, the check boxes' states.
    DialogScript& message(const QString& text, int button, std::optional<QList<bool>> checks = std::nullopt);
    // An input answered with typed text (typed key by key, so the edit's limits apply), or Cancel when none.
    DialogScript& input(
        const QString& prompt, std::optional<QString> typed, std::optional<QList<bool>> checks = std::nullopt);
    // A choice answered with an index (-1: OK without a choice), or Cancel when none.
    DialogScript& choice(const QString& prompt, std::optional<int> index);
    // File dialogs answered with the chosen files (none: Cancel) and the chosen filter (1-based; 0 keeps
    // the one shown).
    DialogScript& openFile(const QString& title, const QStringList& files, int filterIndex = 0);
    DialogScript& saveFile(const QString& title, const QString& file, int filterIndex = 0);
    // The folder browser answered with a folder (empty: Cancel).
    DialogScript& folder(const QString& caption, const QString& folder);
    // A window shown modally: the window is shown (not modally), drive works it and returns its result;
    // afterwards the window is hidden.
    DialogScript& window(const QString& name, std::function<int(QDialog&)> drive);
    // Any prompt of a kind, answered by a function that may also inspect prompt.dialog.
    DialogScript& expect(TModalKind kind, const QString& text, TModalHandler answer);

    // Every prompt met while this script was the newest, in order (their dialog pointers cleared).
    const QList<TModalPrompt>& asked() const { return m_asked; }
    // True when every expectation has been met.
    bool done() const { return m_expected.isEmpty(); }

private:
    struct Expectation
    {
        TModalKind kind;
        QString text;
        TModalHandler answer;
    };

    TModalAnswer answer(const TModalPrompt& prompt);
    friend TModalAnswer answerPrompt(const TModalPrompt& prompt);

    QList<Expectation> m_expected;
    QList<TModalPrompt> m_asked;
    DialogScript* m_outer = nullptr;
};

// While it exists, the program's prompts show their real dialogs, each answered by real input: once a dialog shown
// modally is the active window, answer runs on it (pressing keys on it or clicking its buttons). Every dialog shown
// is recorded. A dialog that is still open long after its answer fails the test and is closed, so that a dialog
// which cannot be closed fails rather than stops the test run. Not nested within itself.
class RealDialogs
{
public:
    explicit RealDialogs(std::function<void(QWidget& dialog)> answer);
    ~RealDialogs();
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

    // The title and the texts of the labels of each dialog shown, in order.
    const QStringList& shown() const { return m_shown; }

private:
    friend class RealDialogWatch;

    std::function<void(QWidget&)> m_answer;
    QStringList m_shown;
    TModalHandler m_replaced;
};

// The answer a careful user gives to a prompt nobody expected: Cancel, No or Abort when offered, else OK;
// Cancel for every other dialog.
TModalAnswer harmlessAnswer(const TModalPrompt& prompt);

// A readable description of a prompt, as failures show it.
QString describe(const TModalPrompt& prompt);

// Installs the dialog answering for the whole test run: the seam's handler, and a watch that closes and
// fails any dialog shown modally past the seam. Called once by the test main.
void installDialogAnswering();

} // namespace testsupport
