#include "shell/klappvalues.h"

QString OracleClientHome;
QString ExcelFileFilter;
qint32 CmdLineDBVersion = 0;
bool CmdLineDebug = false;

void ClearAppValues()
{
    OracleClientHome.clear();
    ExcelFileFilter.clear();
    CmdLineDBVersion = 0;
    CmdLineDebug = false;
}
