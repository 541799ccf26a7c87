#include "support/dialogscript.h"

#include "shell/forms/klmessage.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// Answers the real dialogs once they are active, and closes (and fails) those that stay open too long. Every
// step reaches the dialog as a queued call, the one kind of event that a dialog's event loop gets however the
// program holds back its input and timers.
class RealDialogWatch
{
public:
    static void shown(RealDialogs& dialogs, QDialog& dialog)
    {
        QStringList texts { dialog.windowTitle() };
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        dialogs.m_shown << texts.join(u'\n');
        watchdog().watch(dialog);
        auto* activation = new ActivationWatch(dialog, dialogs.m_answer);
        dialog.installEventFilter(activation);
    }

private:
    // Runs the answer once, after the dialog became the active window.
    class ActivationWatch : public QObject
    {
    public:
        ActivationWatch(QDialog& dialog, std::function<void(QWidget&)> answer)
            : QObject(&dialog)
            , m_answer(std::move(answer))
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::WindowActivate && m_answer) {
                QPointer<QDialog> dialog = static_cast<QDialog*>(watched);
                QMetaObject::invokeMethod(
                    this,
                    [dialog, answer = std::exchange(m_answer, {})] {
                        if (dialog && dialog->isVisible())
                            answer(*dialog);
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }

    private:
        std::function<void(QWidget&)> m_answer;
    };

    // A thread that closes each dialog still open a good while after it was shown.
    class Watchdog
    {
    public:
        Watchdog()
            : m_thread([this] { run(); })
        {
        }
        ~Watchdog()
        {
            {
                const std::lock_guard lock(m_mutex);
                m_stop = true;
            }
            m_wake.notify_one();
            m_thread.join();
        }

        void watch(QDialog& dialog)
        {
            {
                const std::lock_guard lock(m_mutex);
                m_watched.push_back({ QPointer<QDialog>(&dialog), Clock::now() + kLongest });
            }
            m_wake.notify_one();
        }

    private:
        using Clock = std::chrono::steady_clock;
        static constexpr std::chrono::seconds kLongest { 90 };

        struct Watched
        {
            QPointer<QDialog> dialog;
            Clock::time_point deadline;
        };

        void run()
        {
            std::unique_lock lock(m_mutex);
            while (!m_stop) {
                if (m_watched.empty()) {
                    m_wake.wait(lock);
                    continue;
                }
                // a copy: the wait reads it with the lock released, while watch may move the list's items
                const Clock::time_point deadline = m_watched.front().deadline;
                if (m_wake.wait_until(lock, deadline) != std::cv_status::timeout)
                    continue;
                QPointer<QDialog> dialog = m_watched.front().dialog;
                m_watched.erase(m_watched.begin());
                // the pointer is only read on the GUI thread
                QMetaObject::invokeMethod(
                    qApp,
                    [dialog] {
                        if (!dialog || !dialog->isVisible())
                            return;
                        ADD_FAILURE() << "The dialog \"" << dialog->windowTitle().toStdString()
                                      << "\" could not be closed by its answer";
                        dialog->done(QDialog::Rejected);
                    },
                    Qt::QueuedConnection);
            }
        }

        std::mutex m_mutex;
        std::condition_variable m_wake;
        std::vector<Watched> m_watched;
        bool m_stop = false;
        std::thread m_thread;
    };

    static Watchdog& watchdog()
    {
        static Watchdog dog;
        return dog;
    }
};

namespace {

DialogScript* g_newest = nullptr;
RealDialogs* g_realDialogs = nullptr;

QString kindName(TModalKind kind)
{
    switch (kind) {
    case TModalKind::Message:
        return QStringLiteral("message");
    case TModalKind::Input:
        return QStringLiteral("input");
    case TModalKind::Choice:
        return QStringLiteral("choice");
    case TModalKind::OpenFile:
        return QStringLiteral("open file");
    case TModalKind::SaveFile:
        return QStringLiteral("save file");
    case TModalKind::Folder:
        return QStringLiteral("folder");
    case TModalKind::Window:
        return QStringLiteral("window");
    }
    return {};
}

bool matches(TModalKind kind, const QString& text, const TModalPrompt& prompt)
{
    if (kind != prompt.kind)
        return false;
    if (text.isEmpty())
        return true;
    switch (prompt.kind) {
    case TModalKind::OpenFile:
    case TModalKind::SaveFile:
    case TModalKind::Folder:
        return prompt.caption.contains(text);
    case TModalKind::Window:
        return prompt.text.contains(text) || prompt.caption.contains(text);
    default:
        return prompt.text.contains(text);
    }
}

// Checks that a scripted answer fits its prompt; a misfit fails the test.
bool fitsCheckBoxes(const TModalPrompt& prompt, const std::optional<QList<bool>>& checks)
{
    if (!checks || checks->size() == prompt.checkBoxes.size())
        return true;
    ADD_FAILURE() << "The script answers " << checks->size() << " check boxes, the dialog has "
                  << prompt.checkBoxes.size() << ": " << describe(prompt).toStdString();
    return false;
}

// A file or folder dialog's answer: the chosen files, or Cancel when there are none.
TModalAnswer chosenFiles(const QStringList& files, int filterIndex)
{
    TModalAnswer answer;
    answer.result = files.isEmpty() ? QDialog::Rejected : QDialog::Accepted;
    answer.files = files;
    answer.index = filterIndex;
    return answer;
}

// Fails every modal dialog shown past the seam and closes it at once, so that no test waits for it.
class ModalWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isModal() && g_realDialogs) {
                RealDialogWatch::shown(*g_realDialogs, *dialog);
            } else if (dialog && dialog->isModal()) {
                ADD_FAILURE() << "A dialog was shown modally past the dialog seam: "
                              << dialog->metaObject()->className() << " \"" << dialog->windowTitle().toStdString()
                              << "\"";
                QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Rejected); });
            }
        }
        return false;
    }
};

} // namespace

