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

// The appliers of the kinds other than the plain memo belong to the libraries that own those controls; they
// go into ShellHooks::editorOptions at program start.

// An applier that claims every control that is a Control.
template <class Control> TEditorOptionsApplier EditorOptionsApplierFor(std::function<void(Control&)> apply)
{
    return [apply = std::move(apply)](QWidget* control) {
        auto* typed = dynamic_cast<Control*>(control);
        if (!typed)
            return false;
        apply(*typed);
        return true;
    };
}

// The font of the data grids and plain string grids: the data font options, fixed pitch.
QFont DataGridFont();

// Hands the program-wide editor settings to one control; a control of no kind with an applier is left alone.
void ApplyEditorOptions(QWidget* control);
// The same only for a control of the given kind; false when the control is not of that kind.
bool ApplyEditorOptions(QWidget* control, TEditorControlKind kind);
