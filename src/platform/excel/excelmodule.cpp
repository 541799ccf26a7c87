/*
 * Loads the spreadsheet module at the first call and hands out the same function table afterwards.
 * A failed load is also kept, so each later call throws the same error text.
 */
#include "platform/excel/excelmodule.h"

#include "platform/excel/sheetwriter.h"
#include "platform/modules/moduleloader.h"

namespace platform::excel {

const ModuleFunctions& ExcelModule()
{
    static QString error;
    static const ModuleFunctions* const functions = modules::LoadModule<ModuleFunctions>(
        modules::ModulePath(KL_EXCEL_MODULE_FILE), "klExcelModuleFunctions", &error);
    if (!functions)
        throw WorkbookError(error);
    return *functions;
}

} // namespace platform::excel
