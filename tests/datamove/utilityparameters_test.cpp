// The parameter files and command lines of the data movement windows.
#include "datamove/export/expparameters.h"
#include "datamove/import/impparameters.h"
#include "datamove/loader/loadparameters.h"
#include "datamove/parameterlines.h"
#include "datamove/utilityrun.h"
#include "platform/db/connectionparams.h"
#include "platform/win/process.h"
#include "tools/toolparameters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>

namespace {

TEST(ExpParameters, LinesByMode)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    struct Case
    {
        const char* name;
        TExpParameters p;
        QStringList expected;
    };
    TExpParameters full;
    full.File = "/no/such/folder/full.dmp";
    full.Mode = TExpParameters::Full;
    full.Statistics = 0;

    TExpParameters oneUser;
    oneUser.File = folder + "scott.dmp";
    oneUser.LogFile = folder + "scott.log";
    oneUser.BufSize = 4096;
    oneUser.Objects = { { "SCOTT", "" } };
    oneUser.Compress = false;
    oneUser.IncType = 1;
    oneUser.Statistics = 2;

    TExpParameters tables = full;
    tables.Mode = TExpParameters::Tables;
    tables.RecSize = 65535;
    tables.Consistent = true;
    tables.IncType = 3;
    tables.Statistics = 1;
    tables.Objects = { { "SCOTT", "EMP" }, { "SCOTT", "Mixed" }, { "", "lower" } };

    TExpParameters spaces = full;
    spaces.Mode = TExpParameters::Tablespaces;
    spaces.Objects = { { "USERS", "" }, { "TOOLS", "" } };

