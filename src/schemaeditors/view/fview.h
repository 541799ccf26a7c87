#pragma once

#include "schemaeditors/view/viewddl.h"
#include "tableeditors/editor/objecteditor.h"
#include "tableeditors/table/tabledefinition.h"

class QSplitter;
class TfraExplan;
class TklStringGrid;

// The view editor: shows a view's columns with their comments and its query as one CREATE OR REPLACE script,
// applies changed comments, an edited script and changed privileges, and gives the view's triggers back after
// every change. A new view is written as text on the source page. The data page shows the view's rows as its
// condition panel asks, the explain page the plan of the same SELECT; the report items write view-definition
// reports.
class TfrmView : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmView(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The view's full script for the script output, under NewSchema.NewObjectName when both are given (a copy);
    // nothing when there is no such view.
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName,
        const QString& NewSchema = {}, const QString& NewObjectName = {});

    // The cells of the column grid.
    enum TColumnCell { ccName = 0, ccType, ccLength, ccNotNull, ccDefault, ccComment, ccCount };

    TklStrEdit* txtComment = nullptr;
    TklStrEdit* txtFind = nullptr;
    QAction* btnFind = nullptr;
    TklStringGrid* grdColumn = nullptr;
    // The explain page: the data page's condition panel over the plan of its SELECT.
    QWidget* tabExplan = nullptr;
    QSplitter* splExplan = nullptr;
    TfraExplan* fraExplan = nullptr;

    void btnFindClick();
    // The exit of the name and schema fields: a new view's empty text gets its template, a written one follows
    // the changed name or schema.
    void txtNameExit(QWidget* field);
    // The explain page loads the plan of the data page's SELECT.
    void pagObjectChange() override;

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    bool CompleteScript(QStringList& script) override;
    QWidget* PageOfMode(TOpenMode mode) const override;
    QList<QWidget*> ExistingObjectPages() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowDataPage() override;
    bool AfterRun() override;

private:
    void setupUi();
    void ShowColumns(const QList<TTableColumn>& columns);
    void grdColumnEditButtonClick();
    void setupExplanPage();
    // Puts the condition panel at the top of the page's splitter.
    void MoveConditionPanel(QSplitter& splitter);
    // The plan of the data page's SELECT.
    void ShowExplanPage();
    void WriteReportFile(const QString& RepName, const QString& FileName);
    // The full script of the view the window shows, by the rules of the source mode.
    QStringList FullScript(TSourceMode mode) const;
    QString QualifiedName(TSourceMode mode) const;
    QList<TViewColumnComment> ColumnComments() const;
};
