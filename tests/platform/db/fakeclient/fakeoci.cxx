// A stand-in for the Oracle client library in the loader, logon and fetch tests: it exports every function the
// back end looks up and reports the version 19.3.0.0.0. It refuses every logon with ORA-01017 except the user
// "reader", who may run any query: the result always has the columns DOC (CLOB) and PIC (BLOB) and three rows,
// the last with a null DOC. Its character sets are AL32UTF8, UTF8, JA16SJIS and WE8ISO8859P1, and its conversion
// functions take every one of them as ISO 8859-1. What the back end handed over is kept for the test to read
// through klFakeRecord.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

char g_handles[16][16];
std::string g_link;
std::string g_user;
std::string g_charset;
std::string g_sql;
int g_mode = -1;
int g_credentials = -1;
int g_row = -1;
int g_lobReads = 0;

constexpr int kError = -1;
constexpr int kNoData = 100;
constexpr int kRows = 3;
constexpr unsigned kStatement = 4;
constexpr unsigned kParam = 53;

struct Locator
{
    int row = -1;
    int column = 0;
};
// The locators not freed yet; freeing the environment frees them, as the client library does.
std::set<Locator*> g_locators;
constexpr unsigned kEnvironment = 1;

struct Param
{
    const char* name;
    unsigned short type;
};
const Param g_params[] = { { "DOC", 112 }, { "PIC", 113 } };

struct Define
{
    Locator** locator = nullptr;
    short* indicator = nullptr;
};
Define g_defines[2];

// The binds of the prepared statement. A PL/SQL block ("BEGIN ...") works on them as a fixed block would: text
// and bytes come back doubled, integers doubled (42 for NULL), floats doubled, dates as 2024-02-29, an output LOB
// locator gets row 1's document or picture, and a ref cursor is opened on the rows every query gives.
struct Bind
{
    std::string name;
    void* value = nullptr;
    int size = 0;
    unsigned short type = 0;
    short* indicator = nullptr;
    unsigned short* length = nullptr;
};
Bind g_binds[8];
int g_bindCount = 0;

void runBlock()
{
    for (int i = 0; i < g_bindCount; ++i) {
        Bind& bind = g_binds[i];
        char* bytes = static_cast<char*>(bind.value);
        const bool isNull = bind.indicator && *bind.indicator == -1;
        switch (bind.type) {
        case 1:
        case 23:
            if (!isNull && bind.length && *bind.length * 2 <= bind.size) {
                std::memcpy(bytes + *bind.length, bytes, *bind.length);
                *bind.length = static_cast<unsigned short>(*bind.length * 2);
            }
            break;
        case 3: {
            long long number = 42;
            if (!isNull) {
                std::memcpy(&number, bytes, sizeof number);
                number *= 2;
            }
            std::memcpy(bytes, &number, sizeof number);
            *bind.indicator = 0;
            break;
        }
        case 4:
            if (!isNull) {
                double number = 0;
                std::memcpy(&number, bytes, sizeof number);
                number *= 2;
                std::memcpy(bytes, &number, sizeof number);
            }
            break;
        case 12: {
            const char date[7] = { char(120), char(124), 2, 29, 1, 1, 1 };
            std::memcpy(bytes, date, sizeof date);
            *bind.indicator = 0;
            break;
        }
        case 112:
        case 113:
            **static_cast<Locator**>(bind.value) = { 1, bind.type == 112 ? 1 : 2 };
            *bind.indicator = 0;
            break;
        default:
            break;
        }
    }
}

bool isBlock()
{
    return g_sql.compare(0, 5, "BEGIN") == 0;
}

std::string contents(const Locator& lob)
{
    if (lob.column == 1)
        return "document of row " + std::to_string(lob.row);
    return std::string("\x00\xff", 2) + char('0' + lob.row);
}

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
    else if (std::strcmp(what, "sql") == 0)
        text = g_sql;
    else if (std::strcmp(what, "lobreads") == 0)
        text = std::to_string(g_lobReads);
    else if (std::strcmp(what, "locators") == 0)
        text = std::to_string(g_locators.size());
    else if (std::strcmp(what, "binds") == 0) {
        text.clear();
        for (int i = 0; i < g_bindCount; ++i)
            text += g_binds[i].name + "/" + std::to_string(g_binds[i].type) + " ";
    } else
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

