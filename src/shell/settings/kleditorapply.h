#pragma once

#include <QFont>
#include <QWidget>

#include <functional>

// The kinds of control that take the program-wide editor settings, in the order they are tested; the first
// kind that claims a control handles it.
enum class TEditorControlKind {
    PlainMemo, // a multi-line plain text control: its font becomes the holder's font
    SqlEditor, // TklMemo
    KlStringGrid, // TklStringGrid
    StringGrid, // any other string grid
    DataGridV, // TklDBGridV
    DataGridH, // TklDBGridH
};

// Sets the editor settings on a control of its kind and returns true, or returns false when the control is
// not of its kind.
using TEditorOptionsApplier = std::function<bool(QWidget* control)>;

// Installs the applier of a kind, replacing the one before; an empty applier removes it. The plain memo's
// applier is built in; the libraries that own the other controls install theirs at program start.
void RegisterEditorOptionsApplier(TEditorControlKind kind, TEditorOptionsApplier applier);

// The same for the controls of one class: claims every control that is a Control.
template <class Control> void RegisterEditorOptionsApplier(TEditorControlKind kind, std::function<void(Control&)> apply)
{
    RegisterEditorOptionsApplier(kind, [apply = std::move(apply)](QWidget* control) {
        auto* typed = dynamic_cast<Control*>(control);
        if (!typed)
            return false;
        apply(*typed);
        return true;
    });
}

// The font of the data grids and plain string grids: the data font options, fixed pitch.
QFont DataGridFont();

// Hands the program-wide editor settings to one control; a control of no registered kind is left alone.
void ApplyEditorOptions(QWidget* control);
// The same only for a control of the given kind; false when the control is not of that kind.
bool ApplyEditorOptions(QWidget* control, TEditorControlKind kind);
