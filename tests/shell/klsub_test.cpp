#include "platform/db/connectionparams.h"
#include "shell/forms/klescape.h"
#include "shell/klsub.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Sets an option for one test and puts the old value back afterwards.
template <typename T> class OptionOverride
{
public:
    OptionOverride(T& option, T value)
        : m_option(option)
        , m_saved(std::exchange(option, value))
    {
    }
    ~OptionOverride() { m_option = m_saved; }

private:
    T& m_option;
    T m_saved;
};

TEST(QuoteIdentifier, QuotesEveryNameButPlainUpperCaseOnes)
{
    const struct
    {
        QString name;
        QString plain;
        QString withLowerNames;
    } cases[] = {
        { "EMP", "EMP", "\"EMP\"" },
        { "Emp", "\"Emp\"", "\"Emp\"" },
        { "MY-TAB", "\"MY-TAB\"", "\"MY-TAB\"" },
        { "A;B", "\"A;B\"", "\"A;B\"" },
        { "1ABC", "\"1ABC\"", "\"1ABC\"" },
        { "SYS$X#", "SYS$X#", "\"SYS$X#\"" },
        { "A_1", "A_1", "\"A_1\"" },
        { "A B", "\"A B\"", "\"A B\"" },
        { " EMP", "\" EMP\"", "\" EMP\"" },
        { "EMP\n", "\"EMP\n\"", "\"EMP\n\"" },
        { "社員（旧）", "\"社員（旧）\"", "\"社員（旧）\"" },
        { "ＥＭＰ", "\"ＥＭＰ\"", "\"ＥＭＰ\"" },
        { "", "\"\"", "\"\"" },
        { "SELECT", "\"SELECT\"", "\"SELECT\"" },
        { "LEVEL", "\"LEVEL\"", "\"LEVEL\"" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteIdentifier(c.name, false), c.plain) << c.name.toStdString();
        EXPECT_EQ(QuoteIdentifier(c.name, true), c.withLowerNames) << c.name.toStdString();
    }
}

TEST(QuoteIdentifier, RefusesANameHoldingADoubleQuote)
{
    for (const QString name : { "A\"B", "\"A B\"", "X\"; DROP TABLE EMP; --" }) {
        EXPECT_THROW(QuoteIdentifier(name, false), EInvalidIdentifier) << name.toStdString();
        EXPECT_THROW(QuoteIdentifier(name, true), EInvalidIdentifier) << name.toStdString();
    }
}

TEST(QuoteIdentifier, FollowsTheLowerNameOption)
{
    OptionOverride lowerNames(GlobalOption.UseLowerName, true);
    EXPECT_EQ(QuoteIdentifier("EMP"), "\"EMP\"");
    GlobalOption.UseLowerName = false;
    EXPECT_EQ(QuoteIdentifier("EMP"), "EMP");
}

TEST(QuoteLiteral, DoublesInnerQuotes)
{
    EXPECT_EQ(QuoteLiteral(""), "''");
    EXPECT_EQ(QuoteLiteral("O'Hara"), "'O''Hara'");
    EXPECT_EQ(QuoteLiteral("''"), "''''''");
    EXPECT_EQ(QuoteLiteral("x' OR '1'='1"), "'x'' OR ''1''=''1'");
    EXPECT_EQ(QuoteText("a|b", u'|'), "|a||b|");
}

TEST(TextHelpers, TrimCutAndSearch)
{
    EXPECT_EQ(TrimBlanks(" \t\r\n "), "");
    EXPECT_EQ(TrimBlanks("\t a b \r\n"), "a b");
    EXPECT_EQ(TrimBlanks("\x01 a \x01"), "\x01 a \x01");
    EXPECT_EQ(TrimBlanks("　a　"), "　a　");

    EXPECT_EQ(CopyRange("ABCDE", 2, 4), "BCD");
    EXPECT_EQ(CopyRange("ABCDE", 0, 2), "AB");
    EXPECT_EQ(CopyRange("ABCDE", 4, 10), "DE");
    EXPECT_EQ(CopyRange("ABCDE", 4, 3), "");

    EXPECT_EQ(PosFrom("B", "ABCB", 1), 2);
    EXPECT_EQ(PosFrom("B", "ABCB", 3), 4);
    EXPECT_EQ(PosFrom("B", "ABCB", 5), 0);
    EXPECT_EQ(PosFrom("X", "ABCB", 1), 0);
    EXPECT_EQ(PosFrom("表", "社員表表", 4), 4);

    EXPECT_TRUE(IsInList("EMP", { "DEPT", "EMP" }));
    EXPECT_FALSE(IsInList("emp", { "DEPT", "EMP" }));
    EXPECT_TRUE(ContainsAny("SCOTT.EMP", { "X", ".EMP" }, false));
    EXPECT_FALSE(ContainsAny("SCOTT.EMP", { "", "X" }, false));
    EXPECT_FALSE(ContainsAny("SCOTT.EMP", { ".EMP" }, true));
    EXPECT_TRUE(ContainsAny("EMP", { "EMP" }, true));
}

