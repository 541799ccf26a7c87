#include "schemaeditors/view/viewreport.h"

#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "controls/reports/xlsreport.h"
#include "schemaeditors/view/viewddl.h"
#include "schemaeditors/view/viewdictionary.h"
#include "shell/files.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "tableeditors/editor/rcross.h"
#include "tableeditors/table/tablereport.h"

using platform::excel::CellValue;

namespace viewreportsql {
constexpr int kViewKind = 47;
} // namespace viewreportsql

void WriteViewReportSheet(const TViewReportSource& source, const QString& repName, platform::excel::Worksheet& sheet)
{
    const TSqlWaitCursor cursor;
    const TReportLayout layout = TReportLayout::Read(repName, false);
    TReportFill fill;
    fill.Records = int(source.Columns.size());
    fill.HeaderValue = [&source](TklRepData item) -> std::optional<CellValue> {
        switch (item) {
        case rtSchema:
            return ReportInput(source.Schema);
        case rtComment:
            return ReportInput(source.Comment);
        case rtViewName:
            return ReportInput(source.Name);
        case rtCross:
        case rtCoverCross:
            return CellValue::ofText(source.Cross(item == rtCoverCross));
        case rtDDL:
            return CellValue::ofText(source.Script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        default:
            return std::nullopt;
        }
    };
    fill.FillBody = [&](TReportBody& body) {
        for (int k = 0; k < source.Columns.size(); ++k)
            for (const TColRec& cell : layout.Body)
                SetColumnItem(body, k, cell, source.Columns[k]);
    };
    FillReportSheet(sheet, layout, fill);
}

void RunViewReport(TfrmObject& connection, const QString& schema, const QString& name,
    const std::function<void(const TViewReportSource&)>& write)
{
    TViewDictionary dictionary(connection, smShow);
    const std::optional<QString> text = dictionary.ReadText(schema, name);
    if (!text)
        return;
    TViewReportSource view;
    view.Schema = schema;
    view.Name = name;
    view.Comment = dictionary.ReadComment(schema, name);
    view.Columns = dictionary.ReadColumns(schema, name);
    TViewScript script;
    script.QualifiedName = QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name);
    script.Text = *text;
    script.Comment = view.Comment;
    for (const TTableColumn& column : view.Columns) {
        script.ColumnList.append(column.Name);
        script.ColumnComments.append({ column.Name, column.Comment });
    }
    view.Script = ViewCreateScript(script);
    TfraCross cross(nullptr);
    view.Cross = CrossReferenceText(cross, connection, viewreportsql::kViewKind, schema, name);
    write(view);
}

void RegisterViewReports(ConnectionsHooks& hooks)
{
    TReportWriter writer;
    writer.File = [](TfrmObject& owner, const QString& repName, const QString& schema, const QString& name,
                      const QString& folder) {
        RunViewReport(owner, schema, name, [&](const TViewReportSource& source) {
            WriteReportWorkbook(repName, UniqueFileName(folder + SanitizeFileName(name) + GlobalOption.ExcelExt),
                [&](platform::excel::Worksheet& sheet) { WriteViewReportSheet(source, repName, sheet); });
        });
    };
    writer.Sheet = [](TfrmObject& owner, const QString& repName, const QString& schema, const QString& name,
                       platform::excel::Worksheet& sheet) {
        RunViewReport(owner, schema, name,
            [&](const TViewReportSource& source) { WriteViewReportSheet(source, repName, sheet); });
    };
    hooks.reportWriters[viewreportsql::kViewKind] = writer;
}
