#pragma once

#include <cstddef>
#include <cstdint>

// The part of the Oracle Call Interface this back end calls, declared from the interface's documentation: the
// scalar types, the opaque handles, the constants used and the signatures of the functions looked up in the
// client library at run time. Nothing here is linked; the functions are reached only through OciApi.
namespace platform::db::oci {

using sword = int;
using sb1 = std::int8_t;
using ub1 = std::uint8_t;
using sb2 = std::int16_t;
using ub2 = std::uint16_t;
using sb4 = std::int32_t;
using ub4 = std::uint32_t;
using oraub8 = std::uint64_t;
using OraText = unsigned char;

struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCILobLocator;
struct OCIDateTime;
struct OCISnapshot;
struct OCIDescribe;
struct OCIType;
struct OCIColl;
struct OCIString;
struct OCIRaw;
struct OCIInterval;

// The null indicator of an attribute or element, and the members of the client's DATE form.
using OCIInd = sb2;
inline constexpr OCIInd OCI_IND_NULL = -1;
using boolean = int;
struct OCIDate
{
    sb2 year;
    ub1 month;
    ub1 day;
    ub1 hour;
    ub1 minute;
    ub1 second;
};

// Return codes.
inline constexpr sword OCI_SUCCESS = 0;
inline constexpr sword OCI_SUCCESS_WITH_INFO = 1;
inline constexpr sword OCI_NEED_DATA = 99;
inline constexpr sword OCI_NO_DATA = 100;
inline constexpr sword OCI_ERROR = -1;
inline constexpr sword OCI_INVALID_HANDLE = -2;
inline constexpr sb4 OCI_CONTINUE = -24200;

// Modes.
inline constexpr ub4 OCI_DEFAULT = 0x0;
inline constexpr ub4 OCI_THREADED = 0x1;
// The environment keeps objects fetched by value in its object cache.
inline constexpr ub4 OCI_OBJECT = 0x2;
inline constexpr ub4 OCI_SYSDBA = 0x2;
inline constexpr ub4 OCI_SYSOPER = 0x4;
// A password change that also begins the session.
inline constexpr ub4 OCI_AUTH = 0x8;
inline constexpr ub4 OCI_DESCRIBE_ONLY = 0x10;
inline constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x20;
// An array execution that goes on past the rows that fail and reports each of them.
inline constexpr ub4 OCI_BATCH_ERRORS = 0x80;
inline constexpr ub4 OCI_DYNAMIC_FETCH = 0x2;
inline constexpr ub4 OCI_NTV_SYNTAX = 1;
inline constexpr ub2 OCI_FETCH_NEXT = 0x2;
inline constexpr ub1 OCI_FILE_READONLY = 1;

// Temporary LOBs.
inline constexpr ub1 OCI_TEMP_BLOB = 1;
inline constexpr ub1 OCI_TEMP_CLOB = 2;
inline constexpr ub2 OCI_DURATION_SESSION = 10;

// Pieces of a piecewise transfer.
inline constexpr ub1 OCI_ONE_PIECE = 0;
inline constexpr ub1 OCI_FIRST_PIECE = 1;
inline constexpr ub1 OCI_NEXT_PIECE = 2;
inline constexpr ub1 OCI_LAST_PIECE = 3;

// Credentials.
inline constexpr ub4 OCI_CRED_RDBMS = 1;
inline constexpr ub4 OCI_CRED_EXT = 2;

// Handle types.
inline constexpr ub4 OCI_HTYPE_ENV = 1;
inline constexpr ub4 OCI_HTYPE_ERROR = 2;
inline constexpr ub4 OCI_HTYPE_SVCCTX = 3;
inline constexpr ub4 OCI_HTYPE_STMT = 4;
inline constexpr ub4 OCI_HTYPE_BIND = 5;
inline constexpr ub4 OCI_HTYPE_DEFINE = 6;
inline constexpr ub4 OCI_HTYPE_SERVER = 8;
inline constexpr ub4 OCI_HTYPE_SESSION = 9;
inline constexpr ub4 OCI_HTYPE_DESCRIBE = 7;

// Describing an object type: the type is named by its type descriptor, and all of it is loaded.
inline constexpr ub1 OCI_OTYPE_PTR = 3;
inline constexpr ub1 OCI_PTYPE_TYPE = 6;
inline constexpr int OCI_TYPEGET_ALL = 1;
inline constexpr ub2 OCI_OBJECTFREE_FORCE = 0x1;

// Descriptor types.
inline constexpr ub4 OCI_DTYPE_LOB = 50;
inline constexpr ub4 OCI_DTYPE_PARAM = 53;
inline constexpr ub4 OCI_DTYPE_FILE = 56;
inline constexpr ub4 OCI_DTYPE_TIMESTAMP = 68;
inline constexpr ub4 OCI_DTYPE_TIMESTAMP_TZ = 69;

// Attributes of handles.
inline constexpr ub4 OCI_ATTR_SERVER = 6;
inline constexpr ub4 OCI_ATTR_SESSION = 7;
inline constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
inline constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
inline constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
inline constexpr ub4 OCI_ATTR_NUM_DML_ERRORS = 73;
inline constexpr ub4 OCI_ATTR_DML_ROW_OFFSET = 74;
inline constexpr ub4 OCI_ATTR_USERNAME = 22;
inline constexpr ub4 OCI_ATTR_PASSWORD = 23;
inline constexpr ub4 OCI_ATTR_STMT_TYPE = 24;
inline constexpr ub4 OCI_ATTR_CHARSET_ID = 31;
inline constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;
inline constexpr ub4 OCI_ATTR_MAXDATA_SIZE = 33;
inline constexpr ub4 OCI_ATTR_PARSE_ERROR_OFFSET = 129;
// Of a session: whether it has a transaction open (a client of release 12.1 or later).
inline constexpr ub4 OCI_ATTR_TRANSACTION_IN_PROGRESS = 484;

// Attributes of a described column.
inline constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
inline constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
inline constexpr ub4 OCI_ATTR_NAME = 4;
inline constexpr ub4 OCI_ATTR_PRECISION = 5;
inline constexpr ub4 OCI_ATTR_SCALE = 6;
inline constexpr ub4 OCI_ATTR_IS_NULL = 7;
inline constexpr ub4 OCI_ATTR_TYPE_NAME = 8;
inline constexpr ub4 OCI_ATTR_SCHEMA_NAME = 9;
inline constexpr ub4 OCI_ATTR_CHAR_USED = 285;
inline constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;

// Attributes of a described object type and of its attributes.
inline constexpr ub4 OCI_ATTR_PARAM = 124;
inline constexpr ub4 OCI_ATTR_TYPECODE = 216;
inline constexpr ub4 OCI_ATTR_COLLECTION_TYPECODE = 217;
inline constexpr ub4 OCI_ATTR_COLLECTION_ELEMENT = 227;
inline constexpr ub4 OCI_ATTR_NUM_TYPE_ATTRS = 228;
inline constexpr ub4 OCI_ATTR_LIST_TYPE_ATTRS = 229;

// Type codes of object types.
inline constexpr ub2 OCI_TYPECODE_OBJECT = 108;
inline constexpr ub2 OCI_TYPECODE_NAMEDCOLLECTION = 122;
inline constexpr ub2 OCI_TYPECODE_VARRAY = 247;

// Statement types.
inline constexpr ub2 OCI_STMT_SELECT = 1;
inline constexpr ub2 OCI_STMT_BEGIN = 8;
inline constexpr ub2 OCI_STMT_DECLARE = 9;

// Character sets and forms.
inline constexpr ub2 OCI_UTF16ID = 1000;
inline constexpr ub2 AL32UTF8_ID = 873;
inline constexpr ub1 SQLCS_IMPLICIT = 1;
inline constexpr ub1 SQLCS_NCHAR = 2;

// External and internal data types.
inline constexpr ub2 SQLT_CHR = 1;
inline constexpr ub2 SQLT_NUM = 2;
inline constexpr ub2 SQLT_INT = 3;
inline constexpr ub2 SQLT_FLT = 4;
inline constexpr ub2 SQLT_STR = 5;
inline constexpr ub2 SQLT_VNU = 6;
inline constexpr ub2 SQLT_LNG = 8;
inline constexpr ub2 SQLT_VCS = 9;
inline constexpr ub2 SQLT_RID = 11;
inline constexpr ub2 SQLT_DAT = 12;
inline constexpr ub2 SQLT_BFLOAT = 21;
inline constexpr ub2 SQLT_BDOUBLE = 22;
inline constexpr ub2 SQLT_BIN = 23;
inline constexpr ub2 SQLT_LBI = 24;
inline constexpr ub2 SQLT_UIN = 68;
inline constexpr ub2 SQLT_LVC = 94;
inline constexpr ub2 SQLT_LVB = 95;
inline constexpr ub2 SQLT_AFC = 96;
inline constexpr ub2 SQLT_AVC = 97;
inline constexpr ub2 SQLT_IBFLOAT = 100;
inline constexpr ub2 SQLT_IBDOUBLE = 101;
inline constexpr ub2 SQLT_RDD = 104;
inline constexpr ub2 SQLT_NTY = 108;
inline constexpr ub2 SQLT_NCO = 122;
inline constexpr ub2 SQLT_REF = 110;
inline constexpr ub2 SQLT_CLOB = 112;
inline constexpr ub2 SQLT_BLOB = 113;
inline constexpr ub2 SQLT_BFILEE = 114;
inline constexpr ub2 SQLT_RSET = 116;
inline constexpr ub2 SQLT_TIMESTAMP = 187;
inline constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
inline constexpr ub2 SQLT_INTERVAL_YM = 189;
inline constexpr ub2 SQLT_INTERVAL_DS = 190;
inline constexpr ub2 SQLT_UROWID = 208;
inline constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;

// The callback of a column fetched piece by piece.
using OCICallbackDefine = sb4 (*)(void* context, OCIDefine* define, ub4 iteration, void** buffer, ub4** length,
    ub1* piece, void** indicator, ub2** returnCode);

// Signatures of the functions looked up in the library.
using OCIEnvNlsCreate_t = sword (*)(OCIEnv** env, ub4 mode, void* context, void* (*allocate)(void*, size_t),
    void* (*reallocate)(void*, void*, size_t), void (*release)(void*, void*), size_t extraMemory, void** userMemory,
    ub2 charset, ub2 ncharset);
using OCIHandleAlloc_t = sword (*)(const void* parent, void** handle, ub4 type, size_t extraMemory, void** userMemory);
using OCIHandleFree_t = sword (*)(void* handle, ub4 type);
using OCIDescriptorAlloc_t
    = sword (*)(const void* parent, void** descriptor, ub4 type, size_t extraMemory, void** userMemory);
using OCIDescriptorFree_t = sword (*)(void* descriptor, ub4 type);
using OCIAttrSet_t = sword (*)(void* target, ub4 targetType, void* value, ub4 size, ub4 attribute, OCIError* error);
using OCIAttrGet_t
    = sword (*)(const void* target, ub4 targetType, void* value, ub4* size, ub4 attribute, OCIError* error);
using OCIServerAttach_t = sword (*)(OCIServer* server, OCIError* error, const OraText* link, sb4 linkLength, ub4 mode);
using OCIServerDetach_t = sword (*)(OCIServer* server, OCIError* error, ub4 mode);
using OCISessionBegin_t
    = sword (*)(OCISvcCtx* service, OCIError* error, OCISession* session, ub4 credentials, ub4 mode);
using OCISessionEnd_t = sword (*)(OCISvcCtx* service, OCIError* error, OCISession* session, ub4 mode);
using OCIPasswordChange_t = sword (*)(OCISvcCtx* service, OCIError* error, const OraText* user, ub4 userLength,
    const OraText* oldPassword, ub4 oldLength, const OraText* newPassword, ub4 newLength, ub4 mode);
using OCIStmtPrepare2_t = sword (*)(OCISvcCtx* service, OCIStmt** statement, OCIError* error, const OraText* text,
    ub4 textLength, const OraText* key, ub4 keyLength, ub4 language, ub4 mode);
using OCIStmtRelease_t = sword (*)(OCIStmt* statement, OCIError* error, const OraText* key, ub4 keyLength, ub4 mode);
using OCIStmtExecute_t = sword (*)(OCISvcCtx* service, OCIStmt* statement, OCIError* error, ub4 iterations,
    ub4 rowOffset, const OCISnapshot* snapshotIn, OCISnapshot* snapshotOut, ub4 mode);
using OCIStmtFetch2_t = sword (*)(OCIStmt* statement, OCIError* error, ub4 rows, ub2 orientation, sb4 offset, ub4 mode);
using OCIBindByName_t = sword (*)(OCIStmt* statement, OCIBind** bind, OCIError* error, const OraText* name,
    sb4 nameLength, void* value, sb4 valueSize, ub2 type, void* indicator, ub2* length, ub2* returnCode,
    ub4 maxArrayLength, ub4* currentElements, ub4 mode);
using OCIDefineByPos_t = sword (*)(OCIStmt* statement, OCIDefine** define, OCIError* error, ub4 position, void* value,
    sb4 valueSize, ub2 type, void* indicator, ub2* length, ub2* returnCode, ub4 mode);
using OCIDefineDynamic_t = sword (*)(OCIDefine* define, OCIError* error, void* context, OCICallbackDefine callback);
using OCIParamGet_t = sword (*)(const void* handle, ub4 handleType, OCIError* error, void** parameter, ub4 position);
using OCITransCommit_t = sword (*)(OCISvcCtx* service, OCIError* error, ub4 flags);
using OCITransRollback_t = sword (*)(OCISvcCtx* service, OCIError* error, ub4 flags);
using OCIErrorGet_t
    = sword (*)(void* handle, ub4 record, OraText* sqlState, sb4* code, OraText* buffer, ub4 bufferSize, ub4 type);
using OCILobGetLength2_t = sword (*)(OCISvcCtx* service, OCIError* error, OCILobLocator* lob, oraub8* length);
using OCILobRead2_t = sword (*)(OCISvcCtx* service, OCIError* error, OCILobLocator* lob, oraub8* byteAmount,
    oraub8* charAmount, oraub8 offset, void* buffer, oraub8 bufferLength, ub1 piece, void* context, void* callback,
    ub2 charsetId, ub1 charsetForm);
using OCILobFileOpen_t = sword (*)(OCISvcCtx* service, OCIError* error, OCILobLocator* file, ub1 mode);
using OCILobFileClose_t = sword (*)(OCISvcCtx* service, OCIError* error, OCILobLocator* file);
using OCIDateTimeGetDate_t
    = sword (*)(void* handle, OCIError* error, const OCIDateTime* value, sb2* year, ub1* month, ub1* day);
using OCIDateTimeGetTime_t
    = sword (*)(void* handle, OCIError* error, OCIDateTime* value, ub1* hour, ub1* minute, ub1* second, ub4* fraction);
using OCIDateTimeGetTimeZoneName_t
    = sword (*)(void* handle, OCIError* error, const OCIDateTime* value, ub1* buffer, ub4* length);
using OCIDateTimeConstruct_t = sword (*)(void* handle, OCIError* error, OCIDateTime* value, sb2 year, ub1 month,
    ub1 day, ub1 hour, ub1 minute, ub1 second, ub4 fraction, const OraText* zone, size_t zoneLength);
using OCILobLocatorAssign_t
    = sword (*)(OCISvcCtx* service, OCIError* error, const OCILobLocator* source, OCILobLocator** destination);
using OCILobCreateTemporary_t = sword (*)(OCISvcCtx* service, OCIError* error, OCILobLocator* lob, ub2 charsetId,
    ub1 charsetForm, ub1 lobType, int cache, ub2 duration);
using OCILobFreeTemporary_t = sword (*)(OCISvcCtx* service, OCIError* error, OCILobLocator* lob);
using OCILobWrite2_t = sword (*)(OCISvcCtx* service, OCIError* error, OCILobLocator* lob, oraub8* byteAmount,
    oraub8* charAmount, oraub8 offset, void* buffer, oraub8 bufferLength, ub1 piece, void* context, void* callback,
    ub2 charsetId, ub1 charsetForm);
using OCINlsCharSetNameToId_t = ub2 (*)(void* handle, const OraText* name);
using OCICharSetToUnicode_t = sword (*)(
    void* handle, ub2* target, size_t targetUnits, const OraText* source, size_t sourceBytes, size_t* units);
using OCIUnicodeToCharSet_t = sword (*)(
    void* handle, OraText* target, size_t targetBytes, const ub2* source, size_t sourceUnits, size_t* bytes);
using OCIBreak_t = sword (*)(void* handle, OCIError* error);
using OCIClientVersion_t = void (*)(sword* major, sword* minor, sword* update, sword* patch, sword* portUpdate);
using OCITypeByName_t = sword (*)(OCIEnv* env, OCIError* error, const OCISvcCtx* service, const OraText* schema,
    ub4 schemaLength, const OraText* name, ub4 nameLength, const OraText* version, ub4 versionLength, ub2 pinDuration,
    int option, OCIType** type);
using OCIDescribeAny_t = sword (*)(OCISvcCtx* service, OCIError* error, void* object, ub4 objectLength, ub1 objectForm,
    ub1 infoLevel, ub1 objectType, OCIDescribe* describe);
using OCIDefineObject_t = sword (*)(OCIDefine* define, OCIError* error, const OCIType* type, void** instance,
    ub4* instanceSize, void** nullStruct, ub4* nullStructSize);
using OCIObjectGetAttr_t = sword (*)(OCIEnv* env, OCIError* error, void* instance, void* nullStruct, OCIType* type,
    const OraText** names, const ub4* lengths, ub4 nameCount, const ub4* indexes, ub4 indexCount, OCIInd* attributeNull,
    void** attributeNullStruct, void** attributeValue, OCIType** attributeType);
using OCIObjectFree_t = sword (*)(OCIEnv* env, OCIError* error, void* instance, ub2 flags);
using OCICollSize_t = sword (*)(OCIEnv* env, OCIError* error, const OCIColl* collection, sb4* size);
using OCICollGetElem_t = sword (*)(OCIEnv* env, OCIError* error, const OCIColl* collection, sb4 index, boolean* exists,
    void** element, void** elementNull);
using OCIStringPtr_t = OraText* (*)(OCIEnv* env, const OCIString* text);
using OCIStringSize_t = ub4 (*)(OCIEnv* env, const OCIString* text);
using OCIRawPtr_t = ub1* (*)(OCIEnv* env, const OCIRaw* bytes);
using OCIRawSize_t = ub4 (*)(OCIEnv* env, const OCIRaw* bytes);
using OCIIntervalToText_t = sword (*)(void* handle, OCIError* error, const OCIInterval* interval, ub1 leadingPrecision,
    ub1 fractionPrecision, OraText* buffer, size_t bufferLength, size_t* length);

// The functions of a loaded client library.
struct OciApi
{
    OCIEnvNlsCreate_t envNlsCreate = nullptr;
    OCIHandleAlloc_t handleAlloc = nullptr;
    OCIHandleFree_t handleFree = nullptr;
    OCIDescriptorAlloc_t descriptorAlloc = nullptr;
    OCIDescriptorFree_t descriptorFree = nullptr;
    OCIAttrSet_t attrSet = nullptr;
    OCIAttrGet_t attrGet = nullptr;
    OCIServerAttach_t serverAttach = nullptr;
    OCIServerDetach_t serverDetach = nullptr;
    OCISessionBegin_t sessionBegin = nullptr;
    OCISessionEnd_t sessionEnd = nullptr;
    OCIPasswordChange_t passwordChange = nullptr;
    OCIStmtPrepare2_t stmtPrepare2 = nullptr;
    OCIStmtRelease_t stmtRelease = nullptr;
    OCIStmtExecute_t stmtExecute = nullptr;
    OCIStmtFetch2_t stmtFetch2 = nullptr;
    OCIBindByName_t bindByName = nullptr;
    OCIDefineByPos_t defineByPos = nullptr;
    OCIDefineDynamic_t defineDynamic = nullptr;
    OCIParamGet_t paramGet = nullptr;
    OCITransCommit_t transCommit = nullptr;
    OCITransRollback_t transRollback = nullptr;
    OCIErrorGet_t errorGet = nullptr;
    OCILobGetLength2_t lobGetLength2 = nullptr;
    OCILobRead2_t lobRead2 = nullptr;
    OCILobFileOpen_t lobFileOpen = nullptr;
    OCILobFileClose_t lobFileClose = nullptr;
    OCIDateTimeGetDate_t dateTimeGetDate = nullptr;
    OCIDateTimeGetTime_t dateTimeGetTime = nullptr;
    OCIDateTimeGetTimeZoneName_t dateTimeGetTimeZoneName = nullptr;
    OCIDateTimeConstruct_t dateTimeConstruct = nullptr;
    OCILobLocatorAssign_t lobLocatorAssign = nullptr;
    OCILobCreateTemporary_t lobCreateTemporary = nullptr;
    OCILobFreeTemporary_t lobFreeTemporary = nullptr;
    OCILobWrite2_t lobWrite2 = nullptr;
    OCINlsCharSetNameToId_t nlsCharSetNameToId = nullptr;
    OCICharSetToUnicode_t charSetToUnicode = nullptr;
    OCIUnicodeToCharSet_t unicodeToCharSet = nullptr;
    OCIBreak_t breakCall = nullptr;
    OCIClientVersion_t clientVersion = nullptr;
    OCITypeByName_t typeByName = nullptr;
    OCIDescribeAny_t describeAny = nullptr;
    OCIDefineObject_t defineObject = nullptr;
    OCIObjectGetAttr_t objectGetAttr = nullptr;
    OCIObjectFree_t objectFree = nullptr;
    OCICollSize_t collSize = nullptr;
    OCICollGetElem_t collGetElem = nullptr;
    OCIStringPtr_t stringPtr = nullptr;
    OCIStringSize_t stringSize = nullptr;
    OCIRawPtr_t rawPtr = nullptr;
    OCIRawSize_t rawSize = nullptr;
    OCIIntervalToText_t intervalToText = nullptr;
};

} // namespace platform::db::oci
