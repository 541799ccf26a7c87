#pragma once

// The handles and descriptors of the loopback client library. Every one starts with its type, so that a call
// handed the wrong kind of handle answers OCI_INVALID_HANDLE, and belongs to the environment it was made in:
// freeing the environment frees whatever is left of them, as the client library does.

#include "platform/db/backend.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace loopback {

using sword = int;
using sb1 = std::int8_t;
using ub1 = std::uint8_t;
using sb2 = std::int16_t;
using ub2 = std::uint16_t;
using sb4 = std::int32_t;
using ub4 = std::uint32_t;
using oraub8 = std::uint64_t;
using OraText = unsigned char;

constexpr sword kSuccess = 0;
constexpr sword kSuccessWithInfo = 1;
constexpr sword kNoData = 100;
constexpr sword kError = -1;
constexpr sword kInvalidHandle = -2;

enum HandleType : ub4 {
    TypeEnv = 1,
    TypeError = 2,
    TypeService = 3,
    TypeStatement = 4,
    TypeBind = 5,
    TypeDefine = 6,
    TypeDescribe = 7,
    TypeServer = 8,
    TypeSession = 9,
    TypeLob = 50,
    TypeParam = 53,
    TypeFile = 56,
    TypeTimestamp = 68,
    TypeTimestampTz = 69,
    // What the object functions hand out, which the interface gives no handle type: type descriptors, instances
    // in the object cache, and the texts and raw values inside them.
    TypeTypeDescriptor = 1001,
    TypeInstance = 1002,
    TypeText = 1003,
};

struct Env;

struct Handle
{
    explicit Handle(ub4 type, Env* env)
        : type(type)
        , env(env)
    {
    }
    virtual ~Handle() = default;
    ub4 type;
    Env* env;
};

// A character set the library converts for real.
struct Charset
{
    ub2 id = 873;
    QByteArray name = "AL32UTF8";
};

// The handles an environment still holds. Like the client library in threaded mode, handles of one environment
// may be made and freed on several threads at once.
class HandleRegistry
{
public:
    void add(Handle* handle);
    void remove(Handle* handle);
    std::vector<Handle*> ofType(ub4 type) const;
    // Everything, for the environment's end; the registry is empty after it.
    std::vector<Handle*> takeAll();

private:
    mutable std::mutex m_mutex;
    std::set<Handle*> m_handles;
};

struct Env : Handle
{
    Env()
        : Handle(TypeEnv, this)
    {
    }
    ~Env() override;
    Charset charset;
    // made in object mode: the object functions work in it
    bool objects = false;
    HandleRegistry owned;
    // set while the environment frees what it owns
    bool closing = false;
};

struct Error : Handle
{
    using Handle::Handle;
    int code = 0;
    QString text;
    // of an error handed out for one row of an array execution: the row, from 0
    ub4 rowOffset = 0;
    // the rows an array execution in batch error mode refused, each as its own error
    std::vector<Error> rowErrors;
};

struct Session;

struct Server : Handle
{
    using Handle::Handle;
    QString link;
};

struct Session : Handle
{
    using Handle::Handle;
    QString user;
    QString password;
    std::unique_ptr<platform::db::Session> engine;
};

struct ServiceCtx : Handle
{
    using Handle::Handle;
    Server* server = nullptr;
    Session* session = nullptr;
};

struct Stmt;

struct Bind : Handle
{
    using Handle::Handle;
    QString name;
    void* value = nullptr;
    sb4 size = 0;
    ub2 dataType = 0;
    sb2* indicator = nullptr;
    ub2* length = nullptr;
    bool utf16 = false;
};

using DefineCallback = sb4 (*)(void*, void*, ub4, void**, ub4**, ub1*, void**, ub2**);

struct Define : Handle
{
    using Handle::Handle;
    ub4 position = 0;
    void* value = nullptr;
    sb4 size = 0;
    ub2 dataType = 0;
    sb2* indicator = nullptr;
    ub2* length = nullptr;
    ub2* returnCode = nullptr;
    bool dynamic = false;
    bool national = false;
    void* callbackContext = nullptr;
    DefineCallback callback = nullptr;
    // of an object or collection: where each row's instance and null structure go
    void** instanceSlot = nullptr;
    void** nullStructSlot = nullptr;
};

struct Stmt : Handle
{
    using Handle::Handle;
    ~Stmt() override;
    QString text;
    ub2 statementType = 0;
    ServiceCtx* service = nullptr;
    std::vector<Bind*> binds;
    std::vector<Define*> defines;
    std::shared_ptr<platform::db::Cursor> cursor;
    ub4 rowCount = 0;
    ub2 parseErrorOffset = 0;
    ub4 dmlErrors = 0;
    bool executed = false;
};

struct Param : Handle
{
    using Handle::Handle;
    enum Kind {
        Column, // a select-list column or an object type's attribute
        Element, // a collection's element, which has no name
        Type, // a described object or collection type
        AttributeList, // the attributes of a described object type
    };
    Kind kind = Column;
    platform::db::ColumnInfo column;
    // the last text attribute read, kept while the descriptor lives
    QByteArray text;
    // the parameters a type's parameter handed out, which belong to it
    std::vector<std::unique_ptr<Param>> parts;
};

struct Describe : Handle
{
    using Handle::Handle;
    std::unique_ptr<Param> described;
};

struct Lob : Handle
{
    using Handle::Handle;
    bool characters = false;
    QString text;
    QByteArray bytes;
};

struct Timestamp : Handle
{
    using Handle::Handle;
    QDateTime value; // in the value's zone, where it has one
    int nanos = 0;

    // From a value of the data layer (timestampvalue.h).
    void take(const QVariant& stamp);
};

} // namespace loopback
