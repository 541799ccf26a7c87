#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The two column lists of an index or a key: the chosen columns on the left, the table's columns on the right
// under a search field, and between them the buttons that move columns from one list to the other, whose arrows
// point to the list they fill. Enter in the search field, or its button, selects the next table column whose name
// holds the text.
class TColumnPicker : public QWidget
{
    Q_OBJECT

public:
    TColumnPicker(const QString& chosenCaption, const QString& tableCaption, QWidget* parent);

    // A button that moves columns, below the ones added before; picture is the number of its arrow.
    QPushButton* AddButton(const QString& caption, int picture);

    QListWidget* lstIdxCol = nullptr;
    QListWidget* lstTabCol = nullptr;
    QLineEdit* txtTFind = nullptr;
    QToolButton* btnTFind = nullptr;

private:
    QVBoxLayout* FButtons = nullptr;
};
