// The parameter files of the import windows.
#include "datamove/import/impparameters.h"

#include <gtest/gtest.h>

namespace {

TEST(UserMapping, LinesSplitIntoSourceAndTarget)
{
    const QString line = UserMappingLine("SCOTT", "SCOTT2");
    EXPECT_EQ(line, QString("SCOTT").leftJustified(30) + " → SCOTT2");
    EXPECT_EQ(MappingSource(line), "SCOTT");
    EXPECT_EQ(MappingTarget(line), "SCOTT2");
    const QString longName = QString(34, u'A');
    EXPECT_EQ(MappingSource(UserMappingLine(longName, "B")), longName);
    EXPECT_EQ(MappingTarget(UserMappingLine(longName, "B")), "B");
}

TEST(ImpParameters, LinesByMode)
{
    TImpParameters full;
    full.File = "/no/such/folder/all.dmp";
    full.Mode = TImpParameters::Full;
    full.IncType = 2;
    full.IndexFile = "/tmp/ddl.sql";
    full.Ignore = true;

    TImpParameters tables;
    tables.File = "exp.dmp";
    tables.BufSize = 8192;
    tables.Rows = false;
    tables.IncType = 1;
    tables.Commit = true;
    tables.UserLines = { UserMappingLine("SCOTT", "SCOTT"), UserMappingLine("SALES", "SCOTT2") };
    tables.TableLines = { "EMP", "scott.Mixed", "lower", "SALES.ORDERS" };

    TImpParameters users = tables;
    users.Mode = TImpParameters::Users;
    users.UserLines = { UserMappingLine("SCOTT", "SCOTT2") };
    users.Rows = true;
    users.IncType = 0;

    struct Case
    {
        const char* name;
        TImpParameters p;
        QStringList expected;
    };
    const Case cases[] = {
        { "full", full,
            { "FILE=\"all.dmp\"", "GRANTS=Y", "INDEXES=Y", "ROWS=Y", "CONSTRAINTS=Y", "INCTYPE=SYSTEM",
                "INDEXFILE=\"/tmp/ddl.sql\"", "IGNORE=Y", "COMMIT=N", "DESTROY=N", "FULL=Y" } },
        { "tables of two users", tables,
            { "FILE=\"exp.dmp\"", "BUFFER=8192", "GRANTS=Y", "INDEXES=Y", "ROWS=N", "CONSTRAINTS=Y", "INCTYPE=RESTORE",
                "IGNORE=N", "COMMIT=Y", "DESTROY=N", "FROMUSER=(", "\"SCOTT\",", "\"SALES\"", ")", "TOUSER=(",
                "\"SCOTT\",", "\"SCOTT2\"", ")", "TABLES=(", "\"EMP\",", "\\\"scott\\\".\\\"Mixed\\\",",
                "\\\"lower\\\",", "\"SALES.ORDERS\"", ")" } },
        { "one user", users,
            { "FILE=\"exp.dmp\"", "BUFFER=8192", "GRANTS=Y", "INDEXES=Y", "ROWS=Y", "CONSTRAINTS=Y", "IGNORE=N",
                "COMMIT=Y", "DESTROY=N", "FROMUSER=(", "\"SCOTT\"", ")", "TOUSER=(", "\"SCOTT2\"", ")" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImpParameterLines(c.p), c.expected) << c.name;
}

TEST(ImpdpParameters, RemapsTableActionAndSqlFile)
{
    TImpdpParameters users;
    users.DirectoryObject = "DUMPS";
    users.File = "scott.dmp";
    users.Mode = TImpParameters::Users;
    users.Ignore = true;
    users.IgnoreItem = 2;
    users.Destroy = true;
    users.IndexFile = "ddl.sql";
    users.InfoDirectoryObject = "DUMPS";
    users.UserLines = { UserMappingLine("SCOTT", "SCOTT"), UserMappingLine("SALES", "SCOTT2") };
    EXPECT_EQ(ImpdpParameterLines(users),
        QStringList({ "DUMPFILE=\"DUMPS:scott.dmp\"", "CONTENT=ALL", "SQLFILE=\"DUMPS:ddl.sql\"",
            "TABLE_EXISTS_ACTION=TRUNCATE", "REUSE_DATAFILES=Y", "REMAP_SCHEMA=SCOTT:SCOTT",
            "REMAP_SCHEMA=SALES:SCOTT2" }));

    TImpdpParameters tables;
    tables.File = "t.dmp";
    tables.LogDirectoryObject = "LOGS";
    tables.LogFile = "imp.log";
    tables.Grants = tables.Indexes = tables.Rows = tables.Constraints = false;
    tables.UserLines = { UserMappingLine("SCOTT", "SCOTT") };
    tables.TableLines = { "EMP", "Dept" };
    EXPECT_EQ(ImpdpParameterLines(tables),
        QStringList({ "DUMPFILE=\"t.dmp\"", "LOGFILE=\"LOGS:imp.log\"", "EXCLUDE=GRANT", "EXCLUDE=INDEX",
            "CONTENT=METADATA_ONLY", "EXCLUDE=CONSTRAINT", "REUSE_DATAFILES=N", "REMAP_SCHEMA=SCOTT:SCOTT", "TABLES=(",
            "\"EMP\",", "\\\"Dept\\\"", ")" }));
}

} // namespace
