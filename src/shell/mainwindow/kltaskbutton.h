#pragma once

#include <QPointer>
#include <QToolButton>

// A button of the main window's task bar: it stands for one window (its tag), shows the caption beside the
// window's picture and the window's caption as its hint. The task bar's buttons form a group: pressing one
// releases the others.
class TklTaskButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TklTaskButton(QWidget* window);

    QWidget* Window() const { return m_window; }
    // The caption as given; it is shown as it is (an "&" makes no access key).
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // At least the designed width, wider where the caption and the picture need it.
    QSize sizeHint() const override;

private:
    QPointer<QWidget> m_window;
    QString m_caption;
};
