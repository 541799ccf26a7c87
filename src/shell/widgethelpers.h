#pragma once

#include <QStringList>
#include <Qt>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QString;
class QToolBar;
class QVBoxLayout;
class QWidget;

// Helpers for the controls of windows; code without a user interface does not include this header.

// Makes the focused control run its exit processing (the focus-out handling), so that an edit in progress
// is taken before a command runs.
void CommitActiveControlEdit();
// Shows a byte count in the largest unit the combo box offers that divides it exactly ("TB", "GB", "MB",
// "KB"), else in bytes ("B"). A blank text empties the edit and clears the combo's selection; a text that is
// not a number counts as 0.
void SetSizeEdit(const QString& bytes, QLineEdit& edit, QComboBox& unit);

// The head of a window: its vertical layout without margins and a bar across the top holding the command tool
// bar "tolCmd" with texts beside the pictures. The caller adds the bar to the layout once it is filled.
struct TCommandBar
{
    QVBoxLayout* layout;
    QWidget* bar;
    QHBoxLayout* barLayout;
    QToolBar* tolCmd;
};
TCommandBar AddCommandBar(QWidget& form);

// A group box titled title with one radio button per item in a row (or a column), added to layout; the buttons'
// ids are their item indexes.
QButtonGroup* AddRadioGroup(QWidget* parent, QLayout* layout, const QString& title, const QStringList& items,
    Qt::Orientation orientation = Qt::Horizontal);
