#include "tools/toolkeywords.h"

#include <QStringList>

#include <vector>

namespace {

using K = ToolValueKind;

const ToolKeyword kExp[] = {
    { "USERID", K::Text, "username/password" },
    { "FILE", K::Text, "output files (EXPDAT.DMP)" },
    { "LOG", K::Text, "log file of screen output" },
    { "OWNER", K::List, "list of owner usernames" },
    { "TABLES", K::List, "list of table names" },
    { "TABLESPACES", K::List, "list of tablespaces to export" },
    { "FULL", K::Flag, "export entire file (N)" },
    { "ROWS", K::Flag, "export data rows (Y)" },
    { "GRANTS", K::Flag, "export grants (Y)" },
    { "INDEXES", K::Flag, "export indexes (Y)" },
    { "TRIGGERS", K::Flag, "export triggers (Y)" },
    { "CONSTRAINTS", K::Flag, "export constraints (Y)" },
    { "QUERY", K::Text, "select clause used to export a subset of a table" },
    { "BUFFER", K::Integer, "size of data buffer" },
    { "RECORDLENGTH", K::Integer, "length of IO record" },
    { "COMPRESS", K::Flag, "import into one extent (Y)" },
    { "CONSISTENT", K::Flag, "cross-table consistency (N)" },
    { "DIRECT", K::Flag, "direct path (N)" },
    { "RECORD", K::Flag, "track incr. export (Y)" },
    { "INCTYPE", K::Choice, "incremental export type", "COMPLETE|CUMULATIVE|INCREMENTAL" },
    { "STATISTICS", K::Choice, "analyze objects (ESTIMATE)", "ESTIMATE|COMPUTE|NONE" },
    { "FEEDBACK", K::Integer, "display progress every x rows (0)" },
    { "PARFILE", K::Text, "parameter filename" },
    { "HELP", K::Flag, "display this list of keywords (N)" },
};

const ToolKeyword kImp[] = {
    { "USERID", K::Text, "username/password" },
    { "FILE", K::Text, "input files (EXPDAT.DMP)" },
    { "LOG", K::Text, "log file of screen output" },
    { "SHOW", K::Flag, "just list file contents (N)" },
    { "IGNORE", K::Flag, "ignore create errors (N)" },
    { "FULL", K::Flag, "import entire file (N)" },
    { "FROMUSER", K::List, "list of owner usernames" },
    { "TOUSER", K::List, "list of usernames" },
    { "TABLES", K::List, "list of table names" },
    { "ROWS", K::Flag, "import data rows (Y)" },
    { "GRANTS", K::Flag, "import grants (Y)" },
    { "INDEXES", K::Flag, "import indexes (Y)" },
    { "TRIGGERS", K::Flag, "import triggers (Y)" },
    { "CONSTRAINTS", K::Flag, "import constraints (Y)" },
    { "INDEXFILE", K::Text, "write table/index info to specified file" },
    { "BUFFER", K::Integer, "size of data buffer" },
    { "RECORDLENGTH", K::Integer, "length of IO record" },
    { "COMMIT", K::Flag, "commit array insert (N)" },
    { "DESTROY", K::Flag, "overwrite tablespace data file (N)" },
    { "INCTYPE", K::Choice, "incremental import type", "SYSTEM|RESTORE" },
    { "STATISTICS", K::Choice, "import precomputed statistics (always)", "ALWAYS|NONE|SAFE|RECALCULATE" },
    { "FEEDBACK", K::Integer, "display progress every x rows (0)" },
    { "PARFILE", K::Text, "parameter filename" },
    { "HELP", K::Flag, "display this list of keywords (N)" },
};

const ToolKeyword kDataPump[] = {
    { "USERID", K::Text, "Username/password" },
    { "DIRECTORY", K::Text, "Directory object to be used for dump and log files" },
    { "DUMPFILE", K::Text, "Specify list of dump files [expdat.dmp]" },
    { "LOGFILE", K::Text, "Specify log file name" },
    { "NOLOGFILE", K::Flag, "Do not write log file [NO]" },
    { "CONTENT", K::Choice, "Specifies data to unload or load [ALL]", "ALL|DATA_ONLY|METADATA_ONLY" },
    { "EXCLUDE", K::List, "Exclude specific object types" },
    { "FULL", K::Flag, "Full mode [NO]" },
    { "SCHEMAS", K::List, "List of schemas to process" },
    { "TABLES", K::List, "Identifies a list of tables" },
    { "PARALLEL", K::Integer, "Change the number of active workers for current job [1]" },
    { "PARFILE", K::Text, "Specify parameter file" },
    { "HELP", K::Flag, "Display help messages [NO]" },
};

const ToolKeyword kExpdpOwn[] = {
    { "TABLESPACES", K::List, "Identifies a list of tablespaces to export" },
    { "QUERY", K::Text, "Predicate clause used to export a subset of a table" },
    { "REUSE_DUMPFILES", K::Flag, "Overwrite destination dump file if it exists [NO]" },
};

const ToolKeyword kImpdpOwn[] = {
    { "REMAP_SCHEMA", K::List, "Objects from one schema are loaded into another schema" },
    { "TABLE_EXISTS_ACTION", K::Choice, "Action to take if imported object already exists [SKIP]",
        "SKIP|APPEND|TRUNCATE|REPLACE" },
    { "SQLFILE", K::Text, "Write all the SQL DDL to a specified file" },
    { "REUSE_DATAFILES", K::Flag, "Initialize tablespace if it already exists [NO]" },
};

// The keywords of expdp and impdp: the common ones, then the tool's own.
std::vector<ToolKeyword> dataPumpKeywords(ToolKeywords own)
{
    std::vector<ToolKeyword> all(std::begin(kDataPump), std::end(kDataPump));
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

const ToolKeyword kSqlLoader[] = {
    { "USERID", K::Text, "ORACLE username" },
    { "CONTROL", K::Text, "control file name" },
    { "LOG", K::Text, "log file name" },
    { "BAD", K::Text, "bad file name" },
    { "DATA", K::Text, "data file name" },
    { "DISCARD", K::Text, "discard file name" },
    { "DISCARDMAX", K::Integer, "number of discards to allow" },
    { "SKIP", K::Integer, "number of logical records to skip" },
    { "LOAD", K::Integer, "number of logical records to load" },
    { "ERRORS", K::Integer, "number of errors to allow" },
    { "ROWS", K::Integer, "number of rows in conventional path bind array" },
    { "BINDSIZE", K::Integer, "size of conventional path bind array in bytes" },
    { "DIRECT", K::Flag, "use direct path" },
    { "PARFILE", K::Text, "parameter file: name of file that contains parameter specifications" },
};

} // namespace

ToolKeywords ExpKeywords()
{
    return kExp;
}

ToolKeywords ImpKeywords()
{
    return kImp;
}

ToolKeywords ExpdpKeywords()
{
    static const std::vector<ToolKeyword> keywords = dataPumpKeywords(kExpdpOwn);
    return keywords;
}

ToolKeywords ImpdpKeywords()
{
    static const std::vector<ToolKeyword> keywords = dataPumpKeywords(kImpdpOwn);
    return keywords;
}

ToolKeywords SqlLoaderKeywords()
{
    return kSqlLoader;
}

const ToolKeyword* FindToolKeyword(ToolKeywords keywords, const QString& name)
{
    for (const ToolKeyword& keyword : keywords) {
        if (name.compare(QLatin1String(keyword.name), Qt::CaseInsensitive) == 0)
            return &keyword;
    }
    return nullptr;
}

QString ToolHelpText(const QString& program, ToolKeywords keywords)
{
    QString text = QStringLiteral("Usage: %1 KEYWORD=value or KEYWORD=(value1,value2,...,valueN)\n"
                                  "Example: %1 SCOTT (the password is asked for)\n\n"
                                  "Keyword              Description\n")
                       .arg(program);
    text += QString(78, u'-') + u'\n';
    for (const ToolKeyword& keyword : keywords)
        text += QString::fromLatin1(keyword.name).leftJustified(20) + u' ' + QLatin1String(keyword.description) + u'\n';
    return text;
}
