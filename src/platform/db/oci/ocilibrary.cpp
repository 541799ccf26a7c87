#include "platform/db/oci/ocilibrary.h"

#include "platform/db/oci/librarylocation.h"
#include "platform/db/oci/ocimessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <dlfcn.h>

#include <map>
#include <memory>

namespace platform::db::oci {

namespace {

struct Symbol
{
    const char* name;
    void** slot;
};

template <typename Function> void** slotOf(Function& function)
{
    return reinterpret_cast<void**>(&function);
}

// Looks every function up; the names of those missing are returned.
QStringList resolve(void* handle, OciApi& api)
{
    const Symbol symbols[] = {
        { "OCIEnvNlsCreate", slotOf(api.envNlsCreate) },
        { "OCIHandleAlloc", slotOf(api.handleAlloc) },
        { "OCIHandleFree", slotOf(api.handleFree) },
        { "OCIDescriptorAlloc", slotOf(api.descriptorAlloc) },
        { "OCIDescriptorFree", slotOf(api.descriptorFree) },
        { "OCIAttrSet", slotOf(api.attrSet) },
        { "OCIAttrGet", slotOf(api.attrGet) },
        { "OCIServerAttach", slotOf(api.serverAttach) },
        { "OCIServerDetach", slotOf(api.serverDetach) },
        { "OCISessionBegin", slotOf(api.sessionBegin) },
        { "OCISessionEnd", slotOf(api.sessionEnd) },
        { "OCIPasswordChange", slotOf(api.passwordChange) },
        { "OCIStmtPrepare2", slotOf(api.stmtPrepare2) },
        { "OCIStmtRelease", slotOf(api.stmtRelease) },
        { "OCIStmtExecute", slotOf(api.stmtExecute) },
        { "OCIStmtFetch2", slotOf(api.stmtFetch2) },
        { "OCIBindByName", slotOf(api.bindByName) },
        { "OCIDefineByPos", slotOf(api.defineByPos) },
        { "OCIDefineDynamic", slotOf(api.defineDynamic) },
        { "OCIParamGet", slotOf(api.paramGet) },
        { "OCITransCommit", slotOf(api.transCommit) },
        { "OCITransRollback", slotOf(api.transRollback) },
        { "OCIErrorGet", slotOf(api.errorGet) },
        { "OCILobGetLength2", slotOf(api.lobGetLength2) },
        { "OCILobRead2", slotOf(api.lobRead2) },
        { "OCILobFileOpen", slotOf(api.lobFileOpen) },
        { "OCILobFileClose", slotOf(api.lobFileClose) },
        { "OCIDateTimeGetDate", slotOf(api.dateTimeGetDate) },
        { "OCIDateTimeGetTime", slotOf(api.dateTimeGetTime) },
        { "OCIDateTimeGetTimeZoneName", slotOf(api.dateTimeGetTimeZoneName) },
        { "OCIDateTimeConstruct", slotOf(api.dateTimeConstruct) },
        { "OCILobLocatorAssign", slotOf(api.lobLocatorAssign) },
        { "OCILobCreateTemporary", slotOf(api.lobCreateTemporary) },
        { "OCILobFreeTemporary", slotOf(api.lobFreeTemporary) },
        { "OCILobWrite2", slotOf(api.lobWrite2) },
        { "OCINlsCharSetNameToId", slotOf(api.nlsCharSetNameToId) },
        { "OCICharSetToUnicode", slotOf(api.charSetToUnicode) },
        { "OCIUnicodeToCharSet", slotOf(api.unicodeToCharSet) },
        { "OCIBreak", slotOf(api.breakCall) },
        { "OCIClientVersion", slotOf(api.clientVersion) },
        { "OCITypeByName", slotOf(api.typeByName) },
        { "OCIDescribeAny", slotOf(api.describeAny) },
        { "OCIDefineObject", slotOf(api.defineObject) },
        { "OCIObjectGetAttr", slotOf(api.objectGetAttr) },
        { "OCIObjectFree", slotOf(api.objectFree) },
        { "OCICollSize", slotOf(api.collSize) },
        { "OCICollGetElem", slotOf(api.collGetElem) },
        { "OCIStringPtr", slotOf(api.stringPtr) },
        { "OCIStringSize", slotOf(api.stringSize) },
        { "OCIRawPtr", slotOf(api.rawPtr) },
        { "OCIRawSize", slotOf(api.rawSize) },
        { "OCIIntervalToText", slotOf(api.intervalToText) },
    };
    QStringList missing;
    for (const Symbol& symbol : symbols) {
        *symbol.slot = ::dlsym(handle, symbol.name);
        if (!*symbol.slot)
            missing.append(QString::fromLatin1(symbol.name));
    }
    return missing;
}

std::unique_ptr<OciLibrary> open(const QString& path)
{
    if (path.isEmpty())
        throw ClientLoadError(LoadFailure::NotFound, messages::noClientLibrary());
    if (!QDir::isRelativePath(path) && !QFileInfo(path).isFile())
        throw ClientLoadError(LoadFailure::NotFound, messages::libraryNotFound(path));
    if (const QString reason = unsafeLocationReason(path); !reason.isEmpty())
        throw ClientLoadError(LoadFailure::UnsafeLocation, reason);
    const QString file = QFileInfo(path).canonicalFilePath();
    void* handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw ClientLoadError(
            LoadFailure::NotALibrary, messages::notALibrary(path, QString::fromLocal8Bit(::dlerror())));
    OciApi api;
    if (const QStringList missing = resolve(handle, api); !missing.isEmpty()) {
        ::dlclose(handle);
        throw ClientLoadError(LoadFailure::MissingFunctions, messages::missingFunctions(path, missing));
    }
    return std::make_unique<OciLibrary>(file, api);
}

} // namespace

const OciLibrary& OciLibrary::load(const QString& path)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<OciLibrary>> loaded;
    QMutexLocker lock(&mutex);
    const QString key = QFileInfo(path).canonicalFilePath();
    if (const auto found = loaded.find(key); !key.isEmpty() && found != loaded.end())
        return *found->second;
    auto library = open(path);
    const OciLibrary& result = *library;
    loaded.emplace(library->path(), std::move(library));
    return result;
}

ClientVersion OciLibrary::version() const
{
    sword parts[5] = {};
    m_api.clientVersion(&parts[0], &parts[1], &parts[2], &parts[3], &parts[4]);
    return { parts[0], parts[1], parts[2], parts[3], parts[4] };
}

QString ClientVersion::text() const
{
    return QStringLiteral("%1.%2.%3.%4.%5").arg(major).arg(minor).arg(update).arg(patch).arg(portUpdate);
}

} // namespace platform::db::oci
