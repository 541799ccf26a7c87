#pragma once

#include "shell/forms/klclosequery.h"
#include "shell/mainwindow/kltaskbutton.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class QKeyEvent;
class QMdiSubWindow;
class QTabWidget;
class TklRegistry;

namespace platform::db {
class Connection;
}

// smShow: an interactive window; smText: a hidden instance that only generates DDL text.
enum TSourceMode { smShow = 0, smText = 1 };

// What happens to a window whose close was allowed.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The base of the object editors and most tool windows: an MDI child of the main window that works for one
// connection window, its owner form. It binds the window's queries to that connection, applies the shared
// editor settings to its editor controls, gives it a button on the main window's task bar, keeps the
// connection selector in step when it is activated, turns WM_DBCHANGE, WM_RELOAD and WM_CODEASSIST into
// virtual calls, asks before a changed window closes and frees the window when it closes.
//
// A derived window builds its components in its constructor and is created through Create, which then
// runs the base's part of the construction: component walk, owner form, window settings, the derived
// window's FormCreate, and shows it. A constructor that makes a hidden DDL generator sets SourceMode to
// smText; such an instance stays out of the main window.
class TklForm : public QWidget, public TklCloseQuery
{
    Q_OBJECT

public:
    // AOwner: a connection window, the main window or another TklForm. A window that another window owns
    // is freed together with it.
    explicit TklForm(QWidget* AOwner);
    ~TklForm() override;

    template <class Form, class... Args> static Form* Create(QWidget* AOwner, Args&&... args)
    {
        auto* form = new Form(AOwner, std::forward<Args>(args)...);
        try {
            static_cast<TklForm*>(form)->AfterConstruction();
        } catch (...) {
            form->DestroyWindow();
            throw;
        }
        return form;
    }

    // The connection window whose main connection the window uses; setting another one re-binds every query
    // of the window and its frames.
    QWidget* OwnerForm() const { return FOwnerForm; }
    // The window the window was created with; it goes when its owner goes (unless that is the main window).
    QWidget* Owner() const { return FOwner; }
    void SetOwnerForm(QWidget* value);
    // The object kind code, which also chooses the window's picture.
    int ObjType() const { return FObjType; }
    void SetObjType(int value);
    // The window edits an object that does not exist yet; setting it always calls ChangedIsNew.
    bool IsNew() const { return FIsNew; }
    void SetIsNew(bool value);
    // The window holds changes that have not been applied.
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    // The option UseLowerName as it was when the window was created.
    bool UseLowerName() const { return FUseLowerName; }
    void SetUseLowerName(bool value) { FUseLowerName = value; }
    // The task button's caption (empty without a button); a caption of more than 12 characters is cut to
    // its first 12 and "…".
    QString TaskCaption() const;
    void SetTaskCaption(const QString& value);
    TklTaskButton* TaskButton() const { return FTaskButton; }

    TSourceMode SourceMode = smShow;

    // The operations a window overrides; all do nothing here.
    // After IsNew is written: adapt caption and controls to a new or an existing object.
    virtual void ChangedIsNew() { }
    // Builds and runs the DDL of the changes.
    virtual void Compile(QObject* Sender) { Q_UNUSED(Sender) }
    // What a changed window asks before it closes, Yes running Compile().
    virtual QString ChangesQuestion() const;
    // Reloads the window, discarding changes (also on WM_RELOAD, with the window as Sender).
    virtual void Reload(QObject* Sender) { Q_UNUSED(Sender) }
    // The set of open connections changed (on WM_DBCHANGE, with the window as Sender).
    virtual void DBChange(QObject* Sender) { Q_UNUSED(Sender) }
    // Restore and store the window's settings in its key below "GUI": at the end of the construction, and
    // when the window is allowed to close.
    virtual void LoadFormSettings() { }
    virtual void SaveFormSettings() { }

    // The close test of the window: its own test, then, for a changed window, the question whether to apply
    // the changes first; the settings are stored when the window may close.
    bool CloseQuery() override;

    // Closes the window without asking again, its close test having said yes already (a connection window that
    // logs off asks the windows it owns first, and closes them before its connection).
    void CloseAgreed();

