#pragma once

#include "shell/mainwindow/mainwindowaccess.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QStringList>

class TklTaskButton;

namespace testsupport {

// A main window that keeps its MDI children in a bare MDI area and records the rest.
class StandInMainWindow : public TMainWindowAccess
{
public:
    QWidget* Widget() override { return &area; }
    QMdiSubWindow* AddMdiChild(QWidget* form, std::function<void()> onActivated) override
    {
        QMdiSubWindow* frame = area.addSubWindow(form);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(&area, &QMdiArea::subWindowActivated, form, [frame, onActivated](QMdiSubWindow* window) {
            if (window == frame)
                onActivated();
        });
        return frame;
    }
    QWidgetList MDIChildren() const override
    {
        QWidgetList children;
        for (QMdiSubWindow* frame : area.subWindowList(QMdiArea::StackingOrder))
            children.prepend(frame->widget());
        return children;
    }
    void ShowChildWindow(QWidget* form) const override { requests << "show " + form->windowTitle(); }
    QWidget* CurrentForm() const override { return nullptr; }
    QStringList DBNames() const override { return {}; }
    QWidget* GetDBForm(const QString&) const override { return nullptr; }
    QString AddConnection(const QString& text, QWidget*) override { return text; }
    bool RemoveConnection(const QWidget*) override { return false; }
    bool HasConnection(const QWidget*) const override { return false; }
    void ShowWorkSpace(QWidget*) override { }
    QList<TklWorkSpace> DraggedWorkSpaceEntries(const QObject*) const override { return {}; }
    void SelectDBName(const QString& text) override { requests << "select " + text; }
    void SelectConnectionWindow(const QWidget* form) override { requests << "select " + form->windowTitle(); }
    QString ConnectionName(const QWidget*) const override { return {}; }
    void ObjectFrontShow(QWidget*) override { }
    void SetStatusText(const QString&) override { }
    void SetDefMessage() override { requests << "default message"; }
    void SetLoopMessage(int now, int max) override { requests << QString("loop %1/%2").arg(now).arg(max); }
    QIcon Picture(int index) const override
    {
        requests << QString("picture %1").arg(index);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
    void AddTaskButton(TklTaskButton* button) override { buttons.append(button); }
    void RemoveTaskButton(TklTaskButton* button) override { buttons.removeAll(button); }
    void ScrollTaskBarToEnd() override { }
    bool ObjectListsAsReport() const override { return true; }
    void FocusControlBar() override { }
    bool ChildrenAgreedToClose() const override { return false; }
    bool ProgramClosing() const override { return false; }

    QMdiArea area;
    QList<TklTaskButton*> buttons;
    mutable QStringList requests;
};

} // namespace testsupport