    const QStringList common = { "COMPRESS=Y", "GRANTS=Y", "INDEXES=Y", "ROWS=Y", "CONSTRAINTS=Y" };
    const Case cases[] = {
        { "full", full,
            QStringList { "FILE=\"full.dmp\"" } + common
                + QStringList { "RECORD=Y", "CONSISTENT=N", "STATISTICS=NONE", "FULL=Y" } },
        { "one user", oneUser,
            { "FILE=\"" + folder + "scott.dmp\"", "LOG=\"" + folder + "scott.log\"", "BUFFER=4096", "COMPRESS=N",
                "GRANTS=Y", "INDEXES=Y", "ROWS=Y", "CONSTRAINTS=Y", "INCTYPE=COMPLETE", "RECORD=Y", "CONSISTENT=N",
                "STATISTICS=COMPUTE", "OWNER=(", "\"SCOTT\"", ")" } },
        { "tables", tables,
            QStringList { "FILE=\"full.dmp\"", "RECORDLENGTH=65535" } + common
                + QStringList { "INCTYPE=INCREMENTAL", "RECORD=Y", "CONSISTENT=Y", "STATISTICS=ESTIMATE", "TABLES=(",
                    "\"SCOTT.EMP\"", ",", "\\\"SCOTT\\\".\\\"Mixed\\\"", ",", "\\\"lower\\\"", ")" } },
        { "tablespaces", spaces,
            QStringList { "FILE=\"full.dmp\"" } + common
                + QStringList { "RECORD=Y", "CONSISTENT=N", "STATISTICS=NONE", "TABLESPACES=(", "\"USERS\"", ",",
                    "\"TOOLS\"", ")" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpParameterLines(c.p), c.expected) << c.name;
}

TEST(ExpdpParameters, ObjectBoxesAndModes)
{
    TExpdpParameters all;
    all.DirectoryObject = "DUMPS";
    all.File = "scott.dmp";
    all.LogDirectoryObject = "LOGS";
    all.LogFile = "scott.log";
    all.Objects = { { "SCOTT", "" }, { "SALES", "" } };
    EXPECT_EQ(ExpdpParameterLines(all),
        QStringList({ "DUMPFILE=\"DUMPS:scott.dmp\"", "LOGFILE=\"LOGS:scott.log\"", "CONTENT=ALL", "SCHEMAS=(",
            "\"SCOTT\"", ",", "\"SALES\"", ")" }));
    TExpdpParameters none;
    none.File = "t.dmp";
    none.Grants = none.Indexes = none.Rows = none.Constraints = false;
    none.Mode = TExpParameters::Tables;
    none.Objects = { { "SCOTT", "EMP" } };
    EXPECT_EQ(ExpdpParameterLines(none),
        QStringList({ "DUMPFILE=\"t.dmp\"", "EXCLUDE=GRANT", "EXCLUDE=INDEX", "CONTENT=METADATA_ONLY",
            "EXCLUDE=CONSTRAINT", "TABLES=(", "\"SCOTT.EMP\"", ")" }));
}

TEST(UtilityRun, LogonGoesAsArgumentAndPasswordOnStandardInput)
{
    struct Case
    {
        const char* name;
        QStringList params;
        QString typedUser;
        QString typedPassword;
        QString logon;
        QByteArray input;
    };
    const Case cases[] = {
        { "connection", { "User_Name=SCOTT", "Password=ti'ger", "Database=KLDEMO" }, {}, {}, "SCOTT@KLDEMO",
            "ti'ger\n" },
        { "sysdba", { "User_Name=SYS", "Password=p", "Database=KLDEMO", "AuthMode=SysDBA" }, {}, {},
            "SYS@KLDEMO AS SYSDBA", "p\n" },
        { "no net service", { "User_Name=SCOTT", "Password=tiger", "Database=<LOCAL>" }, {}, {}, "SCOTT", "tiger\n" },
        { "typed", { "User_Name=SCOTT", "Password=tiger", "Database=<LOCAL>" }, "SALES", "sales", "SALES", "sales\n" },
        { "typed with service", { "User_Name=SCOTT", "Password=tiger", "Database=KLDEMO", "AuthMode=SysDBA" }, "SALES",
            "sales", "SALES@KLDEMO", "sales\n" },
    };
    for (const Case& c : cases) {
        const TUtilityRun run = UtilityRun("/opt/oracle/bin/exp", platform::db::ConnectionParams(c.params), c.typedUser,
            c.typedPassword, "/t/EXP.PRM");
        EXPECT_EQ(run.Program, "/opt/oracle/bin/exp") << c.name;
        EXPECT_EQ(run.Arguments, QStringList({ c.logon, "PARFILE=/t/EXP.PRM" })) << c.name;
        EXPECT_EQ(run.Input, c.input) << c.name;
    }
}

TEST(UtilityRun, ParameterFileIsReplacedWithCrLfLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("temp/sub/EXP.PRM");
    WriteParameterFile(file, { "FILE=\"a.dmp\"", "FULL=Y", "LONGER LINE" }, "AMERICAN_AMERICA.AL32UTF8");
    WriteParameterFile(file, { "FILE=\"b.dmp\"", "FULL=Y" }, "AMERICAN_AMERICA.AL32UTF8");
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("FILE=\"b.dmp\"\r\nFULL=Y\r\n"));
}

// The five windows' parameter files, written in the character set of the NLS_LANG the tool runs with, read by
// the tools' own reader under that NLS_LANG: a Japanese owner, table and folder come back as they were written.
TEST(UtilityRun, ParameterFilesKeepJapaneseNamesInTheToolsCharacterSet)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("日本語フォルダ") + "/";
    QDir().mkpath(folder);
    const QString owner = "SALES_日本";
    const QString table = "顧客";

    TExpParameters exp;
    exp.File = folder + "売上.dmp";
    exp.LogFile = folder + "売上.log";
    exp.Objects = { { owner, "" } };
    TExpdpParameters expdp;
    expdp.DirectoryObject = "DATA_PUMP_DIR";
    expdp.File = "売上.dmp";
    expdp.Mode = TExpParameters::Tables;
    expdp.Objects = { { owner, table } };
    TImpParameters imp;
    imp.File = exp.File;
    imp.Mode = TImpParameters::Users;
    imp.UserLines = { UserMappingLine(owner, "SCOTT") };
    TImpdpParameters impdp;
    impdp.File = "売上.dmp";
    impdp.TableLines = { owner + "." + table };
    TLoadParameters load;
    load.ControlFile = folder + "顧客.ctl";
    load.DataFile = folder + "顧客.dat";

