/*
 * Builds the path of a module in the executable's folder and looks up its entry function.
 */
#include "platform/modules/moduleloader.h"

#include <QCoreApplication>
#include <QLibrary>

namespace platform::modules {

QString ModulePath(const char* moduleFileName)
{
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromUtf8(moduleFileName);
}

QFunctionPointer ResolveModuleEntry(const QString& fileName, const char* entryName, QString* error)
{
    // Destroying a QLibrary does not unload it, so the entry stays valid after this returns.
    QLibrary library(fileName);
    const QFunctionPointer entry = library.resolve(entryName);
    if (!entry && error)
        *error = QStringLiteral("モジュール %1 を読み込めません: %2").arg(fileName, library.errorString());
    return entry;
}

} // namespace platform::modules
