#include "platform/db/oci/ocicursor.h"

#include "platform/db/dberror.h"
#include "platform/db/dbmessages.h"
#include "platform/db/oci/ocicontext.h"
#include "platform/db/oci/ocilob.h"
#include "platform/db/oci/ociobjects.h"
#include "platform/db/oci/ocivalues.h"
#include "platform/db/oci/updatetarget.h"
#include "platform/db/records/deferredlob.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::db::oci {

namespace {
constexpr ub4 kPrefetchRows = 100;
constexpr ub4 kLongPiece = 64 * 1024;
constexpr sb4 kUnlimited = 0x7FFFFFFF;
constexpr qsizetype kXmlTextBytes = 0xFFFF;
// ORA-01406: the value was cut to its buffer.
constexpr ub2 kTruncated = 1406;
// The server's error for an XMLTYPE longer than the text it is fetched into.
constexpr int kXmlTooLong = 19011;
} // namespace

namespace {

// What a bind of a ref cursor, LOB or timestamp passes by handle, freed with the bind however the statement ends: a
// statement handle, a LOB locator with the temporary LOB made in it, or a timestamp descriptor. Once the session is
// gone its handles went with it.
class ReceivedHandle
{
public:
    explicit ReceivedHandle(std::weak_ptr<OciContext> context)
        : m_context(std::move(context))
    {
    }
    ~ReceivedHandle() { free(); }
    ReceivedHandle(const ReceivedHandle&) = delete;
    ReceivedHandle& operator=(const ReceivedHandle&) = delete;

    void allocateStatement(const OciContext& ctx)
    {
        ctx.check(ctx.api().handleAlloc(ctx.env(), &m_handle, OCI_HTYPE_STMT, 0, nullptr), "OCIHandleAlloc");
        m_statement = true;
    }
    void allocateLob(const OciContext& ctx) { allocateDescriptor(ctx, OCI_DTYPE_LOB); }
    void allocateTimestamp(const OciContext& ctx) { allocateDescriptor(ctx, OCI_DTYPE_TIMESTAMP_TZ); }
    void writeTemporary(const OciContext& ctx, FieldType type, const QVariant& value)
    {
        m_temporary = true;
        writeTemporaryLob(ctx, lob(), type, value);
    }

    // Where the bind writes what it receives.
    void** address() { return &m_handle; }
    OCILobLocator* lob() const { return static_cast<OCILobLocator*>(m_handle); }
    OCIDateTime* timestamp() const { return static_cast<OCIDateTime*>(m_handle); }
    // The statement handle, which the caller frees from now on.
    OCIStmt* takeStatement() { return static_cast<OCIStmt*>(std::exchange(m_handle, nullptr)); }

private:
    void allocateDescriptor(const OciContext& ctx, ub4 type)
    {
        ctx.check(ctx.api().descriptorAlloc(ctx.env(), &m_handle, type, 0, nullptr), "OCIDescriptorAlloc");
        m_descriptorType = type;
    }
    void free()
    {
        const auto context = m_context.lock();
        if (!m_handle || !context)
            return;
        const OciApi& api = context->api();
        if (m_statement)
            api.handleFree(m_handle, OCI_HTYPE_STMT);
        else {
            if (m_temporary)
                api.lobFreeTemporary(context->service(), context->error(), lob());
            api.descriptorFree(m_handle, m_descriptorType);
        }
        m_handle = nullptr;
    }

    std::weak_ptr<OciContext> m_context;
    void* m_handle = nullptr;
    bool m_statement = false;
    ub4 m_descriptorType = 0;
    bool m_temporary = false;
};

} // namespace

struct OciCursor::Bind
{
    explicit Bind(std::weak_ptr<OciContext> context)
        : received(std::move(context))
    {
    }

