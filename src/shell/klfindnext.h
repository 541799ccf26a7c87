#pragma once

class QLineEdit;
class QListWidget;
class QTreeWidget;

// The next-hit search of the small search fields above lists: from the item after the current one, wrapping
// round to the current one, the first item whose text holds the field's text (Latin letters compared without
// case) is selected and scrolled to the top; a miss is reported. An empty field does nothing.
void FindNextInListBox(QLineEdit& search, QListWidget& list);
// An item of a list view matches by its caption or its first sub-item.
void FindNextInListView(QLineEdit& search, QTreeWidget& list);

// The matching rule: the texts upper-cased in the letters "a" to "z" only.
bool FindNextMatches(const QString& itemText, const QString& searchText);
// The message of a miss.
void FindNextNotFound();