int OCIHandleFree(void*, unsigned type)
{
    if (type == kEnvironment) {
        for (Locator* locator : g_locators)
            delete locator;
        g_locators.clear();
    }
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
    return g_user == "reader" ? 0 : kError;
}

// The change of an expired password, which begins the session as well.
int OCIPasswordChange(void*, void*, const unsigned char* user, unsigned userLength, const unsigned char*, unsigned,
    const unsigned char*, unsigned, unsigned mode)
{
    g_user.assign(reinterpret_cast<const char*>(user), userLength);
    g_credentials = 1;
    g_mode = int(mode);
    return g_user == "reader" ? 0 : kError;
}

int OCIErrorGet(void*, unsigned record, unsigned char*, int* code, unsigned char* buffer, unsigned size, unsigned)
{
    if (record != 1)
        return 100;
    *code = 1017;
    std::snprintf(reinterpret_cast<char*>(buffer), size, "ORA-01017: invalid username/password; logon denied\n");
    return 0;
}

unsigned short OCINlsCharSetNameToId(void*, const unsigned char* name)
{
    const struct
    {
        const char* name;
        unsigned short id;
    } known[] = { { "AL32UTF8", 873 }, { "UTF8", 871 }, { "JA16SJIS", 832 }, { "WE8ISO8859P1", 31 } };
    for (const auto& charset : known) {
        if (std::strcmp(reinterpret_cast<const char*>(name), charset.name) == 0)
            return charset.id;
    }
    return 0;
}

int OCICharSetToUnicode(
    void*, unsigned short* target, size_t targetUnits, const unsigned char* source, size_t sourceBytes, size_t* units)
{
    size_t i = 0;
    for (; i < sourceBytes && i < targetUnits; ++i)
        target[i] = source[i];
    *units = i;
    return 0;
}

int OCIUnicodeToCharSet(
    void*, unsigned char* target, size_t targetBytes, const unsigned short* source, size_t sourceUnits, size_t* bytes)
{
    size_t i = 0;
    for (; i < sourceUnits && i < targetBytes; ++i)
        target[i] = source[i] < 256 ? static_cast<unsigned char>(source[i]) : '?';
    *bytes = i;
    return 0;
}

int OCIStmtPrepare2(void*, void** statement, void*, const unsigned char* text, unsigned length, const void*, unsigned,
    unsigned, unsigned)
{
    g_sql.assign(reinterpret_cast<const char*>(text), length);
    *statement = g_handles[kStatement];
    g_bindCount = 0;
    return 0;
}

int OCIBindByName(void*, void** bind, void*, const unsigned char* name, int nameLength, void* value, int size,
    unsigned short type, void* indicator, unsigned short* length, unsigned short*, unsigned, unsigned*, unsigned)
{
    if (g_bindCount == 8)
        return kError;
    g_binds[g_bindCount++] = { std::string(reinterpret_cast<const char*>(name), size_t(nameLength)), value, size, type,
        static_cast<short*>(indicator), length };
    *bind = g_handles[5];
    return 0;
}

int OCIAttrGet(const void* target, unsigned targetType, void* value, unsigned* size, unsigned attribute, void*)
{
    if (targetType == kStatement) {
        if (attribute == 24)
            *static_cast<unsigned short*>(value) = isBlock() ? 8 : 1; // a block or a query
        else if (attribute == 18)
            *static_cast<unsigned*>(value) = 2;
        else
            *static_cast<unsigned*>(value) = 0;
        return 0;
    }
    if (targetType != kParam)
        return kError;
    const Param& param = *static_cast<const Param*>(target);
    switch (attribute) {
    case 4:
        *static_cast<const char**>(value) = param.name;
        *size = unsigned(std::strlen(param.name));
        break;
    case 2:
        *static_cast<unsigned short*>(value) = param.type;
        break;
    case 1:
        *static_cast<unsigned short*>(value) = 86;
        break;
    case 5:
    case 286:
        *static_cast<short*>(value) = 0;
        break;
    case 6:
        *static_cast<signed char*>(value) = 0;
        break;
    case 7:
    case 32:
        *static_cast<unsigned char*>(value) = 1;
        break;
    default:
        return kError;
    }
    return 0;
}