    BindValue given;
    WireValue wire;
    sb2 indicator = 0;
    ub2 length = 0;
    OCIBind* handle = nullptr;
    ReceivedHandle received;
    // An IN OUT LOB too long for a plain bind goes in and comes back as a temporary LOB.
    bool temporaryLob = false;
    bool isOutput() const { return given.direction != ParamDirection::Input; }
    bool isLob() const
    {
        return given.type == FieldType::Clob || given.type == FieldType::NClob || given.type == FieldType::Blob;
    }
    bool receivesLocator() const { return isLob() && (given.direction == ParamDirection::Output || temporaryLob); }
    // A timestamp goes by descriptor, in and out, so that its fraction and zone reach the server; a value with a
    // fraction of a second goes so too, unless it is bound for a DATE.
    bool isTimestamp() const
    {
        if (given.type == FieldType::Timestamp)
            return true;
        const std::optional<TimestampValue> stamp = timestampOf(given.value);
        return given.type != FieldType::DateTime && stamp && stamp->nanos != 0;
    }
};

struct OciCursor::Column
{
    ColumnInfo info;
    ub2 wireType = 0;
    QByteArray buffer;
    void* descriptor = nullptr;
    ub4 descriptorType = 0;
    sb2 indicator = 0;
    ub2 length = 0;
    ub2 returnCode = 0;
    OCIDefine* define = nullptr;
    // LONG values arrive piece by piece.
    QByteArray pieces;
    ub4 received = 0;
    ub4 pieceLength = 0;
    // An object or collection arrives in the client's object cache, as an instance and its null structure.
    std::unique_ptr<NamedType> namedType;
    void* instance = nullptr;
    void* nullStruct = nullptr;
};

namespace {

sb4 receiveLongPiece(
    void* context, OCIDefine*, ub4, void** buffer, ub4** length, ub1* piece, void** indicator, ub2** returnCode)
{
    auto* column = static_cast<OciCursor::Column*>(context);
    if (*piece == OCI_FIRST_PIECE) {
        column->received = 0;
        column->pieceLength = 0;
    }
    column->received += column->pieceLength;
    column->pieces.resize(qsizetype(column->received) + kLongPiece);
    column->pieceLength = kLongPiece;
    *buffer = column->pieces.data() + column->received;
    *length = &column->pieceLength;
    *indicator = &column->indicator;
    *returnCode = &column->returnCode;
    return OCI_CONTINUE;
}

bool isNational(FieldType type)
{
    return type == FieldType::WideString || type == FieldType::FixedWideChar;
}

bool isPiecewise(FieldType type)
{
    return type == FieldType::LongString || type == FieldType::WideLongString || type == FieldType::LongBytes;
}

} // namespace

OciCursor::OciCursor(const std::shared_ptr<OciContext>& context, const QString& sql,
    const std::vector<BindValue>& binds, const StatementOptions& options, bool autoCommit)
    : m_context(context)
    , m_options(options)
{
    OciContext& ctx = *context;
    const OciApi& api = ctx.api();
    try {
        const QByteArray text = ctx.text().encode(sql);
        ctx.check(api.stmtPrepare2(ctx.service(), &m_statement, ctx.error(),
                      reinterpret_cast<const OraText*>(text.constData()), ub4(text.size()), nullptr, 0, OCI_NTV_SYNTAX,
                      OCI_DEFAULT),
            "OCIStmtPrepare2");
        const ub2 statementType = ctx.attribute<ub2>(m_statement, OCI_HTYPE_STMT, OCI_ATTR_STMT_TYPE);
        const bool query = statementType == OCI_STMT_SELECT;
        // Only a PL/SQL block hands values back in its binds.
        const bool block = statementType == OCI_STMT_BEGIN || statementType == OCI_STMT_DECLARE;
        for (const BindValue& value : binds)
            bind(ctx, value, block);
        ub4 prefetch = kPrefetchRows;
        ctx.check(
            api.attrSet(m_statement, OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, ctx.error()), "OCIAttrSet");
        const ub4 mode = autoCommit && !query ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT;
        ctx.checkExecuted(
            api.stmtExecute(ctx.service(), m_statement, ctx.error(), query ? 0 : 1, 0, nullptr, nullptr, mode),
            m_statement, text);
        if (query) {
            describe(ctx);
            m_updateTarget = updateTargetOf(sql, m_columnInfo);
        } else
            m_rowsAffected = ctx.attribute<ub4>(m_statement, OCI_HTYPE_STMT, OCI_ATTR_ROW_COUNT);
        m_done = !query;
        for (const auto& bound : m_binds) {
            if (bound->isOutput())
                m_outputs.push_back(outputOf(context, *bound));
        }
    } catch (...) {
        release();
        throw;
    }
}

