#include "controls/reports/defaultreports.h"

#include "controls/reports/xlsdef.h"
#include "platform/excel/workbook.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace defaultreportsdata {

// A label of the template and the cell of its value.
struct TLabelled
{
    QString Label;
    int Row;
    int Col;
    TklRepData Item;
};

struct TDefaultReport
{
    QString Name;
    TklRepData Kind;
    int OutputType;
    QString Title;
    QList<TLabelled> Header;
    int TitleRow;
    QList<std::pair<QString, TklRepData>> BodyColumns;
    QList<std::pair<QString, TklRepData>> Body2Columns;
};

QList<TDefaultReport> reports()
{
    return {
        { QStringLiteral("オブジェクト一覧"), rtObject, 0, QStringLiteral("オブジェクト一覧"),
            { { QStringLiteral("オブジェクトタイプ"), 2, 2, rtObjectType },
                { QStringLiteral("スキーマ"), 3, 2, rtSchema } },
            5,
            { { QStringLiteral("No."), rtSeq }, { QStringLiteral("オブジェクト名"), rtObjectName },
                { QStringLiteral("スキーマ"), rtSchema }, { QStringLiteral("作成日"), rtCreateDate },
                { QStringLiteral("更新日"), rtUpdateDate }, { QStringLiteral("コメント"), rtComment } },
            {} },
        { QStringLiteral("テーブル定義"), rtTable, 1, QStringLiteral("テーブル定義書"),
            { { QStringLiteral("スキーマ"), 2, 2, rtSchema }, { QStringLiteral("テーブル名"), 3, 2, rtTableName },
                { QStringLiteral("コメント"), 4, 2, rtComment }, { QStringLiteral("表領域名"), 2, 5, rtTableSpace },
                { QStringLiteral("PCTFREE"), 3, 5, rtPctFree }, { QStringLiteral("LOGGING"), 4, 5, rtLogging } },
            6,
            { { QStringLiteral("No."), rtSeq }, { QStringLiteral("カラム名"), rtColumnName },
                { QStringLiteral("データ型"), rtDataType }, { QStringLiteral("長さ"), rtDataLength },
                { QStringLiteral("精度"), rtDataScale }, { QStringLiteral("必須"), rtNotNull },
                { QStringLiteral("デフォルト値"), rtDefaultValue }, { QStringLiteral("主キー"), rtIsPrimaryKey },
                { QStringLiteral("コメント"), rtComment } },
            { { QString(), rtSeq }, { QString(), rtConstName }, { QString(), rtConstValue } } },
        { QStringLiteral("ビュー定義"), rtView, 1, QStringLiteral("ビュー定義書"),
            { { QStringLiteral("スキーマ"), 2, 2, rtSchema }, { QStringLiteral("ビュー名"), 3, 2, rtViewName },
                { QStringLiteral("コメント"), 4, 2, rtComment } },
            6,
            { { QStringLiteral("No."), rtSeq }, { QStringLiteral("カラム名"), rtColumnName },
                { QStringLiteral("データ型"), rtDataType }, { QStringLiteral("長さ"), rtDataLength },
                { QStringLiteral("精度"), rtDataScale }, { QStringLiteral("必須"), rtNotNull },
                { QStringLiteral("デフォルト値"), rtDefaultValue }, { QStringLiteral("コメント"), rtComment } },
            {} },
    };
}

void writeTemplate(const TDefaultReport& report, const QString& fileName)
{
    using platform::excel::CellValue;
    std::unique_ptr<platform::excel::Workbook> book = platform::excel::Workbook::blank();
    platform::excel::Worksheet& sheet = book->sheet(0);
    sheet.write(0, 0, CellValue::ofText(report.Title));
    for (const TLabelled& cell : report.Header)
        sheet.write(cell.Row - 1, cell.Col - 2, CellValue::ofText(cell.Label));
    for (int c = 0; c < report.BodyColumns.size(); ++c) {
        sheet.write(report.TitleRow - 1, c, CellValue::ofText(report.BodyColumns[c].first));
        sheet.setColumnWidth(c, c == 0 ? 6 : 18);
    }
    book->save(fileName);
}

TReportDefinition definitionOf(const TDefaultReport& report, const QString& templateName)
{
    TReportDefinition definition;
    definition.XlsFile = templateName;
    definition.BodyTop = report.TitleRow + 1;
    definition.BodyCount = 1;
    definition.OutputType = report.OutputType;
    definition.Type = report.Kind;
    for (const TLabelled& cell : report.Header)
        definition.Header.append({ cell.Row, cell.Col, cell.Item });
    for (int c = 0; c < report.BodyColumns.size(); ++c)
        definition.Body.append({ 1, c + 1, report.BodyColumns[c].second });
    for (int c = 0; c < report.Body2Columns.size(); ++c)
        definition.Body2.append({ 1, c + 1, report.Body2Columns[c].second });
    return definition;
}
} // namespace defaultreportsdata

void InstallDefaultReportDefinitions()
{
    const QString folder = ReportDefinitionFolder();
    if (QFileInfo::exists(folder) || !QDir().mkpath(folder))
        return;
    for (const defaultreportsdata::TDefaultReport& report : defaultreportsdata::reports()) {
        const QString templateName = report.Name + QStringLiteral(".xlsx");
        try {
            defaultreportsdata::writeTemplate(report, folder + templateName);
            WriteReportDefinition(report.Name, defaultreportsdata::definitionOf(report, templateName));
        } catch (const std::exception&) {
            // a definition that cannot be written is left out; the user can make it in the editor
        }
    }
}
