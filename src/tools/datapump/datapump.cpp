#include "tools/datapump/datapump.h"

#include "platform/db/dberror.h"
#include "tools/datapump/pumpexport.h"
#include "tools/datapump/pumpimport.h"
#include "tools/datapump/pumpjob.h"
#include "tools/toolconsole.h"

using platform::db::DatabaseError;

namespace datapumpmsg {
const QString ExportFailed = QStringLiteral("EXP-00000: Export terminated unsuccessfully");
const QString ImportFailed = QStringLiteral("IMP-00000: Import terminated unsuccessfully");
} // namespace datapumpmsg

namespace {

// The original tools' parameters as the Data Pump job takes them: GRANTS, INDEXES, TRIGGERS and CONSTRAINTS set to N
// exclude those objects. BUFFER, RECORDLENGTH, COMPRESS, CONSISTENT, STATISTICS, INCTYPE and RECORD tune the original
// tools' own machinery: every export reads consistently.
void translateOriginalParameters(ToolParameters& p, bool import)
{
    auto move = [&p](const char* from, const char* to) {
        if (p.contains(QString::fromLatin1(from))) {
            p.setValue(QString::fromLatin1(to), p.value(QString::fromLatin1(from)));
            p.remove(QString::fromLatin1(from));
        }
    };
    move("FILE", "DUMPFILE");
    move("LOG", "LOGFILE");
    move("OWNER", "SCHEMAS");
    move("INDEXFILE", "SQLFILE");
    if (!p.flag(QStringLiteral("ROWS"), true))
        p.setValue(QStringLiteral("CONTENT"), QStringLiteral("METADATA_ONLY"));
    const std::pair<const char*, const char*> objectSwitches[]
        = { { "GRANTS", "GRANT" }, { "INDEXES", "INDEX" }, { "TRIGGERS", "TRIGGER" }, { "CONSTRAINTS", "CONSTRAINT" } };
    for (const auto& [parameter, kind] : objectSwitches) {
        if (!p.flag(QString::fromLatin1(parameter), true))
            p.setValue(QStringLiteral("EXCLUDE"), QString::fromLatin1(kind));
    }
    if (import) {
        p.setValue(QStringLiteral("TABLE_EXISTS_ACTION"),
            p.flag(QStringLiteral("IGNORE"), false) ? QStringLiteral("APPEND") : QStringLiteral("SKIP"));
        p.remove(QStringLiteral("FULL"));
        const QStringList from = p.list(QStringLiteral("FROMUSER"));
        const QStringList to = p.list(QStringLiteral("TOUSER"));
        QStringList pairs;
        for (int i = 0; i < from.size(); ++i)
            pairs.append(from[i].toUpper() + u':' + to.value(i, from[i]).toUpper());
        if (!pairs.isEmpty()) {
            p.setValue(QStringLiteral("REMAP_SCHEMA"), u'(' + pairs.join(u',') + u')');
            p.setValue(QStringLiteral("SCHEMAS"), u'(' + from.join(u',') + u')');
        }
    } else {
        p.setValue(QStringLiteral("REUSE_DUMPFILES"), QStringLiteral("Y"));
    }
    if (!p.contains(QStringLiteral("LOGFILE")))
        p.setValue(QStringLiteral("NOLOGFILE"), QStringLiteral("Y"));
}

int runJob(PumpTool tool, const QStringList& arguments, ToolConsole& console)
{
    PumpJob job(tool, console);
    const bool import = tool == PumpTool::Impdp || tool == PumpTool::Imp;
    bool helpShown = false;
    int result = kPumpFailure;
    if (job.start(arguments, helpShown)) {
        if (job.original())
            translateOriginalParameters(job.m_parameters, import);
        try {
            result = import ? RunPumpImport(job, arguments) : RunPumpExport(job, arguments);
        } catch (const PumpWriteFailure& failure) {
            job.m_log.failure(failure.message);
            if (!job.original() && !job.m_jobName.isEmpty())
                job.m_log.failure(PumpStoppedLine(job.m_jobName));
            result = kPumpFailure;
        } catch (const DatabaseError& error) {
            job.m_log.failure(error.message());
            result = kPumpFailure;
        }
    } else if (helpShown) {
        return kPumpSuccess;
    }
    if (result == kPumpFailure && job.original())
        console.write((import ? datapumpmsg::ImportFailed : datapumpmsg::ExportFailed) + u'\n');
    return result;
}

} // namespace

int RunExpdp(const QStringList& arguments, ToolConsole& console)
{
    return runJob(PumpTool::Expdp, arguments, console);
}

int RunImpdp(const QStringList& arguments, ToolConsole& console)
{
    return runJob(PumpTool::Impdp, arguments, console);
}

int RunExp(const QStringList& arguments, ToolConsole& console)
{
    return runJob(PumpTool::Exp, arguments, console);
}

int RunImp(const QStringList& arguments, ToolConsole& console)
{
    return runJob(PumpTool::Imp, arguments, console);
}
