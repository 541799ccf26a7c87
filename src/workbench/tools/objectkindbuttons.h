#pragma once

#include <functional>

class QAction;
class QToolBar;

// The check buttons of a tool bar that choose which kinds of object a list shows: tables, views and synonyms,
// all down at first. A click that would leave every button up puts the clicked one down again; then changed
// runs.
struct TObjectKindButtons
{
    QAction* Table = nullptr;
    QAction* View = nullptr;
    QAction* Synonym = nullptr;
};
TObjectKindButtons AddObjectKindButtons(QToolBar& bar, const std::function<void()>& changed);
