// Enter in the edits whose Enter a window acts on, pressed as the user presses it: through the window system to
// the focused edit, where the program's edits otherwise move on to the next field.
#include "schemafixture.h"

#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "controls/rdata.h"
#include "schemaeditors/refresh/frefresh.h"
#include "schemaeditors/view/fview.h"
#include "support/realinput.h"
#include "tableeditors/editor/dataconditions.h"
#include "tableeditors/table/ftable.h"
#include "tuning/perform/fperform.h"

#include <QTreeWidget>

namespace {

class EnterKeyTest : public SchemaEditorTest
{
protected:
    void SetUp() override
    {
        SchemaEditorTest::SetUp();
        connectionsHooks().editors[45] = { TfrmTable::Create, {} };
    }
};

// What a window shows once its edit took the typed text and Enter.
struct EnterCase
{
    const char* window;
    std::function<QLineEdit*()> open; // opens the window, gives its edit
    QString typed;
    std::function<QString()> shown;
    QString expected;
};

TEST_F(EnterKeyTest, EnterInASearchOrRowCountEditRunsItsWindowsCommand)
{
    TfrmObject* user = scott();
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL(
        "CREATE MATERIALIZED VIEW SCOTT.DEPT_MV REFRESH COMPLETE ON DEMAND AS SELECT DEPTNO, DNAME FROM SCOTT.DEPT");
    admin->ExecuteSQL(
        "CREATE MATERIALIZED VIEW SCOTT.EMP_MV REFRESH COMPLETE ON DEMAND AS SELECT EMPNO FROM SCOTT.EMP");
    TfrmTable* table = nullptr;
    TfrmView* view = nullptr;
    TfrmRefresh* group = nullptr;
    TfrmPerform* perform = nullptr;
    TfrmTable* data = nullptr;
    const auto gridRow = [](TklStringGrid& grid) { return grid.Cells(0, grid.Row()); };

    const EnterCase cases[] = {
        { "table: column search",
            [&] {
                table = openEditor<TfrmTable>(*user, 45, "SCOTT", "EMP");
                return table ? table->txtFind : nullptr;
            },
            "sal", [&] { return gridRow(*table->grdColumn); }, "SAL" },
        { "view: column search",
            [&] {
                view = openEditor<TfrmView>(*user, 47, "SCOTT", "EMP_DEPT_V");
                return view ? view->txtFind : nullptr;
            },
            "dname", [&] { return gridRow(*view->grdColumn); }, "DNAME" },
        { "refresh group: materialized view search",
            [&] {
                group = openEditor<TfrmRefresh>(*admin, 63, "KLADMIN", "");
                return group ? group->txtFind : nullptr;
            },
            "emp_", [&] { return group->lstSnap->currentItem() ? group->lstSnap->currentItem()->text(1) : QString(); },
            "EMP_MV" },
        { "performance: statistics filter",
            [&] {
                perform = TfrmToolWindow::Open<TfrmPerform>(*admin);
                return perform ? perform->txtFind : nullptr;
            },
            "sorts",
            [&] {
                QStringList names;
                for (int i = 0; i < perform->lstSysStat->topLevelItemCount(); ++i)
                    names << perform->lstSysStat->topLevelItem(i)->text(2);
                names.sort();
                return names.join(u',');
            },
            "sorts (disk),sorts (memory)" },
        { "data page: row count",
            [&] {
                data = openEditor<TfrmTable>(*user, 45, "SCOTT", "DEPT", omData);
                if (data)
                    data->pnlWhere->txtRecord->clear();
                return data ? data->pnlWhere->txtRecord : nullptr;
            },
            "3", [&] { return QString::number(data->fraData->dataSet().recordCount()); }, "3" },
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.window);
        QLineEdit* edit = c.open();
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(testsupport::focusWidget(*edit));
        testsupport::typeText(c.typed);
        testsupport::pressKey(Qt::Key_Return);
        EXPECT_EQ(c.shown(), c.expected);
    }
}

} // namespace