    struct Case
    {
        const char* window;
        QStringList lines;
        std::function<void(const ToolParameters&)> check;
        ToolKeywords keywords; // the tool's, which the file's keywords and values must pass
    };
    const Case cases[] = {
        { "export", ExpParameterLines(exp),
            [&](const ToolParameters& read) {
                EXPECT_EQ(read.value("FILE"), exp.File);
                EXPECT_EQ(read.value("LOG"), exp.LogFile);
                EXPECT_EQ(read.list("OWNER"), QStringList({ owner }));
            },
            ExpKeywords() },
        { "Data Pump export", ExpdpParameterLines(expdp),
            [&](const ToolParameters& read) {
                EXPECT_EQ(read.value("DUMPFILE"), "DATA_PUMP_DIR:売上.dmp");
                EXPECT_EQ(read.list("TABLES"), QStringList({ owner + "." + table }));
            },
            ExpdpKeywords() },
        { "import", ImpParameterLines(imp),
            [&](const ToolParameters& read) {
                EXPECT_EQ(read.value("FILE"), exp.File);
                EXPECT_EQ(read.list("FROMUSER"), QStringList({ owner }));
            },
            ImpKeywords() },
        { "Data Pump import", ImpdpParameterLines(impdp),
            [&](const ToolParameters& read) {
                EXPECT_EQ(read.value("DUMPFILE"), "売上.dmp");
                EXPECT_EQ(read.list("TABLES"), QStringList({ owner + "." + table }));
            },
            ImpdpKeywords() },
        { "loader", LoadParameterLines(load),
            [&](const ToolParameters& read) {
                EXPECT_EQ(read.value("CONTROL"), load.ControlFile);
                EXPECT_EQ(read.value("DATA"), load.DataFile);
            },
            SqlLoaderKeywords() },
    };
    const QByteArray saved = qgetenv("NLS_LANG");
    const auto restore = qScopeGuard([&saved] { qputenv("NLS_LANG", saved); });
    for (const char* nlsLang :
        { "", "JAPANESE_JAPAN.JA16SJIS", "AMERICAN_AMERICA.AL32UTF8", "JAPANESE_JAPAN.JA16EUC" }) {
        qputenv("NLS_LANG", nlsLang);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.window) + " with NLS_LANG " + nlsLang);
            const QString file = dir.filePath("PARAMETERS.PRM");
            WriteParameterFile(file, c.lines, nlsLang);
            ToolParameters read(c.keywords);
            QString error;
            ASSERT_TRUE(read.read({ "SCOTT", "PARFILE=" + file }, error)) << error.toStdString();
            c.check(read);
        }
    }
    // the file is in the stated character set, not in one the reader happens to guess
    WriteParameterFile(dir.filePath("SJIS.PRM"), { "OWNER=" + owner }, "JAPANESE_JAPAN.JA16SJIS");
    QFile sjis(dir.filePath("SJIS.PRM"));
    ASSERT_TRUE(sjis.open(QIODevice::ReadOnly));
    EXPECT_EQ(sjis.readAll(), QByteArray("OWNER=SALES_\x93\xfa\x96\x7b\r\n"));
    EXPECT_THROW(WriteParameterFile(dir.filePath("LATIN.PRM"), { "OWNER=" + owner }, "AMERICAN_AMERICA.WE8ISO8859P1"),
        std::runtime_error)
        << "a name the character set cannot hold is refused, not written as question marks";
}

