#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>

class QButtonGroup;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TfrmObject;
class TklListView;

// The selection page of the export windows: the export mode (the whole database, users, tables or tablespaces)
// and the objects chosen from the available ones, moved between two lists, with a finder over the available list.
class TExportSelection : public QObject
{
    Q_OBJECT

public:
    enum TMode { Full = 0, Users = 1, Tables = 2, Tablespaces = 3 };

    // Builds the mode group and the lists into the page's layout; fileRow stands between them. The lists are read
    // on the connection window that connection gives at the time.
    TExportSelection(QWidget& page, QVBoxLayout& layout, QLayout* fileRow, std::function<TfrmObject&()> connection);

    QButtonGroup* rdoMode = nullptr;
    TklListView* lstSelect = nullptr;
    TklListView* lstAll = nullptr;
    QToolButton* btnInsAll = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnDelAll = nullptr;
    QLineEdit* txtFind = nullptr;
    QToolButton* btnFind = nullptr;

    int Mode() const;
    void SetMode(int mode);
    // The available objects of the mode read on the connection window; the chosen list emptied.
    void rdoModeClick();
    // The lists read again for the chosen mode, if any (after a change of connection).
    void Refill();
    // A window's opening: the mode chosen, its lists read and the caller's objects, one a line, chosen.
    void Open(int mode, const QString& items);
    // The caller's objects, one a line (users, or owner "." table), chosen in the dictionary's spelling when the
    // available list holds them in another letter case.
    void Choose(const QStringList& lines);
    // The chosen objects: user or tablespace (first) or owner and table.
    QList<std::pair<QString, QString>> Objects() const;
    int ChosenCount() const;

    void btnInsAllClick();
    void btnInsClick();
    void btnDelClick();
    void btnDelAllClick();
    void btnFindClick();

private:
    static void Move(TklListView& from, TklListView& to, bool all);

    std::function<TfrmObject&()> FConnection;
};
