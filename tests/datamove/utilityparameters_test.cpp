// The parameter files and command lines of the data movement windows.
#include "datamove/export/expparameters.h"
#include "datamove/parameterlines.h"
#include "datamove/utilityrun.h"
#include "platform/db/connectionparams.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    WriteParameterFile(file, { "FILE=\"a.dmp\"", "FULL=Y", "LONGER LINE" });
    WriteParameterFile(file, { "FILE=\"b.dmp\"", "FULL=Y" });
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("FILE=\"b.dmp\"\r\nFULL=Y\r\n"));
}

} // namespace
