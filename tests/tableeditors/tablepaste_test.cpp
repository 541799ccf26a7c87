// A table copied and pasted through the object list's keys, with the table editors' own scripts.

#include "editorfixture.h"

#include "connections/commands/objectmenu.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "tableeditors/editor/scriptgenerators.h"

#include <QScopeGuard>

#include <tuple>

namespace {

class TablePasteTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        RegisterTableScriptGenerators(connectionsHooks());
    }

    // Answers a name question with the proposed name and a suffix.
    static TModalHandler renamed(const QString& suffix)
    {
        return [suffix](const TModalPrompt& prompt) {
            TModalAnswer answer { IDOK };
            answer.text = prompt.value + suffix;
            return answer;
        };
    }
};

TEST_F(TablePasteTest, TheCopyOfATableGetsItsChecksAndForeignKeysUnderNewNames)
{
    TfrmObject* form = scott();
    selectListed(*form, "TABLE", { "EMP" });
    TklListView& items = *form->ObjectPane()->lstObject;
    ASSERT_TRUE(testsupport::focusWidget(items));
    testsupport::pressKey(Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(ObjectCopyList().size(), 1);

    testsupport::DialogScript script;
    script.input("新規オブジェクト名", QString("EMP_COPY"), QList<bool> { true, true });
    for (int index = 0; index < 3; ++index)
        script.expect(TModalKind::Input, "新規インデックス名", renamed("_C"));
    script.input("新規制約名", QString("CK_EMP_COPY_SAL")).input("新規制約名", QString("FK_EMP_COPY_DEPTNO"));
    ASSERT_TRUE(testsupport::focusWidget(items));
    testsupport::pressKey(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(script.done());

    const auto scottSession = logon("SCOTT", "tiger");
    EXPECT_EQ(rows(*scottSession,
                  "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'EMP_COPY' "
                  "AND CONSTRAINT_TYPE IN ('C', 'R') AND GENERATED = 'USER NAME' ORDER BY CONSTRAINT_NAME"),
        (QList<QStringList> { { "CK_EMP_COPY_SAL", "C" }, { "FK_EMP_COPY_DEPTNO", "R" } }));
    EXPECT_EQ(rows(*scottSession, "SELECT COUNT(*) FROM EMP_COPY"), QList<QStringList> { { "14" } });
    // the copy refuses what the original refuses
    EXPECT_NE(oraCode([&] { exec(*scottSession, "UPDATE EMP_COPY SET SAL = -1 WHERE EMPNO = 7369"); }), 0);
    EXPECT_NE(oraCode([&] { exec(*scottSession, "UPDATE EMP_COPY SET DEPTNO = 99 WHERE EMPNO = 7369"); }), 0);
}

// A name typed in lower case over the proposal is the upper-case name, as the editors' name boxes make it; with the
// option to keep lower-case names it stays as typed.
TEST_F(TablePasteTest, ANameTypedInLowerCaseIsTakenAsTheEditorsTakeIt)
{
    TfrmObject* form = scott();
    selectListed(*form, "TABLE", { "DEPT" });
    TklListView& items = *form->ObjectPane()->lstObject;
    const auto scottSession = logon("SCOTT", "tiger");
    for (const auto& [lowerNames, typed, stored] :
        { std::tuple { false, "dept_copy", "DEPT_COPY" }, std::tuple { true, "dept_low", "dept_low" } }) {
        GlobalOption.UseLowerName = lowerNames;
        const auto restore = qScopeGuard([] { GlobalOption.UseLowerName = false; });
        ASSERT_TRUE(testsupport::focusWidget(items));
        testsupport::pressKey(Qt::Key_C, Qt::ControlModifier);
        testsupport::DialogScript script;
        script.input("新規オブジェクト名", QString(typed), QList<bool> { false, false });
        ASSERT_TRUE(testsupport::focusWidget(items));
        testsupport::pressKey(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(script.done());
        EXPECT_EQ(rows(*scottSession, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = :N", { QString(stored) }),
            QList<QStringList> { { "1" } })
            << typed;
    }
}

} // namespace
