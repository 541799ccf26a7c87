#include "connections/commands/objectreports.h"

#include "connections/commands/selectionwalk.h"
#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "controls/fxlssql.h"
#include "controls/klcomctrls.h"
#include "controls/reports/reportmenu.h"
#include "controls/reports/xlsreport.h"
#include "platform/db/query.h"
#include "platform/excel/sheetgrid.h"
#include "platform/excel/workbook.h"
#include "shell/files.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/klobjtype.h"
#include "shell/settings/kloption.h"
#include "shell/shellhooks.h"

#include <QFileInfo>
#include <QMenu>
#include <QTreeWidgetItem>

#include <algorithm>

using platform::excel::CellValue;

namespace objectreportsmsg {
const QString ChooseFolder = QStringLiteral("出力先を選択して下さい。");
const QString Done = QStringLiteral(" の出力が完了しました。");
} // namespace objectreportsmsg

namespace objectreportssql {
const QString Dates = QStringLiteral(
    "SELECT TO_CHAR(CREATED, 'yyyy-mm-dd'), TO_CHAR(TO_DATE(TIMESTAMP, 'yyyy-mm-dd:hh24:mi:ss'), 'yyyy-mm-dd') "
    "FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE");
const QString Comment
    = QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
} // namespace objectreportssql

namespace objectreportslist {
constexpr int kTablePartition = 73;
constexpr int kIndexPartition = 74;
constexpr int kTable = 45;
constexpr int kView = 47;
constexpr int kMaterializedView = 61;

struct TListedObject
{
    QString Kind;
    QString Owner;
    QString Name;
};

// The kind name the list shows for an item.
QString kindName(const QTreeWidgetItem* item)
{
    const QString shown = item->text(2);
    return shown.isEmpty() ? ObjectTypeName(TObjectPane::ItemKind(item)) : shown;
}

// The sheet name of a group, cut to the sheet name's limit.
QString groupSheetName(const TListedObject& object)
{
    return SanitizeFileName(object.Kind + u'.' + object.Owner).left(platform::excel::MaxSheetName);
}

QString folderOf(const QString& file)
{
    return QFileInfo(file).absolutePath() + u'/';
}
} // namespace objectreportslist

TObjectReports::TObjectReports(TfrmObject& owner)
    : FOwner(owner)
{
}

void TObjectReports::ReportClick(const QString& RepName, int Tag)
{
    if (FOwner.SelectedObjectCount() == 0 || RepName.isEmpty())
        return;
    QString output;
    QString note;
    if (Tag == 0 || Tag == 2) {
        output = ReportWorkbookFile(AskExcelFileName(RepName), note);
        if (output.isEmpty())
            return;
    } else {
        output = FolderDialog(objectreportsmsg::ChooseFolder, GlobalOption.ExcelDir).trimmed();
        if (output.isEmpty())
            return;
        if (!output.endsWith(u'/'))
            output += u'/';
    }
    if (Tag == 0)
        OutputExcelReport(RepName, output);
    else if (Tag == 1)
        WriteFiles(RepName, output);
    else if (Tag == 2)
        WriteSheets(RepName, output);
    else
        return;
    ShowMessageBox(RepName + objectreportsmsg::Done + note, MB_OK | MB_ICONINFORMATION);
    GlobalOption.ExcelDir = Tag == 1 ? output : objectreportslist::folderOf(output);
}

void TObjectReports::WriteFiles(const QString& RepName, const QString& folder)
{
    TSelectionWalk walk(*FOwner.ObjectPane());
    const auto& writers = connectionsHooks().reportWriters;
    walk.Run(true, [&](QTreeWidgetItem* item) {
        const auto writer = writers.find(TObjectPane::ItemKind(item));
        if (writer == writers.end() || !writer->second.File)
            return;
        try {
            writer->second.File(FOwner, RepName, item->text(1), item->text(0), folder);
        } catch (...) {
        }
    });
}

void TObjectReports::WriteSheets(const QString& RepName, const QString& FileName)
{
    const TReportLayout layout = TReportLayout::Read(RepName, false);
    std::unique_ptr<platform::excel::Workbook> book = OpenReportWorkbook(layout.XlsFile, FileName);
    int pattern = book->activeSheet();
    TSelectionWalk walk(*FOwner.ObjectPane());
    const auto& writers = connectionsHooks().reportWriters;
    walk.Run(true, [&](QTreeWidgetItem* item) {
        const auto writer = writers.find(TObjectPane::ItemKind(item));
        if (writer == writers.end() || !writer->second.Sheet)
            return;
        const QString name = SanitizeFileName(item->text(1) + u'.' + item->text(0)).left(platform::excel::MaxSheetName);
        const int sheet = book->copySheet(pattern, pattern, name);
        ++pattern;
        book->setActiveSheet(sheet);
        try {
            writer->second.Sheet(FOwner, RepName, item->text(1), item->text(0), book->sheet(sheet));
        } catch (...) {
        }
    });
    if (book->sheetCount() > 1) {
        book->removeSheet(pattern);
        book->setActiveSheet(0);
    }
    SaveReportWorkbook(*book, FileName);
}