TEST(TextHelpers, RemoveEmptyLinesOnlyWithTheScriptOption)
{
    const QStringList script { "CREATE TABLE T (", "", "  A NUMBER", " ", ")", "/", "" };
    QStringList lines = script;
    OptionOverride nullLine(GlobalScriptOption.NullLine, false);
    RemoveEmptyLines(lines);
    EXPECT_EQ(lines, script);
    GlobalScriptOption.NullLine = true;
    RemoveEmptyLines(lines);
    EXPECT_EQ(lines, QStringList({ "CREATE TABLE T (", "  A NUMBER", " ", ")", "/" }));
}

TEST(TextHelpers, ByteLengthAndUnicodeHex)
{
    EXPECT_EQ(TextByteLength("ｱA"), 2);
    EXPECT_EQ(TextByteLength("アA"), 3);
    EXPECT_EQ(TextByteLength("\t"), 2);
    EXPECT_EQ(TextByteLength(" ~｡ﾟ"), 4);
    EXPECT_EQ(TextByteLength(""), 0);

    EXPECT_EQ(ToUnicodeHex("Aあ", -1), "41004230");
    EXPECT_EQ(ToUnicodeHex("Aあ", 3), "410042");
    EXPECT_EQ(ToUnicodeHex("Aあ", 0), "");
    EXPECT_EQ(ToUnicodeHex("Aあ", 10), "41004230");
}

TEST(TextHelpers, WidthConversionKeepsLongTextsWhole)
{
    const QString half = QString("ﾃﾞｰﾀﾍﾞｰｽ ABC ").repeated(5000);
    const QString full = QString("データベース　ＡＢＣ　").repeated(5000);
    EXPECT_EQ(ToFullWidth(half), full);
    EXPECT_EQ(ToHalfWidth(full), half);
}