// A value that holds a double quote or a line break would end its quotes or its line and add parameters of its
// own: every way a window puts a name into a parameter file refuses it, and a "#" inside quotes stays in the value.
TEST(UtilityRun, ValuesThatWouldAddParametersAreRefused)
{
    const QString injected = "a\" LOG=\"x.log\" OWNER=SALES COMPRESS=\"";
    for (const QString& bad : { injected, QString("a.dmp\nOWNER=SALES"), QString("a.dmp\rFULL=Y") }) {
        SCOPED_TRACE(bad.toStdString());
        TExpParameters exp;
        exp.File = bad;
        EXPECT_THROW(ExpParameterLines(exp), std::runtime_error);
        exp.File = "a.dmp";
        exp.LogFile = bad;
        EXPECT_THROW(ExpParameterLines(exp), std::runtime_error);
        exp.LogFile.clear();
        exp.Mode = TExpParameters::Tables;
        exp.Objects = { { "SCOTT", bad } };
        EXPECT_THROW(ExpParameterLines(exp), std::runtime_error);
        TExpdpParameters expdp;
        expdp.File = bad;
        EXPECT_THROW(ExpdpParameterLines(expdp), std::runtime_error);
        TImpParameters imp;
        imp.File = "a.dmp";
        imp.IndexFile = bad;
        EXPECT_THROW(ImpParameterLines(imp), std::runtime_error);
        TImpdpParameters impdp;
        impdp.File = "a.dmp";
        impdp.Mode = TImpParameters::Users;
        impdp.UserLines = { UserMappingLine(bad, "SCOTT") };
        EXPECT_THROW(ImpdpParameterLines(impdp), std::runtime_error);
        TLoadParameters load;
        load.ControlFile = "a.ctl";
        load.BadFile = bad;
        EXPECT_THROW(LoadParameterLines(load), std::runtime_error);
    }

    QTemporaryDir dir;
    TExpParameters hash;
    hash.File = dir.filePath("a#1.dmp");
    hash.Mode = TExpParameters::Full;
    WriteParameterFile(dir.filePath("EXP.PRM"), ExpParameterLines(hash), "AMERICAN_AMERICA.AL32UTF8");
    ToolParameters read(ExpKeywords());
    QString error;
    ASSERT_TRUE(read.read({ "SCOTT", "PARFILE=" + dir.filePath("EXP.PRM") }, error)) << error.toStdString();
    EXPECT_EQ(read.value("FILE"), hash.File);
    EXPECT_TRUE(read.flag("FULL", false));
}

// What the window says after a captured run: the tool's own counts, and "failed" only for a program that did
// not start.
TEST(UtilityRun, OutcomeTellsWhatTheToolReported)
{
    const QStringList output = { "SQL*Loader: Release", "", "Table EMP:", "  4 Rows successfully loaded.",
        "  2 Rows not loaded due to data errors.", "", "Check the log file:" };
    const QStringList outcome = ToolOutcomeLines(output);
    EXPECT_EQ(outcome, QStringList({ "4 Rows successfully loaded.", "2 Rows not loaded due to data errors." }));
    EXPECT_EQ(ToolOutcomeLines({ "  3 Rows successfully loaded.", "Total logical records rejected:         0",
                  "Total logical records discarded:        2" }),
        QStringList({ "3 Rows successfully loaded.", "Total logical records discarded:        2" }));
    // a full disk: the system's cause stays under the tool's error
    EXPECT_EQ(ToolOutcomeLines({ "EXP-00002: error in writing to export file",
                  "Linux-x86_64 Error: 28: No space left on device", "EXP-00000: Export terminated unsuccessfully" }),
        QStringList({ "EXP-00002: error in writing to export file", "Linux-x86_64 Error: 28: No space left on device",
            "EXP-00000: Export terminated unsuccessfully" }));
    const TUtilityOutcome loader { "/opt/sqlldr", "ロードを完了しました。", 2 };
    platform::win::ProcessResult result;
    EXPECT_EQ(UtilityOutcomeMessage(loader, result, outcome), "/opt/sqlldr の実行に失敗しました。");
    result.started = true;
    result.exitCode = 2;
    EXPECT_EQ(UtilityOutcomeMessage(loader, result, outcome),
        "ロードを完了しました。\r\n警告があります。結果ログを確認して下さい。\r\n\r\n4 Rows successfully loaded.\r\n"
        "2 Rows not loaded due to data errors.");
    result.exitCode = 1;
    EXPECT_EQ(UtilityOutcomeMessage(loader, result, { "SQL*Loader-500: Unable to open file (x.dat)" }),
        "/opt/sqlldr は終了コード 1 で終了しました。結果ログを確認して下さい。\r\n\r\n"
        "SQL*Loader-500: Unable to open file (x.dat)");
    result.exitCode = 0;
    EXPECT_EQ(UtilityOutcomeMessage(loader, result, {}), "ロードを完了しました。");
}

} // namespace
