#pragma once

#include "admin/ftoolwindow.h"

class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class TklListView;
class TklQuery;

// The In-Memory column store of a connection: the area's usage with the In-Memory parameters, the populated
// segments, their compression, the compression units, and the objects and tablespaces with the In-Memory
// attribute; its commands change a parameter, open the objects' editors, cancel their In-Memory setting and write
// the active list to the clipboard or a workbook.
class TfrmInMemoryMng : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmInMemoryMng(QWidget* AOwner);

    static const TToolWindowKind& Kind();
    // Opens the window for a connection: an open one comes to the front; a database whose In-Memory area cannot be
    // read gets the privilege warning and no window. Both end in a silent abort.
    static TfrmInMemoryMng* ShowWindow(TfrmObject& connection);
    // True when the In-Memory area can be read; the privilege warning otherwise.
    static bool CheckInMemoryArea(TfrmObject& connection);

    QComboBox* cmbSize = nullptr;
    QTabWidget* pagInMemoryMng = nullptr;
    QWidget* tabDB = nullptr;
    TklListView* lstDbInfo = nullptr;
    TklListView* lstImParam = nullptr;
    TklListView* lstImSegment = nullptr;
    TklListView* lstImObjComp = nullptr;
    TklListView* lstImcu = nullptr;
    TklListView* lstImObject = nullptr;
    QWidget* pnlFind = nullptr;
    QLineEdit* txtFind = nullptr;
    QToolButton* btnFind = nullptr;
    TklQuery* qryInMemoryMng = nullptr;
    QAction* actOutput = nullptr;
    QAction* actOutputExcel = nullptr;
    QAction* actOutputClipboard = nullptr;
    QAction* actChangeParams = nullptr;
    QAction* actOpenObjects = nullptr;
    QAction* actImCancellation = nullptr;
    QMenu* popOutput = nullptr;

    void Reload(QObject* Sender) override;
    // The list written by the outputs: the parameters on the first page, else the page's own list.
    TklListView* ActiveList() const;
    // The size of a byte count in the chosen unit.
    QString SizeText(double bytes) const;

    void ChangeParameter();
    void OpenObjects();
    void CancelInMemory();
    bool IsMaterializedView(const QString& owner, const QString& name);
    void UpdateActions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    TklListView* NewList(QWidget* page, const char* name, const QStringList& columns, const QList<int>& widths,
        const QList<int>& rightAligned, bool objects);
    void MoveFindPanel();
    void RefreshPage();
    void ShowAreaUsage();
    void ShowParameters();
    void ShowObjects(TklListView& list, const QString& sql, const std::function<QStringList()>& row);
    bool ContainerRoot() const;
    TklListView* ActiveObjectList() const;
    void SetPdbColumn(TklListView& list);
};