RealDialogs::RealDialogs(std::function<void(QWidget& dialog)> answer)
    : m_answer(std::move(answer))
    , m_replaced(SetModalHandler({}))
{
    g_realDialogs = this;
}

RealDialogs::~RealDialogs()
{
    g_realDialogs = nullptr;
    SetModalHandler(m_replaced);
}

TModalAnswer answerPrompt(const TModalPrompt& prompt)
{
    if (g_newest)
        return g_newest->answer(prompt);
    ADD_FAILURE() << "A dialog was shown without a DialogScript: " << describe(prompt).toStdString();
    return harmlessAnswer(prompt);
}

DialogScript::DialogScript()
    : m_outer(g_newest)
{
    g_newest = this;
}

DialogScript::~DialogScript()
{
    for (const Expectation& expected : m_expected)
        ADD_FAILURE() << "An expected " << kindName(expected.kind).toStdString() << " dialog \""
                      << expected.text.toStdString() << "\" was never shown";
    g_newest = m_outer;
}

DialogScript& DialogScript::expect(TModalKind kind, const QString& text, TModalHandler answer)
{
    m_expected << Expectation { kind, text, std::move(answer) };
    return *this;
}

DialogScript& DialogScript::message(const QString& text, int button, std::optional<QList<bool>> checks)
{
    return expect(TModalKind::Message, text, [button, checks](const TModalPrompt& prompt) {
        if (!MessageButtons(prompt.flags).contains(button)) {
            ADD_FAILURE() << "The script presses button " << button
                          << ", which the message does not offer: " << describe(prompt).toStdString();
            return harmlessAnswer(prompt);
        }
        TModalAnswer answer;
        answer.result = button;
        if (fitsCheckBoxes(prompt, checks))
            answer.checkStates = checks;
        return answer;
    });
}