int OCIStmtExecute(void*, void*, void*, unsigned, unsigned, const void*, void*, unsigned)
{
    g_row = -1;
    if (isBlock())
        runBlock();
    return 0;
}

int OCIParamGet(const void*, unsigned, void*, void** param, unsigned position)
{
    if (position < 1 || position > 2)
        return kError;
    *param = const_cast<Param*>(&g_params[position - 1]);
    return 0;
}

int OCIDescriptorAlloc(const void*, void** descriptor, unsigned type, size_t, void**)
{
    if (type != 50 && type != 56)
        return kError;
    auto* locator = new Locator;
    g_locators.insert(locator);
    *descriptor = locator;
    return 0;
}

int OCIDescriptorFree(void* descriptor, unsigned type)
{
    if (type == 50 || type == 56) {
        auto* locator = static_cast<Locator*>(descriptor);
        g_locators.erase(locator);
        delete locator;
    }
    return 0;
}

int OCIDefineByPos(void*, void** define, void*, unsigned position, void* value, int, unsigned short, void* indicator,
    unsigned short*, unsigned short*, unsigned)
{
    if (position < 1 || position > 2)
        return kError;
    g_defines[position - 1] = { static_cast<Locator**>(value), static_cast<short*>(indicator) };
    *define = g_handles[6];
    return 0;
}

int OCIStmtFetch2(void*, void*, unsigned, unsigned short, int, unsigned)
{
    if (++g_row >= kRows)
        return kNoData;
    for (int column = 1; column <= 2; ++column) {
        const Define& define = g_defines[column - 1];
        **define.locator = { g_row, column };
        *define.indicator = column == 1 && g_row == kRows - 1 ? -1 : 0;
    }
    return 0;
}

int OCILobLocatorAssign(void*, void*, const void* source, void** target)
{
    *static_cast<Locator*>(*target) = *static_cast<const Locator*>(source);
    return 0;
}

int OCIBreak(void*, void*)
{
    return 0;
}

// The fixed blocks hand no LOB in, so temporary LOBs are never written.
int OCILobCreateTemporary(void*, void*, void*, unsigned short, unsigned char, unsigned char, int, unsigned short)
{
    return 0;
}

int OCILobFreeTemporary(void*, void*, void*)
{
    return 0;
}

int OCILobWrite2(void*, void*, void*, unsigned long long*, unsigned long long*, unsigned long long, void*,
    unsigned long long, unsigned char, void*, void*, unsigned short, unsigned char)
{
    return kError;
}

int OCILobGetLength2(void*, void*, void* lob, unsigned long long* length)
{
    *length = contents(*static_cast<const Locator*>(lob)).size();
    return 0;
}

int OCILobRead2(void*, void*, void* lob, unsigned long long* byteAmount, unsigned long long* charAmount,
    unsigned long long offset, void* buffer, unsigned long long bufferLength, unsigned char, void*, void*,
    unsigned short, unsigned char)
{
    ++g_lobReads;
    const std::string data = contents(*static_cast<const Locator*>(lob)).substr(offset - 1);
    const size_t amount = data.size() < bufferLength ? data.size() : bufferLength;
    std::memcpy(buffer, data.data(), amount);
    *byteAmount = *charAmount = amount;
    return 0;
}

int OCIStmtRelease()
{
    return 0;
}
int OCITransRollback()
{
    return 0;
}
int OCISessionEnd()
{
    return 0;
}
int OCIDefineDynamic()
{
    return kError;
}
int OCITransCommit()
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
int OCIDateTimeGetTimeZoneName()
{
    return kError;
}
int OCIDateTimeConstruct()
{
    return kError;
}
// Its rows hold no objects or collections.
int OCITypeByName()
{
    return kError;
}
int OCIDescribeAny()
{
    return kError;
}
int OCIDefineObject()
{
    return kError;
}
int OCIObjectGetAttr()
{
    return kError;
}
int OCIObjectFree()
{
    return kError;
}
int OCICollSize()
{
    return kError;
}
int OCICollGetElem()
{
    return kError;
}
void* OCIStringPtr()
{
    return nullptr;
}
unsigned OCIStringSize()
{
    return 0;
}
void* OCIRawPtr()
{
    return nullptr;
}
unsigned OCIRawSize()
{
    return 0;
}
int OCIIntervalToText()
{
    return kError;
}

} // extern "C"
