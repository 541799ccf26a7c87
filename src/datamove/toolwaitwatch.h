#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class TfrmObject;

// Watches a tool that a utility window runs for the wait the window's own connection can cause: while that
// connection holds a change it has not committed, a tool that writes to the database waits for it without a word
// after "Password:". The watch says so once per run: which session waits and for what, when the connection may read
// V$SESSION; otherwise, once the tool has been silent for a while, that the tool may be waiting for that change.
class TToolWaitWatch : public QObject
{
public:
    using TReport = std::function<void(const QString& line)>;

    TToolWaitWatch(QObject* parent, TReport report);

    void Start(TfrmObject& connection);
    // The tool wrote a line: it is not waiting now.
    void ToolWrote();
    void Stop();

private:
    void Check();

    TReport m_report;
    QTimer m_timer;
    QElapsedTimer m_silent;
    QPointer<TfrmObject> m_connection;
    bool m_told = false;
};
