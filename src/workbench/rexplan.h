#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QHeaderView;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmObject;
class TklQuery;
class TklTreeView;

// Shows for one statement the optimizer's execution plan as a tree (EXPLAIN PLAN into the plan table) and the
// session statistics the statement costs when it really runs (read before and after from a second session).
// It lives on a window of the program's window base and works for that window's connection window.
class TfraExplan : public QWidget
{
    Q_OBJECT

public:
    explicit TfraExplan(QWidget* owner);

    // The statement. Setting it closes the statement query; the caller may then bind qryData's parameters.
    QString SQL() const { return FSQL; }
    void SetSQL(const QString& value);

    // The plan (while btnPlan is down), then the statistics (while btnStat is down).
    void ShowData();
    void ShowPlan();
    void ShowStat();

    void btnPlanClick();
    void btnStatClick();
    void btnCopyClick();
    // The plan into a new workbook: the header texts, then one row per node as the copy lays it out.
    void btnExcelClick();
    void lstPlanDblClick();

    // Runs the statements that may take long (EXPLAIN PLAN and the statement itself); a window may run them
    // off the GUI thread. Inline by default.
    std::function<void(const std::function<void()>&)> RunWork = [](const std::function<void()>& work) { work(); };
    // Asked between the rows counted for the statistics: true ends the count. The Esc key by default; a
    // window that runs the work off the GUI thread asks its own stop command.
    std::function<bool()> StopRequested;
    // The schema the statement's names resolve in (the one a captured statement was parsed in); empty for the
    // session's own.
    QString ParsingSchema;
    // Called before the frame shows a message box, so that a window timing the work can stop its clock.
    std::function<void()> BeforeMessage = [] {};

    // The plan as lines, one per node in tree order: two blanks per depth, "┗" below the top, the node text,
    // then the other columns; separated by the separator, ended by CR LF.
    QString PlanText(QChar separator) const;
    // One node's fields of those lines.
    QStringList PlanFields(const QTreeWidgetItem* node) const;

    QToolBar* tolLeft = nullptr;
    QAction* btnStat = nullptr;
    QAction* btnPlan = nullptr;
    QAction* btnExcel = nullptr;
    QAction* btnCopy = nullptr;
    QSplitter* spl1 = nullptr;
    QTreeWidget* lstStat = nullptr;
    QWidget* pnlPlan = nullptr;
    TklTreeView* lstPlan = nullptr;
    QHeaderView* hedPlan = nullptr;
    TklQuery* qryData = nullptr;
    TklQuery* qryPlan = nullptr;

private:
    void setupUi();
    void InitStat();
    // The connection window of the window the frame is on; a silent abort for a frame elsewhere.
    TfrmObject& Connection() const;
    // The plan table option as SQL names it; none when the option is no table name.
    QString PlanTableName(bool& valid) const;
    void AddPlanRow(int depth, const QString& text, const QStringList& subItems, QList<QTreeWidgetItem*>& path);
    void ResizePlanHeader();

    QString FSQL;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