TEST(VariantConversions, GiveTheDefaultForNullAndWhatDoesNotConvert)
{
    EXPECT_EQ(VariantToFloat(QVariant(), -1.5), -1.5);
    EXPECT_EQ(VariantToFloat(QVariant("12.5"), 0), 12.5);
    EXPECT_EQ(VariantToFloat(QVariant("abc"), 7), 7);
    EXPECT_EQ(VariantToFloat(QVariant(3), 0), 3);

    EXPECT_EQ(VariantToInt(QVariant(), 9), 9);
    EXPECT_EQ(VariantToInt(QVariant("42"), 0), 42);
    EXPECT_EQ(VariantToInt(QVariant(2.5), 0), 2);
    EXPECT_EQ(VariantToInt(QVariant(3.5), 0), 4);
    EXPECT_EQ(VariantToInt(QVariant(1e12), -1), -1);
    EXPECT_EQ(VariantToInt(QVariant("x"), -1), -1);

    const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_EQ(VariantToDateTime(QVariant(), fallback), fallback);
    EXPECT_EQ(VariantToDateTime(QVariant("no date"), fallback), fallback);
    EXPECT_EQ(VariantToDateTime(QVariant(QDate(2024, 2, 29)), fallback), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    const QDateTime moment(QDate(2024, 3, 1), QTime(12, 30, 5));
    EXPECT_EQ(VariantToDateTime(QVariant(moment), fallback), moment);
}

class FileNames : public ::testing::Test
{
protected:
    void touch(const QString& name)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(FileNames, UniqueFileNameCountsUpToTheFirstFreeName)
{
    EXPECT_EQ(UniqueFileName(path("A.SQL")), path("A.SQL"));
    touch("A.SQL");
    touch("A01.SQL");
    EXPECT_EQ(UniqueFileName(path("A.SQL")), path("A02.SQL"));
    touch("REPORT");
    EXPECT_EQ(UniqueFileName(path("REPORT")), path("REPORT01"));
}

TEST_F(FileNames, UniqueFileNamePastNinetyNineStillTakesOnlyAFreeName)
{
    touch("A.SQL");
    for (int n = 1; n <= 99; ++n)
        touch(QString("A%1.SQL").arg(n, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(UniqueFileName(path("A.SQL")), path("A100.SQL"));
    touch("A100.SQL");
    touch("A101.SQL");
    EXPECT_EQ(UniqueFileName(path("A.SQL")), path("A102.SQL"));
}

TEST_F(FileNames, UniqueFileNameTakesTheExtensionFromTheLastPart)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("out.d"));
    touch("out.d/LIST");
    EXPECT_EQ(UniqueFileName(path("out.d/LIST")), path("out.d/LIST01"));
}

TEST(FileHelpers, SanitizeAndKnownExtensions)
{
    EXPECT_EQ(SanitizeFileName("a/b:c?.ini"), "abc.ini");
    EXPECT_EQ(SanitizeFileName("/*?\\:<>\"|"), "");
    EXPECT_EQ(SanitizeFileName("../../etc/passwd"), "....etcpasswd");
    EXPECT_EQ(SanitizeFileName("A\nB\tC"), "ABC");
    EXPECT_EQ(SanitizeFileName("社員 表.sql"), "社員 表.sql");

    EXPECT_FALSE(IsKnownFileExtension("/tmp/out.d/FILE"));
    EXPECT_TRUE(IsKnownFileExtension("/tmp/BOOK.XLSX"));
    EXPECT_TRUE(IsKnownFileExtension("macro.klmcr"));
    EXPECT_FALSE(IsKnownFileExtension("a.foo"));
    EXPECT_FALSE(IsKnownFileExtension("a."));
    EXPECT_FALSE(IsKnownFileExtension("sql"));
}

TEST(FileHelpers, ShortPathDirOfExistingFoldersOnly)
{
    QTemporaryDir dir;
    EXPECT_EQ(ShortPathDir(dir.path()), dir.path() + "/");
    EXPECT_EQ(ShortPathDir(dir.path() + "/"), dir.path() + "/");
    EXPECT_EQ(ShortPathDir(dir.path() + "/missing"), "");
    EXPECT_EQ(ShortPathDir(""), "");
}

TEST(FileHelpers, ScriptEncodingFollowsTheOption)
{
    const struct
    {
        qint32 option;
        QByteArray encoding;
    } cases[]
        = { { 0, "CP932" }, { 1, "UTF-7" }, { 2, "UTF-8" }, { 3, "UTF-16LE" }, { 4, "UTF-16BE" }, { 5, "CP932" } };
    OptionOverride encoding(GlobalOption.Encoding, 0);
    for (const auto& c : cases) {
        GlobalOption.Encoding = c.option;
        EXPECT_EQ(ScriptEncoding(), c.encoding) << c.option;
    }
}

TEST(LogonString, AddsTheConnectModeUnlessItIsNormal)
{
    const struct
    {
        QStringList lines;
        QString logon;
    } cases[] = {
        { { "User_Name=scott", "Password=ti ger", "Database=KLDEMO" }, "scott/ti ger@KLDEMO" },
        { { "User_Name=scott", "Password=tiger", "Database=KLDEMO", "AuthMode=Normal" }, "scott/tiger@KLDEMO" },
        { { "User_Name=sys", "Password=pw", "Database=ORCL", "AuthMode=sysdba" }, "sys/pw@ORCL AS sysdba" },
        { { "User_Name=sys", "Password=pw", "Database=ORCL", "AuthMode=SysOper" }, "sys/pw@ORCL AS SysOper" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogonString(platform::db::ConnectionParams(c.lines)), c.logon);
}

TEST(SetSizeEdit, ShowsTheLargestUnitThatDividesTheCount)
{
    QLineEdit edit;
    QComboBox all;
    all.addItems({ "TB", "GB", "MB", "KB", "B" });
    QComboBox kbAndMb;
    kbAndMb.addItems({ "KB", "MB" });
    const struct
    {
        QString bytes;
        QComboBox* units;
        QString number;
        QString unit;
    } cases[] = {
        { "1048576", &kbAndMb, "1", "MB" },
        { "1536", &all, "1536", "B" },
        { "3221225472", &all, "3", "GB" },
        { "2199023255552", &all, "2", "TB" },
        { "2199023255552", &kbAndMb, "2097152", "MB" },
        { " 65536 ", &all, "64", "KB" },
        { "abc", &all, "0", "TB" },
    };
    for (const auto& c : cases) {
        SetSizeEdit(c.bytes, edit, *c.units);
        EXPECT_EQ(edit.text(), c.number) << c.bytes.toStdString();
        EXPECT_EQ(c.units->currentText(), c.unit) << c.bytes.toStdString();
    }
    SetSizeEdit("  ", edit, all);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(all.currentIndex(), -1);
}

// A window made active, as the user's window is while a command runs.
class ActiveWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(200, 100);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        ASSERT_EQ(QApplication::activeWindow(), &m_window);
    }
    void TearDown() override
    {
        m_window.close();
        QApplication::setActiveWindow(nullptr);
    }

    QWidget m_window;
};

class KeyRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

TEST_F(ActiveWindow, CommitActiveControlEditRunsTheFocusedControlsExitHandling)
{
    auto* layout = new QVBoxLayout(&m_window);
    auto* edit = new QLineEdit(&m_window);
    layout->addWidget(edit);
    edit->show();
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    edit->insert("SCOTT");
    CommitActiveControlEdit();
    EXPECT_EQ(finished.count(), 1);
    edit->clearFocus();
    edit->insert("X");
    CommitActiveControlEdit();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(ActiveWindow, EscapePressedSeesAWaitingEscWithoutTakingIt)
{
    auto* recorder = new KeyRecorder(&m_window);
    QCoreApplication::postEvent(recorder, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    EXPECT_FALSE(EscapePressed());
    QCoreApplication::postEvent(recorder, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(EscapePressed());
    EXPECT_TRUE(EscapePressed());
    EXPECT_TRUE(recorder->keys.isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder->keys, QList<int>({ Qt::Key_A, Qt::Key_Escape }));
    EXPECT_FALSE(EscapePressed());
}

TEST_F(ActiveWindow, EscapePressedRunsNoShortcutWhileLooking)
{
    auto* recorder = new KeyRecorder(&m_window);
    recorder->setFocusPolicy(Qt::StrongFocus);
    recorder->setFocus();
    QAction cancel(&m_window);
    cancel.setShortcut(Qt::Key_Escape);
    m_window.addAction(&cancel);
    QSignalSpy triggered(&cancel, &QAction::triggered);
    QCoreApplication::postEvent(recorder, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(EscapePressed());
    EXPECT_EQ(triggered.count(), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(triggered.count(), 1);
}

class CloseCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        event->ignore();
    }
};

TEST_F(ActiveWindow, EscapePressedRunsNoTimerAndNoCloseWhileLooking)
{
    int ticks = 0;
    QTimer keepAlive;
    keepAlive.setInterval(0);
    QObject::connect(&keepAlive, &QTimer::timeout, [&] { ++ticks; });
    keepAlive.start();
    auto* closable = new CloseCounter(&m_window);
    QCoreApplication::postEvent(closable, new QCloseEvent);
    QTest::qSleep(5);
    EXPECT_FALSE(EscapePressed());
    EXPECT_FALSE(EscapePressed());
    EXPECT_EQ(ticks, 0) << "a timer does not run inside the loop that asks";
    EXPECT_EQ(closable->closes, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0 && closable->closes == 1; }, 2000))
        << "both run once the loop gives control back";
}

TEST_F(ActiveWindow, EscapePressedIsFalseWithoutAnActiveWindowOrForAnotherWindow)
{
    QWidget other;
    other.show();
    QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(EscapePressed());
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(EscapePressed());
    QCoreApplication::sendPostedEvents();
}

} // namespace
