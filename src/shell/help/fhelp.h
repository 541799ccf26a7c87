#pragma once

#include <QWidget>

class QTextBrowser;
class QToolButton;
class QUrl;

// The help window: one page of the program's help at a time, with back, forward and contents buttons. Links
// between help pages stay in the window; a web address opens in the desktop's browser. There is one help
// window; asking for a page brings it to the front.
class TfrmHelp : public QWidget
{
    Q_OBJECT
public:
    // Shows a page of the help (its resource path) in the help window, creating the window when needed.
    static TfrmHelp* ShowPage(const QString& page);
    // The help window while it is open, else none.
    static TfrmHelp* Instance();

    // The page shown (its resource path).
    QString CurrentPage() const;
    void OpenLink(const QUrl& link);

    QTextBrowser* txtPage = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnForward = nullptr;
    QToolButton* btnContents = nullptr;

private:
    explicit TfrmHelp(QWidget* parent);
    void setupUi();
};
