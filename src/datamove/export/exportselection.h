#pragma once

#include "datamove/objectlists.h"

#include <functional>

class QButtonGroup;
class QLayout;
class QVBoxLayout;
class TfrmObject;

// The selection page of the export windows: the export mode (the whole database, users, tables or tablespaces)
// and the objects chosen from the available ones of that mode.
class TExportSelection : public TObjectLists
{
    Q_OBJECT

public:
    enum TMode { Full = 0, Users = 1, Tables = 2, Tablespaces = 3 };

    // Builds the mode group and the lists into the page's layout; fileRow stands between them. The lists are read
    // on the connection window that connection gives at the time.
    TExportSelection(QWidget& page, QVBoxLayout& layout, QLayout* fileRow, std::function<TfrmObject&()> connection);

    QButtonGroup* rdoMode = nullptr;

    int Mode() const;
    void SetMode(int mode);
    // The available objects of the mode read on the connection window; the chosen list emptied.
    void rdoModeClick();
    // The lists read again for the chosen mode, if any (after a change of connection).
    void Refill();
    // A window's opening: the mode chosen, its lists read and the caller's objects, one a line, chosen.
    void Open(int mode, const QString& items);
    // The caller's objects of the mode (users, or owner "." table).
    void Choose(const QStringList& lines);

private:
    std::function<TfrmObject&()> FConnection;
};
