// A stand-in for the Oracle client library in the loader and logon tests: it exports every function the back end
// looks up, reports the version 19.3.0.0.0, accepts any server and refuses every logon with ORA-01017. What the
// back end handed over is kept for the test to read through klFakeRecord.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

char g_handles[16][16];
std::string g_link;
std::string g_user;
std::string g_charset;
int g_mode = -1;
int g_credentials = -1;

constexpr int kError = -1;

} // namespace

extern "C" {

const char* klFakeRecord(const char* what)
{
    static std::string text;
    if (std::strcmp(what, "link") == 0)
        text = g_link;
    else if (std::strcmp(what, "user") == 0)
        text = g_user;
    else if (std::strcmp(what, "charset") == 0)
        text = g_charset;
    else if (std::strcmp(what, "mode") == 0)
        text = std::to_string(g_mode);
    else if (std::strcmp(what, "credentials") == 0)
        text = std::to_string(g_credentials);
    else
        text.clear();
    return text.c_str();
}

void OCIClientVersion(int* major, int* minor, int* update, int* patch, int* portUpdate)
{
    *major = 19;
    *minor = 3;
    *update = 0;
    *patch = 0;
    *portUpdate = 0;
}

int OCIEnvNlsCreate(
    void** env, unsigned, void*, void*, void*, void*, size_t, void**, unsigned short charset, unsigned short)
{
    g_charset = std::to_string(charset);
    *env = g_handles[1];
    return 0;
}

int OCIHandleAlloc(const void*, void** handle, unsigned type, size_t, void**)
{
    *handle = g_handles[type % 16];
    return 0;
}

int OCIHandleFree(void*, unsigned)
{
    return 0;
}

int OCIAttrSet(void*, unsigned handleType, void* value, unsigned size, unsigned attribute, void*)
{
    if (handleType == 9 && attribute == 22)
        g_user.assign(static_cast<const char*>(value), size);
    return 0;
}

int OCIServerAttach(void*, void*, const unsigned char* link, int length, unsigned)
{
    g_link.assign(reinterpret_cast<const char*>(link), size_t(length));
    return 0;
}

int OCIServerDetach(void*, void*, unsigned)
{
    return 0;
}

int OCISessionBegin(void*, void*, void*, unsigned credentials, unsigned mode)
{
    g_credentials = int(credentials);
    g_mode = int(mode);
    return kError;
}

int OCIErrorGet(void*, unsigned record, unsigned char*, int* code, unsigned char* buffer, unsigned size, unsigned)
{
    if (record != 1)
        return 100;
    *code = 1017;
    std::snprintf(reinterpret_cast<char*>(buffer), size, "ORA-01017: invalid username/password; logon denied\n");
    return 0;
}

int OCISessionEnd()
{
    return kError;
}
int OCIDescriptorAlloc()
{
    return kError;
}
int OCIDescriptorFree()
{
    return kError;
}
int OCIAttrGet()
{
    return kError;
}
int OCIStmtPrepare2()
{
    return kError;
}
int OCIStmtRelease()
{
    return kError;
}
int OCIStmtExecute()
{
    return kError;
}
int OCIStmtFetch2()
{
    return kError;
}
int OCIBindByName()
{
    return kError;
}
int OCIDefineByPos()
{
    return kError;
}
int OCIDefineDynamic()
{
    return kError;
}
int OCIParamGet()
{
    return kError;
}
int OCITransCommit()
{
    return kError;
}
int OCITransRollback()
{
    return kError;
}
int OCILobGetLength2()
{
    return kError;
}
int OCILobRead2()
{
    return kError;
}
int OCILobFileOpen()
{
    return kError;
}
int OCILobFileClose()
{
    return kError;
}
int OCIDateTimeGetDate()
{
    return kError;
}
int OCIDateTimeGetTime()
{
    return kError;
}

} // extern "C"
