#pragma once

#include "shell/forms/klforms.h"
#include "workbench/debugrun.h"
#include "workbench/runstatement.h"

#include <QPointer>

class QAction;
class QEvent;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QTreeWidgetItem;
class TfrmObject;
class TklComboBox;
class TklQuery;
class TklStrEdit;
class TklTreeNode;
class TklTreeView;

namespace platform::db {
class Param;
}

// The stored-program runner: one procedure or function, or one sub-program of a package, with its arguments as
// a tree read from the dictionary. The user types the values, runs the call on the connection window's main
// connection and reads every bound argument's value, the rows of a nested-table or cursor result and the lines
// the program wrote with DBMS_OUTPUT. Nothing is committed. The DEBUG command runs the same call under the
// debugger.
class TfrmExecProc : public TklForm, public TDebugRunOwner
{
    Q_OBJECT

public:
    TfrmExecProc(QWidget* AOwner, int ObjectType, const QString& Value, const QString& Schema);
    ~TfrmExecProc() override;

    // Opens the runner of a program for a connection window; a runner already open for it comes to the front and
    // the call ends with the silent abort.
    static TfrmExecProc* Create(TfrmObject& AOwner, int ObjectType, const QString& Value, const QString& Schema);
    // The caption of a program's runner.
    static QString Caption(const QString& Schema, const QString& Name, const QString& Database);

    QToolBar* tolCmd = nullptr;
    QAction* btnExec = nullptr;
    QAction* btnDebug = nullptr;
    QAction* btnExit = nullptr;
    QWidget* pnlName = nullptr;
    TklComboBox* cmbSchema = nullptr;
    TklStrEdit* txtName = nullptr;
    QWidget* pnlObj = nullptr;
    TklComboBox* cmbObj = nullptr;
    TklTreeView* lstParam = nullptr;
    TklStrEdit* txtParam = nullptr;
    QSplitter* spl1 = nullptr;
    QPlainTextEdit* txtOutput = nullptr;
    TklQuery* qryExec = nullptr;

    // Rebuilds the argument tree for the program and the chosen sub-program.
    void LoadArguments();
    // The package's sub-programs, each with its overload number (null when it has none).
    void LoadSubPrograms(const QString& Schema, const QString& Name);
    void btnExecClick();
    void btnDebugClick();
    void ShowRunResults() override;

    // The argument tree as the statement generator reads it, in display order.
    TRunTree ArgumentTree() const;
    // The program the call names.
    TRunProgram Program() const;
    // Puts a node's value editor over its row, storing the value of the node edited before.
    void SelectNode(QTreeWidgetItem* node);

    // What a debug run asks of the runner.
    TfrmObject& ConnectionForm() override { return Connection(); }
    QString Schema() const override { return FSchema; }
    QString ProgramName() const override { return FName; }
    int ObjectType() const override { return FObjType; }
    double DebugVersion() const override { return FMajor + FMinor / 10.0; }
    void StoreEditedValue() override { StorePreviousValue(); }
    bool BuildDebugStatement() override;
    platform::db::Query& RunQuery() override;

protected:
    void FormCreate() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    TfrmObject& Connection() const;
    void AddArgumentRow(const QList<QVariant>& row, const QString& semantics, int& level, TklTreeNode*& parent,
        TklTreeNode*& last, bool& skipLevels);
    void AddVarrayElements(TklTreeNode* node, const QString& owner, const QString& type);
    void AddObjectAttributes(TklTreeNode* node, const QString& owner, const QString& type, const QString& semantics);
    void StorePreviousValue();
    void PlaceEditor();
    bool IsEditable(const TklTreeNode* node) const;
    void MoveSelection(bool forward);
    QStringList ResultLines();
    QStringList OutputLines();
    // The rows a REF CURSOR argument or result left, as the result lines list them.
    QStringList CursorLines(const platform::db::Param& param);
    // Writes and binds the call into qryExec; true for the query form.
    bool PrepareRun(bool Debug);
    void ReadProbeVersion();

    int FObjType = 0;
    QString FSchema;
    QString FName;
    TklTreeNode* FPreNode = nullptr;
    int FMajor = 0;
    int FMinor = 0;
};