DialogScript& DialogScript::input(
    const QString& prompt, std::optional<QString> typed, std::optional<QList<bool>> checks)
{
    return expect(TModalKind::Input, prompt, [typed, checks](const TModalPrompt& shown) {
        TModalAnswer answer;
        answer.result = typed ? QDialog::Accepted : QDialog::Rejected;
        answer.text = typed;
        if (fitsCheckBoxes(shown, checks))
            answer.checkStates = checks;
        return answer;
    });
}

DialogScript& DialogScript::choice(const QString& prompt, std::optional<int> index)
{
    return expect(TModalKind::Choice, prompt, [index](const TModalPrompt&) {
        TModalAnswer answer;
        answer.result = index ? QDialog::Accepted : QDialog::Rejected;
        answer.index = index.value_or(-1);
        return answer;
    });
}

DialogScript& DialogScript::openFile(const QString& title, const QStringList& files, int filterIndex)
{
    return expect(TModalKind::OpenFile, title,
        [files, filterIndex](const TModalPrompt&) { return chosenFiles(files, filterIndex); });
}

DialogScript& DialogScript::saveFile(const QString& title, const QString& file, int filterIndex)
{
    return expect(TModalKind::SaveFile, title, [file, filterIndex](const TModalPrompt&) {
        return chosenFiles(file.isEmpty() ? QStringList() : QStringList { file }, filterIndex);
    });
}

DialogScript& DialogScript::folder(const QString& caption, const QString& folder)
{
    return expect(TModalKind::Folder, caption, [folder](const TModalPrompt&) {
        return chosenFiles(folder.isEmpty() ? QStringList() : QStringList { folder }, 0);
    });
}

DialogScript& DialogScript::window(const QString& name, std::function<int(QDialog&)> drive)
{
    return expect(TModalKind::Window, name, [drive = std::move(drive)](const TModalPrompt& prompt) {
        QDialog& dialog = *prompt.dialog;
        const Qt::WindowModality modality = dialog.windowModality();
        dialog.setWindowModality(Qt::NonModal);
        dialog.show();
        TModalAnswer answer;
        answer.result = drive(dialog);
        dialog.hide();
        dialog.setWindowModality(modality);
        return answer;
    });
}

TModalAnswer DialogScript::answer(const TModalPrompt& prompt)
{
    TModalPrompt record = prompt;
    record.dialog = nullptr;
    m_asked << record;
    if (m_expected.isEmpty() || !matches(m_expected.first().kind, m_expected.first().text, prompt)) {
        const std::string expected = m_expected.isEmpty()
            ? std::string("nothing")
            : (kindName(m_expected.first().kind) + " \"" + m_expected.first().text + "\"").toStdString();
        ADD_FAILURE() << "Unexpected dialog: " << describe(prompt).toStdString() << "; expected " << expected;
        return harmlessAnswer(prompt);
    }
    const Expectation expected = m_expected.takeFirst();
    return expected.answer(prompt);
}

TModalAnswer harmlessAnswer(const TModalPrompt& prompt)
{
    TModalAnswer answer;
    answer.result = QDialog::Rejected;
    if (prompt.kind == TModalKind::Message) {
        const QList<int> buttons = MessageButtons(prompt.flags);
        answer.result = buttons.first();
        for (int id : { IDCANCEL, IDNO, IDABORT }) {
            if (buttons.contains(id)) {
                answer.result = id;
                break;
            }
        }
    }
    return answer;
}

QString describe(const TModalPrompt& prompt)
{
    QString text
        = kindName(prompt.kind) + QStringLiteral(" \"") + prompt.caption + QStringLiteral("\": ") + prompt.text;
    if (!prompt.checkBoxes.isEmpty())
        text += QStringLiteral(" [check boxes: ") + prompt.checkBoxes.join(QStringLiteral(", ")) + u']';
    if (!prompt.value.isEmpty())
        text += QStringLiteral(" [value: ") + prompt.value + u']';
    return text;
}

void installDialogAnswering()
{
    SetModalHandler(answerPrompt);
    qApp->installEventFilter(new ModalWatch(qApp));
}

} // namespace testsupport