OciCursor::OciCursor(const std::shared_ptr<OciContext>& context, OCIStmt* opened, const StatementOptions& options)
    : m_context(context)
    , m_options(options)
    , m_statement(opened)
    , m_ownsStatement(true)
{
    OciContext& ctx = *context;
    try {
        ub4 prefetch = kPrefetchRows;
        ctx.check(ctx.api().attrSet(m_statement, OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, ctx.error()),
            "OCIAttrSet");
        describe(ctx);
    } catch (...) {
        release();
        throw;
    }
}

OciCursor::~OciCursor()
{
    release();
}

std::shared_ptr<OciContext> OciCursor::context() const
{
    auto context = m_context.lock();
    if (!context)
        throw DatabaseError(db::messages::notConnected());
    return context;
}

UpdateTarget OciCursor::updateTarget() const
{
    if (!m_targetResolved && m_updateTarget.isValid()) {
        const auto ctx = context();
        m_updateTarget
            = resolveUpdateTarget(m_updateTarget, [&ctx](const QString& sql, const std::vector<BindValue>& binds) {
                  return std::make_unique<OciCursor>(ctx, sql, binds, StatementOptions {}, false);
              });
        m_targetResolved = true;
    }
    return m_updateTarget;
}

void OciCursor::release()
{
    const auto context = m_context.lock();
    if (!context)
        return;
    freeInstances(*context);
    for (const auto& column : m_columns) {
        if (column->descriptor)
            context->api().descriptorFree(column->descriptor, column->descriptorType);
    }
    m_binds.clear();
    if (m_statement && m_ownsStatement)
        context->api().handleFree(m_statement, OCI_HTYPE_STMT);
    else if (m_statement)
        context->api().stmtRelease(m_statement, context->error(), nullptr, 0, OCI_DEFAULT);
    m_statement = nullptr;
    m_columns.clear();
}

void OciCursor::bind(OciContext& ctx, const BindValue& value, bool block)
{
    auto bind = std::make_unique<Bind>(m_context);
    bind->given = value;
    // An input value longer than any value PL/SQL hands back keeps its long form and goes in only, but for a LOB,
    // which goes both ways as a temporary LOB.
    const bool longInputOutput = value.direction == ParamDirection::InputOutput && value.type != FieldType::Cursor
        && wireValue(value.type, value.value, ctx.text()).data.size()
            > outputWireValue(value.type, QVariant(), ctx.text()).data.size();
    if (block && longInputOutput && bind->isLob())
        bind->temporaryLob = true;
    else if (!block || longInputOutput)
        bind->given.direction = ParamDirection::Input;
    void* data = nullptr;
    sb4 size = 0;
    ub2* length = nullptr;
    if (value.type == FieldType::Cursor) {
        bind->received.allocateStatement(ctx);
        bind->wire.type = SQLT_RSET;
        data = bind->received.address();
    } else if (bind->receivesLocator()) {
        bind->received.allocateLob(ctx);
        if (bind->temporaryLob)
            bind->received.writeTemporary(ctx, value.type, value.value);
        bind->wire.type = value.type == FieldType::Blob ? SQLT_BLOB : SQLT_CLOB;
        data = bind->received.address();
        size = sb4(sizeof(void*));
    } else if (bind->isTimestamp()) {
        bind->received.allocateTimestamp(ctx);
        const std::optional<TimestampValue> stamp = timestampOf(value.value);
        if (stamp)
            setTimestamp(ctx, bind->received.timestamp(), *stamp);
        bind->indicator = stamp ? 0 : -1;
        bind->wire.type = SQLT_TIMESTAMP_TZ;
        data = bind->received.address();
        size = sb4(sizeof(void*));
    } else if (bind->isOutput()) {
        bind->wire = outputWireValue(value.type, value.value, ctx.text());
        bind->indicator = bind->wire.isNull ? -1 : 0;
        bind->length = ub2(bind->wire.inputLength);
        data = bind->wire.data.data();
        size = sb4(bind->wire.data.size());
        length = &bind->length;
    } else {
        bind->wire = wireValue(value.type, value.value, ctx.text());
        bind->indicator = bind->wire.isNull ? -1 : 0;
        if (bind->wire.data.isEmpty())
            bind->wire.data = QByteArray(1, '\0');
        data = bind->wire.data.data();
        size = bind->wire.isNull ? 0 : sb4(bind->wire.data.size());
    }
    const QByteArray name = ctx.text().encode(QLatin1Char(':') + value.name);
    ctx.check(ctx.api().bindByName(m_statement, &bind->handle, ctx.error(),
                  reinterpret_cast<const OraText*>(name.constData()), sb4(name.size()), data, size, bind->wire.type,
                  &bind->indicator, length, nullptr, 0, nullptr, OCI_DEFAULT),
        "OCIBindByName");
    if (bind->wire.utf16) {
        ub2 charset = OCI_UTF16ID;
        ctx.check(ctx.api().attrSet(bind->handle, OCI_HTYPE_BIND, &charset, 0, OCI_ATTR_CHARSET_ID, ctx.error()),
            "OCIAttrSet");
    }
    m_binds.push_back(std::move(bind));
}

