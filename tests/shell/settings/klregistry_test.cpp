#include "shell/settingsfixture.h"

#include <QDir>

namespace {

const QString kKey = QStringLiteral("\\Software\\Zentravik\\KL13\\ACCESSOR");

class RegistryAccessorTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        writeString(kKey, "Empty", "");
        writeString(kKey, "Text", "12");
        writeInteger(kKey, "Seven", 7);
        writeInteger(kKey, "Zero", 0);
        ASSERT_TRUE(GlobalRegistry().openKey(kKey, false));
    }
    void TearDown() override
    {
        GlobalRegistry().closeKey();
        SettingsFixture::TearDown();
    }
};

TEST_F(RegistryAccessorTest, TextGetterGivesTheDefaultForAnEmptyOrMissingText)
{
    const TklRegistry& reg = GlobalRegistry();
    EXPECT_EQ(reg.GetString("Empty", "fallback"), "fallback");
    EXPECT_EQ(reg.GetString("Missing", "fallback"), "fallback");
    EXPECT_EQ(reg.GetString("Text", "fallback"), "12");
    EXPECT_EQ(reg.GetString("Seven", "fallback"), "fallback");
}

TEST_F(RegistryAccessorTest, NumberGettersGiveTheDefaultForAnotherKind)
{
    const TklRegistry& reg = GlobalRegistry();
    EXPECT_EQ(reg.GetInteger("Text", -1), -1);
    EXPECT_EQ(reg.GetInteger("Seven", -1), 7);
    EXPECT_TRUE(reg.GetBool("Seven", false));
    EXPECT_FALSE(reg.GetBool("Zero", true));
    EXPECT_TRUE(reg.GetBool("Text", true));
    EXPECT_FALSE(reg.GetBool("Text", false));
    EXPECT_EQ(reg.GetFloat("Seven", 2.5), 2.5);
}

TEST_F(SettingsFixture, FoldersEndInASeparatorAndExist)
{
    EXPECT_TRUE(DataDir().endsWith("/KL13/")) << DataDir().toStdString();
    EXPECT_TRUE(QDir(DataDir()).exists());
    EXPECT_TRUE(DocumentDir().endsWith('/'));
    EXPECT_TRUE(QDir(DocumentDir()).exists());
    EXPECT_TRUE(ProgramDir().endsWith('/'));
    EXPECT_FALSE(ProgramDir().endsWith("//"));
}

TEST_F(SettingsFixture, WindowsVersionSixTestsExactlyOrAtLeast)
{
    ASSERT_EQ(WindowsVersion().major, 10);
    EXPECT_FALSE(IsWindowsVersion6(false));
    EXPECT_TRUE(IsWindowsVersion6(true));
}

TEST_F(SettingsFixture, MacroListDropsTheEchoOfAnInputMethodCharacter)
{
    TklMacroList& macros = GlobalMacroList();
    EXPECT_EQ(macros.Status(), msNone);
    EXPECT_NE(macros.Add({ WM_IME_CHAR, 0x3042, 1 }), nullptr);
    EXPECT_EQ(macros.Add({ CN_CHAR, 0x3042, 1 }), nullptr);
    const PKeyMacroData plain = macros.Add({ CN_CHAR, 'a', 1, 0x80 });
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Shift, 0x80);
    EXPECT_NE(macros.Add({ CN_KEYDOWN, 65, 2 }), nullptr);
    EXPECT_EQ(macros.Count(), 3);
    EXPECT_EQ(macros.Items(2)->Msg, CN_KEYDOWN);

    macros.Clear();
    EXPECT_EQ(macros.Count(), 0);
    EXPECT_NE(macros.Add({ CN_CHAR, 'b', 1 }), nullptr) << "a cleared list forgets pending input-method characters";
}

TEST_F(SettingsFixture, FinalizingEmptiesTheProgramWideLists)
{
    ReserveWords = QStringList { "SELECT" };
    SQLLogHisList = QStringList { "a" };
    MachineOracleHome = "/opt/oracle";
    FinalizeSettingsUnit();
    EXPECT_TRUE(ReserveWords.isEmpty());
    EXPECT_TRUE(SQLLogHisList.isEmpty());
    EXPECT_TRUE(MachineOracleHome.isEmpty());
    InitializeSettingsUnit();
}

} // namespace
