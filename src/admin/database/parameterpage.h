#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;
class QTreeWidgetItem;
class TfrmObject;
class TklListView;
class TklQuery;

// The initialization parameters with their values and whether they can be changed, filtered by a part of their
// names; a double click (or Enter) changes the selected one with ALTER SYSTEM, Ctrl+C copies it.
class TParameterPage : public QWidget
{
    Q_OBJECT

public:
    explicit TParameterPage(QWidget* parent);

    QWidget* pnlFind = nullptr;
    QLineEdit* txtFind = nullptr;
    QToolButton* btnFind = nullptr;
    TklListView* lstParameter = nullptr;
    TklQuery* qryParameter = nullptr;

    void Load();
    // Changes the selected parameter on the connection; true when a statement ran.
    bool lstParameterDblClick(TfrmObject& connection);
    // The selected item's line for the clipboard; empty without a selection.
    QString CopyText() const;

signals:
    // The search button and Enter in the search edit ask for a reload.
    void ReloadRequested();
    void ChangeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    QString FSavedFind;
};