BindValue OciCursor::outputOf(const std::shared_ptr<OciContext>& context, Bind& bind) const
{
    BindValue output { bind.given.name, {}, bind.given.type, bind.given.direction, {} };
    if (bind.indicator == -1)
        return output;
    if (bind.given.type == FieldType::Cursor) {
        // The new cursor frees the handle from now on. One the block never opened cannot be described: it hands
        // back no rows.
        OCIStmt* opened = bind.received.takeStatement();
        try {
            output.cursor = std::make_shared<OciCursor>(context, opened, m_options);
        } catch (const DatabaseError&) {
        }
    } else if (bind.receivesLocator()) {
        output.value = readLob(*context, bind.received.lob(), bind.given.type);
    } else if (bind.isTimestamp()) {
        ColumnInfo zoned;
        zoned.typeName = QStringLiteral("TIMESTAMP WITH TIME ZONE");
        output.value = timestampValue(*context, bind.received.timestamp(), zoned);
    } else
        output.value = outputValue(bind.wire, bind.length, context->text());
    return output;
}

void OciCursor::describe(OciContext& ctx)
{
    const OciApi& api = ctx.api();
    const ub4 count = ctx.attribute<ub4>(m_statement, OCI_HTYPE_STMT, OCI_ATTR_PARAM_COUNT);
    for (ub4 position = 1; position <= count; ++position) {
        void* param = nullptr;
        ctx.check(api.paramGet(m_statement, OCI_HTYPE_STMT, ctx.error(), &param, position), "OCIParamGet");
        DescribedColumn described;
        auto column = std::make_unique<Column>();
        try {
            described = describedParam(ctx, param);
            described.name = ctx.textAttribute(param, OCI_DTYPE_PARAM, OCI_ATTR_NAME);
            described.nullable = ctx.attribute<ub1>(param, OCI_DTYPE_PARAM, OCI_ATTR_IS_NULL) != 0;
            described.charSize = ctx.attribute<ub2>(param, OCI_DTYPE_PARAM, OCI_ATTR_CHAR_SIZE);
            column->info = columnInfo(described);
            if (described.dataType == SQLT_NTY && !isXmlColumn(column->info)) {
                column->namedType
                    = std::make_unique<NamedType>(describeNamedType(ctx, described.typeSchema, described.typeName));
                column->info = column->namedType->column;
                column->info.name = described.name;
                column->info.nullable = described.nullable;
            }
        } catch (...) {
            api.descriptorFree(param, OCI_DTYPE_PARAM);
            throw;
        }
        api.descriptorFree(param, OCI_DTYPE_PARAM);
        m_columnInfo.push_back(column->info);
        if (column->info.type != FieldType::Unknown)
            define(ctx, *column, position);
        m_columns.push_back(std::move(column));
    }
}

