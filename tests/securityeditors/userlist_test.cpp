#include "securityfixture.h"

#include "admin/users/fuserlist.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "securityeditors/user/fuser.h"
#include "support/realinput.h"

#include <QApplication>
#include <QTest>

namespace {

QTreeWidgetItem* rowOf(const TfrmUserList& list, const QString& name)
{
    const auto found = list.lstObject->findItems(name, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}

TfrmUser* openUserEditor()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* editor = qobject_cast<TfrmUser*>(widget))
            return editor;
    }
    return nullptr;
}

} // namespace

TEST_F(SecurityEditorTest, TheUserListReadsItsRowsAgainAfterTheEditorItOpenedApplies)
{
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL("CREATE USER U1 IDENTIFIED BY a");
    auto* list = TfrmToolWindow::Open<TfrmUserList>(*admin);
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* row = rowOf(*list, "U1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(5), "OPEN");
    ASSERT_TRUE(testsupport::activateWindow(*list));
    list->lstObject->scrollToItem(row);
    testsupport::doubleClick(*list->lstObject->viewport(), list->lstObject->visualItemRect(row).center());
    TfrmUser* editor = openUserEditor();
    ASSERT_NE(editor, nullptr) << "a double click opens the row's editor";

    editor->chkLock->setChecked(true);
    editor->Compile(nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QTreeWidgetItem* changed = rowOf(*list, "U1");
            return changed && changed->text(5) == "LOCKED";
        },
        testsupport::kWindowWaitMs))
        << "the list shows the applied change without a refresh";
}