void TObjectReports::OutputExcelReport(const QString& RepName, const QString& FileName)
{
    using objectreportslist::TListedObject;
    TSelectionWalk walk(*FOwner.ObjectPane());
    QStringList entries;
    for (const TObjectPane::TSelectedObject& selected : FOwner.ObjectPane()->SelectedObjects()) {
        selected.Item->setSelected(false);
        if (selected.Kind == objectreportslist::kTablePartition || selected.Kind == objectreportslist::kIndexPartition)
            continue;
        entries.append(objectreportslist::kindName(selected.Item) + u',' + selected.Owner + u',' + selected.Name);
    }
    std::sort(entries.begin(), entries.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QList<TListedObject> objects;
    for (const QString& entry : entries) {
        const int first = entry.indexOf(u',');
        const int second = entry.indexOf(u',', first + 1);
        objects.append({ entry.left(first), entry.mid(first + 1, second - first - 1), entry.mid(second + 1) });
    }

    const TReportLayout layout = TReportLayout::Read(RepName, false);
    std::unique_ptr<platform::excel::Workbook> book = OpenReportWorkbook(layout.XlsFile, FileName);
    const int pattern = book->activeSheet();
    // The groups: runs of objects with the same sheet name, each on a copy of the untouched template sheet; the
    // first group takes the template sheet itself, which ends up last.
    struct TGroup
    {
        int First = 0;
        int Count = 0;
        QString Sheet;
    };
    QList<TGroup> groups;
    for (int i = 0; i < objects.size(); ++i) {
        const QString name = objectreportslist::groupSheetName(objects[i]);
        if (groups.isEmpty() || groups.back().Sheet != name)
            groups.append({ i, 0, name });
        ++groups.back().Count;
    }
    QStringList taken;
    for (TGroup& group : groups) {
        group.Sheet = platform::excel::UniqueSheetName(group.Sheet, taken);
        taken.append(group.Sheet);
    }
    const auto fill = [&] {
        if (groups.isEmpty())
            return;
        book->renameSheet(pattern, groups[0].Sheet);
        for (int g = 1; g < groups.size(); ++g)
            book->copySheet(pattern + g - 1, pattern + g - 1, groups[g].Sheet);
        const auto sheetOf = [&](int g) { return g == 0 ? pattern + int(groups.size()) - 1 : pattern + g - 1; };
        for (int g = 0; g < groups.size(); ++g) {
            const TGroup& group = groups[g];
            const int sheet = sheetOf(g);
            book->setActiveSheet(sheet);
            TReportFill reportFill;
            reportFill.Records = group.Count;
            reportFill.HeaderLast = true;
            const TListedObject& head = objects[group.First];
            reportFill.HeaderValue = [&head](TklRepData item) -> std::optional<CellValue> {
                if (item == rtObjectType)
                    return ReportInput(head.Kind);
                if (item == rtSchema)
                    return ReportInput(head.Owner);
                return std::nullopt;
            };
            reportFill.FillBody = [&](TReportBody& body) {
                for (int k = 0; k < group.Count; ++k) {
                    const TListedObject& object = objects[group.First + k];
                    QString created;
                    QString changed;
                    platform::db::Query& dates
                        = FOwner.OpenSQL(objectreportssql::Dates, { object.Owner, object.Name, object.Kind });
                    if (!dates.eof()) {
                        created = dates.field(0).asString();
                        changed = dates.field(1).asString();
                        if (changed == created)
                            changed.clear();
                    }
                    const int code = ObjectTypeCode(object.Kind);
                    for (const TColRec& cell : layout.Body) {
                        switch (cell.Val) {
                        case rtSeq:
                            body.Set(k, cell, ReportInput(QString::number(k + 1)));
                            break;
                        case rtObjectName:
                            body.Set(k, cell, CellValue::ofText(object.Name));
                            break;
                        case rtSchema:
                            body.Set(k, cell, CellValue::ofText(object.Owner));
                            break;
                        case rtCreateDate:
                            body.Set(k, cell, ReportInput(created));
                            break;
                        case rtUpdateDate:
                            body.Set(k, cell, ReportInput(changed));
                            break;
                        case rtComment:
                            if (code == objectreportslist::kTable || code == objectreportslist::kView
                                || code == objectreportslist::kMaterializedView) {
                                platform::db::Query& comment
                                    = FOwner.OpenSQL(objectreportssql::Comment, { object.Owner, object.Name });
                                if (!comment.eof())
                                    body.Set(k, cell, CellValue::ofText(comment.field(0).asString()));
                            }
                            break;
                        default:
                            break;
                        }
                    }
                }
            };
            FillReportSheet(book->sheet(sheet), layout, reportFill);
        }
    };
    try {
        fill();
    } catch (...) {
        SaveReportWorkbook(*book, FileName);
        throw;
    }
    SaveReportWorkbook(*book, FileName);
}

bool HasReportDefinitions()
{
    return !ReportMenuItems().isEmpty();
}

void FillReportMenu(QMenu& menu, TfrmObject& owner)
{
    menu.clear();
    for (const TReportMenuItem& item : ReportMenuItems()) {
        QAction* action = menu.addAction(item.Caption);
        action->setShortcut(item.ShortCut);
        const QString name = item.Caption;
        const int tag = item.Tag;
        QObject::connect(action, &QAction::triggered, &menu,
            [&owner, name, tag] { RunCommand([&owner, name, tag] { TObjectReports(owner).ReportClick(name, tag); }); });
    }
}

void RegisterObjectReports(ShellHooks& hooks)
{
    hooks.reportClick = [](QWidget* connectionWindow, const QString& reportName, int tag) {
        if (auto* owner = qobject_cast<TfrmObject*>(connectionWindow))
            RunCommand([owner, reportName, tag] { TObjectReports(*owner).ReportClick(reportName, tag); });
    };
}