    // Puts the window's button on the main window's task bar, once its caption is known.
    void CreateTaskButton();
    // Brings the window to the front (the task button's click).
    void TaskButtonClick();

    // The schema and "." that generated DDL puts before an object name, or nothing, by the window's source
    // mode and the script option Owner.
    QString GetSchemaPrefix(const QString& Schema) const;
    QString GetSchemaPrefix(const QString& Schema, const QString& ReferenceSchema) const;

    // The window's frame in the main window: its MDI sub-window, or the window itself outside the MDI area.
    QWidget* FormFrame() const;
    // Frees the window with its frame at once, without asking.
    void DestroyWindow();

    // The window's key below "\Software\Zentravik\KL13\GUI".
    static QString FormSettingsKey(const QString& name);

protected:
    // The derived window's own parts of the life cycle: creation code run after the base has set the window
    // up, its close test (false keeps the window open), its close handler (which may change what happens
    // to the closed window) and its activation.
    virtual void FormCreate() { }
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose(TCloseAction& Action) { Q_UNUSED(Action) }
    virtual void FormActivate() { }
    // Keys of every control of the window before the focused control sees them; true consumes the key.
    virtual bool FormKeyDown(QWidget* focused, QKeyEvent* event);
    virtual void FormKeyUp(QWidget* focused, QKeyEvent* event);
    // A question about the window's unapplied or unsaved work: the window comes to the front first and the
    // question starts with its caption, so that the user sees which window asks (when the program ends, several
    // windows ask in turn).
    int AskAboutChanges(const QString& question, quint32 flags);
    // An editor's request for code completion at the caret's client position.
    virtual void WMCodeAssist(int x, int y)
    {
        Q_UNUSED(x)
        Q_UNUSED(y)
    }

    // The window's size while it is in its normal state: read with the current size as default, and written,
    // as "Width" and "Height" of an open key.
    void ReadFormSize(const TklRegistry& reg);
    void WriteFormSize(TklRegistry& reg) const;
    bool FormStateNormal() const;

    // Binds, or closes, every query of the window and its frames.
    void ConnectQueries();
    void CloseQueries();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TklFormKeyPreview;

    void AfterConstruction();
    void InitComponents();
    void PlaceInMainWindow();
    void KeepFrameInMainWindow();
    void Activate();
    void ActivateWindowOfSameConnection() const;
    QMdiSubWindow* SubWindow() const;
    platform::db::Connection* OwnerConnection() const;

    QPointer<QWidget> FOwner;
    QPointer<QWidget> FOwnerForm;
    int FObjType = 0;
    bool FIsNew = false;
    bool FModified = false;
    bool FUseLowerName = false;
    QPointer<TklTaskButton> FTaskButton;
    QPointer<QTabWidget> FPageControl;
    bool L_bFrameClosing = false;
    bool FCloseAgreed = false;
};

// The window of the window base that holds a widget: the nearest one among the widget and its parents (the
// main window around an MDI child is none of them), or none.
TklForm* HoldingForm(const QWidget* widget);

// Moves an MDI window that reaches past the right or bottom edge of its MDI area back in; one larger than the area
// takes the area's size. A maximised window is left as it is.
void KeepFrameInMdiArea(QMdiSubWindow& frame);

// Makes the form's icon, and its task button's picture, picture N of the main window's image list.
void SetFormImage(QWidget* Form, int ImageIndex);

// The task button's caption for a window caption: at most 12 characters, a longer one cut and followed
// by "…".
QString TaskButtonCaption(const QString& caption);

// The schema prefix rule for generated DDL. ownerOption is the script option Owner: 0 always the schema,
// 1 not for the login user, 2 not for the reference schema, any other value never; an interactive window
// always puts the schema. The prefix is the quoted schema and ".", or nothing for an empty schema.
QString SchemaPrefix(
    const QString& schema, const QString& referenceSchema, TSourceMode mode, int ownerOption, const QString& loginUser);

// An editor control that holds box selection while Alt is down; the SQL editor control implements it.
class TklAltBoxSelection
{
public:
    virtual void SetAltBoxSelection(bool held) = 0;

protected:
    ~TklAltBoxSelection() = default;
};
