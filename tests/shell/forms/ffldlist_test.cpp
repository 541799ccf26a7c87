#include "dialogscript.h"
#include "embeddedfixture.h"
#include "shell/forms/ffldlist.h"
#include "shell/settings/klregistry.h"
#include "support/testenvironment.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

QStringList texts(const QListWidget& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    return names;
}

// The picker keeps its window size in the settings' registry.
class ColumnPickerTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        testsupport::resetRegistry();
        InitializeSettingsUnit();
    }
    void TearDown() override
    {
        FinalizeSettingsUnit();
        EmbeddedTest::TearDown();
    }
};

} // namespace

TEST(ColumnPicker, SplitsTheColumnsByTheCallersChoice)
{
    TfrmFieldList form(nullptr);
    form.Fill({ "ID", "Mixed Name", "NOTE" }, { "\"Mixed Name\"", "id" });
    EXPECT_EQ(texts(*form.lstSelect), (QStringList { "ID", "Mixed Name" }));
    EXPECT_EQ(texts(*form.lstAll), QStringList { "NOTE" });
    // Every column chosen opens with all of them on the right.
    form.Fill({ "ID", "NOTE" }, { "NOTE", "ID" });
    EXPECT_TRUE(texts(*form.lstSelect).isEmpty());
    EXPECT_EQ(texts(*form.lstAll), (QStringList { "ID", "NOTE" }));
    form.lstAll->item(1)->setSelected(true);
    form.Add();
    form.AddAll();
    EXPECT_EQ(form.Chosen(), (QStringList { "NOTE", "ID" }));
}

TEST_F(ColumnPickerTest, ReplacesTheListOnlyWithAChoice)
{
    auto scott = logon("SCOTT", "tiger");
    QStringList columns { "ENAME" };
    {
        testsupport::DialogScript script;
        script.window("frmFieldList", [](QDialog& dialog) {
            auto& form = static_cast<TfrmFieldList&>(dialog);
            EXPECT_TRUE(form.Chosen().isEmpty()); // DEPT has no ENAME
            return int(QDialog::Accepted);
        });
        TfrmFieldList::ShowWindow(nullptr, *scott, "SCOTT", "DEPT", columns);
    }
    EXPECT_EQ(columns, QStringList { "ENAME" });
    {
        testsupport::DialogScript script;
        script.window("frmFieldList", [](QDialog& dialog) {
            auto& form = static_cast<TfrmFieldList&>(dialog);
            form.lstAll->item(1)->setSelected(true);
            form.Add();
            return int(QDialog::Accepted);
        });
        TfrmFieldList::ShowWindow(nullptr, *scott, "SCOTT", "DEPT", columns);
    }
    EXPECT_EQ(columns, QStringList { "DNAME" });
}