void OciCursor::define(OciContext& ctx, Column& column, ub4 position)
{
    const OciApi& api = ctx.api();
    const FieldType type = column.info.type;
    const auto defineBuffer = [&](ub2 wireType, qsizetype size) {
        column.wireType = wireType;
        column.buffer = QByteArray(size, '\0');
        ctx.check(api.defineByPos(m_statement, &column.define, ctx.error(), position, column.buffer.data(), sb4(size),
                      wireType, &column.indicator, &column.length, &column.returnCode, OCI_DEFAULT),
            "OCIDefineByPos");
    };
    const auto defineDescriptor = [&](ub2 wireType, ub4 descriptorType) {
        column.wireType = wireType;
        column.descriptorType = descriptorType;
        ctx.check(api.descriptorAlloc(ctx.env(), &column.descriptor, descriptorType, 0, nullptr), "OCIDescriptorAlloc");
        ctx.check(api.defineByPos(m_statement, &column.define, ctx.error(), position, &column.descriptor,
                      sb4(sizeof(void*)), wireType, &column.indicator, nullptr, nullptr, OCI_DEFAULT),
            "OCIDefineByPos");
    };
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Number:
        defineBuffer(SQLT_VNU, 22);
        break;
    case FieldType::Float:
        // FLOAT(p) is a NUMBER, with all of its digits; only the binary types are doubles
        if (isBinaryFloating(column.info))
            defineBuffer(SQLT_FLT, sizeof(double));
        else
            defineBuffer(SQLT_VNU, 22);
        break;
    case FieldType::DateTime:
        defineBuffer(SQLT_DAT, 7);
        break;
    case FieldType::Timestamp:
        defineDescriptor(SQLT_TIMESTAMP, OCI_DTYPE_TIMESTAMP);
        break;
    case FieldType::Bytes:
        defineBuffer(SQLT_BIN, std::max<qsizetype>(column.info.dataSize, 1));
        break;
    case FieldType::Clob:
    case FieldType::NClob:
        // the client converts an XMLTYPE to text as long as the longest VARCHAR2
        if (isXmlColumn(column.info))
            defineBuffer(SQLT_CHR, kXmlTextBytes);
        else
            defineDescriptor(SQLT_CLOB, OCI_DTYPE_LOB);
        break;
    case FieldType::Blob:
        defineDescriptor(SQLT_BLOB, OCI_DTYPE_LOB);
        break;
    case FieldType::BFile:
        defineDescriptor(SQLT_BFILEE, OCI_DTYPE_FILE);
        break;
    case FieldType::Object:
    case FieldType::Array:
    case FieldType::NestedTable:
        // The client allocates each row's instance in its object cache, as the pointers are null.
        column.wireType = SQLT_NTY;
        ctx.check(api.defineByPos(m_statement, &column.define, ctx.error(), position, nullptr, 0, SQLT_NTY, nullptr,
                      nullptr, nullptr, OCI_DEFAULT),
            "OCIDefineByPos");
        ctx.check(api.defineObject(column.define, ctx.error(), column.namedType->descriptor, &column.instance, nullptr,
                      &column.nullStruct, nullptr),
            "OCIDefineObject");
        break;
    case FieldType::LongString:
    case FieldType::WideLongString:
    case FieldType::LongBytes:
        // A LONG has no size limit: it arrives piece by piece.
        column.wireType = type == FieldType::LongBytes ? SQLT_BIN : SQLT_CHR;
        ctx.check(api.defineByPos(m_statement, &column.define, ctx.error(), position, nullptr, kUnlimited,
                      column.wireType, nullptr, nullptr, nullptr, OCI_DYNAMIC_FETCH),
            "OCIDefineByPos");
        ctx.check(api.defineDynamic(column.define, ctx.error(), &column, receiveLongPiece), "OCIDefineDynamic");
        break;
    default:
        // Character data and the types shown as text (ROWID, intervals) arrive in the client character set,
        // national character data in the national one.
        defineBuffer(SQLT_CHR, std::min<qsizetype>(std::max<qsizetype>(column.info.dataSize * 4 + 4, 64), 0xFFFF));
        if (isNational(type)) {
            ub1 form = SQLCS_NCHAR;
            ctx.check(api.attrSet(column.define, OCI_HTYPE_DEFINE, &form, 0, OCI_ATTR_CHARSET_FORM, ctx.error()),
                "OCIAttrSet");
        }
        break;
    }
}

