#include "shell/settings/klappvalues.h"

QString OracleClientHome;
QString OracleHomeKey;
QString OciDllPath;
bool HasLocalDatabase = false;
QString TnsNamesPath;
qint64 OciVersion = 0;
QString ExcelFileFilter;
qint32 CmdLineDBVersion = 0;
bool CmdLineDebug = false;

void ClearAppValues()
{
    OracleClientHome.clear();
    OracleHomeKey.clear();
    OciDllPath.clear();
    HasLocalDatabase = false;
    TnsNamesPath.clear();
    OciVersion = 0;
    ExcelFileFilter.clear();
    CmdLineDBVersion = 0;
    CmdLineDebug = false;
}

QString ProgramVersion()
{
    return QStringLiteral(KL_PROGRAM_VERSION);
}
