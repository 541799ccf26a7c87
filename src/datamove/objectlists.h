#pragma once

#include <QObject>
#include <QStringList>

#include <utility>

class QGridLayout;
class QLineEdit;
class QToolButton;
class QWidget;
class TklListView;

// The two lists of the selection pages: the chosen objects (owner or user, and a table) on the left and the
// available ones on the right, moved between them by the buttons in the middle, with a finder over the
// available list.
class TObjectLists : public QObject
{
    Q_OBJECT

public:
    // Builds the widgets on the page; Layout() arranges them for the page to place.
    explicit TObjectLists(QWidget& page);

    TklListView* lstSelect = nullptr;
    TklListView* lstAll = nullptr;
    QToolButton* btnInsAll = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnDelAll = nullptr;
    QLineEdit* txtFind = nullptr;
    QToolButton* btnFind = nullptr;

    QGridLayout* Layout() const { return FLayout; }
    // Both lists emptied; the table column shown or hidden.
    void Clear(bool tables);
    void AddAvailable(const QString& owner, const QString& table);
    // The caller's objects, one a line (users, or owner "." table; a line without an owner is skipped), chosen in
    // the dictionary's spelling when the available list holds them in another letter case.
    void ChooseLines(const QStringList& lines, bool tables);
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

    QGridLayout* FLayout = nullptr;
};
