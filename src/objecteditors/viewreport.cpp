#include "objecteditors/viewreport.h"

#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "controls/reports/xlsreport.h"
#include "platform/db/query.h"
#include "shell/files.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"
#include "tableeditors/editor/rcross.h"
#include "tableeditors/table/tabledictionary.h"
#include "tableeditors/table/tablereport.h"

using platform::excel::CellValue;

namespace viewreportsql {
const QString ViewText = QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :OWNER AND VIEW_NAME = :NAME");
const QString Comment
    = QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
constexpr int kViewKind = 47;
} // namespace viewreportsql

QStringList ViewCreateScript(const TViewReportSource& view, const QString& text)
{
    const QString qualified = QuoteIdentifier(view.Schema) + u'.' + QuoteIdentifier(view.Name);
    QStringList lines { QStringLiteral("CREATE OR REPLACE VIEW ") + qualified, QStringLiteral("(") };
    for (int i = 0; i < view.Columns.size(); ++i)
        lines.append(QStringLiteral("    ") + QuoteIdentifier(view.Columns[i].Name)
            + (i + 1 < view.Columns.size() ? QStringLiteral(",") : QString()));
    lines.append(QStringLiteral(") AS"));
    lines.append(text.trimmed().split(u'\n'));
    lines.append(QStringLiteral("/"));
    if (!view.Comment.isEmpty())
        lines << QStringLiteral("COMMENT ON TABLE ") + qualified + QStringLiteral(" IS ") + QuoteLiteral(view.Comment)
              << QStringLiteral("/");
    for (const TTableColumn& column : view.Columns)
        if (!column.Comment.isEmpty())
            lines << QStringLiteral("COMMENT ON COLUMN ") + qualified + u'.' + QuoteIdentifier(column.Name)
                    + QStringLiteral(" IS ") + QuoteLiteral(column.Comment)
                  << QStringLiteral("/");
    return lines;
}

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
    platform::db::Query& text = connection.OpenSQL(viewreportsql::ViewText, { schema, name });
    if (text.eof())
        return;
    const QString query = text.field(0).asString();
    TViewReportSource view;
    view.Schema = schema;
    view.Name = name;
    platform::db::Query& comment = connection.OpenSQL(viewreportsql::Comment, { schema, name });
    if (!comment.eof())
        view.Comment = comment.field(0).asString();
    TTableDefinition columns;
    columns.Schema = schema;
    columns.Name = name;
    TTableDictionary(connection).ReadColumns(columns);
    view.Columns = columns.Columns;
    view.Script = ViewCreateScript(view, query);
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