bool OciCursor::fetch(std::vector<QVariant>& row)
{
    if (m_done)
        return false;
    const auto ctx = context();
    for (const auto& column : m_columns) {
        if (isPiecewise(column->info.type)) {
            column->indicator = -1;
            column->received = column->pieceLength = 0;
        }
    }
    const sword status = ctx->api().stmtFetch2(m_statement, ctx->error(), 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    if (status == OCI_NO_DATA) {
        m_done = true;
        return false;
    }
    ctx->check(status, "OCIStmtFetch2");
    for (const auto& column : m_columns) {
        // a document cut to the text buffer would be shown as if whole
        if (isXmlColumn(column->info) && column->indicator != -1 && column->returnCode == kTruncated)
            throw DatabaseError(kXmlTooLong, QStringLiteral("Character string buffer too small"));
    }
    row.resize(m_columns.size());
    try {
        for (size_t i = 0; i < m_columns.size(); ++i)
            row[i] = columnValue(ctx, *m_columns[i]);
    } catch (...) {
        freeInstances(*ctx);
        throw;
    }
    freeInstances(*ctx);
    return true;
}

void OciCursor::freeInstances(const OciContext& ctx)
{
    for (const auto& column : m_columns) {
        if (column->instance)
            ctx.api().objectFree(ctx.env(), ctx.error(), column->instance, OCI_OBJECTFREE_FORCE);
        column->instance = nullptr;
        column->nullStruct = nullptr;
    }
}

QVariant OciCursor::columnValue(const std::shared_ptr<OciContext>& context, Column& column) const
{
    const OciContext& ctx = *context;
    if (!column.define || column.indicator == -1)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(column.buffer.constData());
    switch (column.info.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Number:
        return numberValue(numberText(bytes + 1, bytes[0]));
    case FieldType::Float: {
        if (column.wireType == SQLT_VNU)
            return numberValue(numberText(bytes + 1, bytes[0]));
        double number = 0;
        std::memcpy(&number, bytes, sizeof number);
        return number;
    }
    case FieldType::DateTime:
        return dateFromBytes(bytes);
    case FieldType::Timestamp:
        return timestampValue(ctx, static_cast<OCIDateTime*>(column.descriptor), column.info);
    case FieldType::Object:
    case FieldType::Array:
    case FieldType::NestedTable:
        return namedTypeValue(ctx, *column.namedType, column.instance, column.nullStruct);
    case FieldType::Bytes:
        return column.buffer.left(column.length);
    case FieldType::Clob:
    case FieldType::NClob:
    case FieldType::Blob:
    case FieldType::BFile: {
        if (isXmlColumn(column.info))
            return ctx.text().decode(QByteArrayView(column.buffer.constData(), column.length));
        auto* lob = static_cast<OCILobLocator*>(column.descriptor);
        if (m_options.lobFetching)
            return readLob(ctx, lob, column.info.type, m_options.lobPrefix);
        // The locator is defined once for all rows, so each row keeps a copy of its own.
        auto kept = std::make_shared<const KeptLobLocator>(context, lob, column.info.type);
        return DeferredLob::wrap([kept] { return kept->read(); });
    }
    case FieldType::LongBytes:
        return column.pieces.left(qsizetype(column.received + column.pieceLength));
    case FieldType::LongString:
    case FieldType::WideLongString:
        return ctx.text().decode(
            QByteArrayView(column.pieces.constData(), qsizetype(column.received + column.pieceLength)));
    default: {
        const QByteArrayView bytes(column.buffer.constData(), column.length);
        return isNational(column.info.type) ? ClientText::decodeNational(bytes) : ctx.text().decode(bytes);
    }
    }
}

} // namespace platform::db::oci
