#include "platform/db/oci/ociobjects.h"

#include "platform/db/oci/ocicontext.h"
#include "platform/db/oci/ocilob.h"
#include "platform/db/oci/ocivalues.h"
#include "platform/db/records/compositevalue.h"
#include "platform/db/timestampvalue.h"

#include <QTimeZone>

#include <cstring>

namespace platform::db::oci {

namespace {

constexpr ub1 kDescribeDefault = 0;

class DescribeHandle
{
public:
    explicit DescribeHandle(const OciContext& context)
        : m_context(context)
    {
        void* handle = nullptr;
        context.check(
            context.api().handleAlloc(context.env(), &handle, OCI_HTYPE_DESCRIBE, 0, nullptr), "OCIHandleAlloc");
        m_handle = static_cast<OCIDescribe*>(handle);
    }
    ~DescribeHandle() { m_context.api().handleFree(m_handle, OCI_HTYPE_DESCRIBE); }
    DescribeHandle(const DescribeHandle&) = delete;
    DescribeHandle& operator=(const DescribeHandle&) = delete;

    OCIDescribe* get() const { return m_handle; }

private:
    const OciContext& m_context;
    OCIDescribe* m_handle = nullptr;
};

NamedType describePart(const OciContext& ctx, void* param, const QString& name)
{
    const DescribedColumn described = describedParam(ctx, param);
    if (described.dataType == SQLT_NTY || described.dataType == SQLT_NCO) {
        NamedType nested = describeNamedType(ctx, described.typeSchema, described.typeName);
        nested.column.name = name;
        return nested;
    }
    NamedType part;
    part.column = columnInfo(described);
    part.column.name = name;
    return part;
}

void addPart(NamedType& type, NamedType part)
{
    type.column.children.push_back(part.column);
    type.parts.push_back(std::move(part));
}

QVariant partValue(const OciContext& ctx, const NamedType& part, void* storage, OCIInd indicator, void* nullStruct);

QVariant objectValue(const OciContext& ctx, const NamedType& type, void* instance, void* nullStruct)
{
    const OciApi& api = ctx.api();
    CompositeValue value;
    for (const NamedType& part : type.parts) {
        const QByteArray name = ctx.text().encode(part.column.name);
        const OraText* names[] = { reinterpret_cast<const OraText*>(name.constData()) };
        const ub4 lengths[] = { ub4(name.size()) };
        OCIInd indicator = 0;
        void* partNull = nullptr;
        void* storage = nullptr;
        OCIType* partType = nullptr;
        ctx.check(api.objectGetAttr(ctx.env(), ctx.error(), instance, nullStruct, type.descriptor, names, lengths, 1,
                      nullptr, 0, &indicator, &partNull, &storage, &partType),
            "OCIObjectGetAttr");
        value.items.append(partValue(ctx, part, storage, indicator, partNull));
    }
    return QVariant::fromValue(value);
}

QVariant collectionValue(const OciContext& ctx, const NamedType& type, const OCIColl* collection)
{
    const OciApi& api = ctx.api();
    sb4 size = 0;
    ctx.check(api.collSize(ctx.env(), ctx.error(), collection, &size), "OCICollSize");
    const NamedType& element = type.parts.front();
    CompositeValue value;
    for (sb4 index = 0; index < size; ++index) {
        boolean exists = 0;
        void* storage = nullptr;
        void* elementNull = nullptr;
        ctx.check(api.collGetElem(ctx.env(), ctx.error(), collection, index, &exists, &storage, &elementNull),
            "OCICollGetElem");
        // a nested table keeps the places of deleted elements
        if (!exists)
            continue;
        // a scalar element's null indicator, or the null structure of an object element, led by the object's own
        const OCIInd indicator = elementNull ? *static_cast<const OCIInd*>(elementNull) : OCIInd(0);
        value.items.append(partValue(ctx, element, storage, indicator, elementNull));
    }
    return QVariant::fromValue(value);
}

QString stringValue(const OciContext& ctx, const ColumnInfo& column, void* storage)
{
    const OCIString* text = *static_cast<OCIString* const*>(storage);
    const QByteArrayView bytes(ctx.api().stringPtr(ctx.env(), text), ctx.api().stringSize(ctx.env(), text));
    const bool national = column.type == FieldType::WideString || column.type == FieldType::FixedWideChar;
    return national ? ClientText::decodeNational(bytes) : ctx.text().decode(bytes);
}

// An interval as the server writes it, with the attribute's leading and fractional precisions (by default two
// digits of days or years and six of fractional seconds).
QString intervalText(const OciContext& ctx, const ColumnInfo& column, const OCIInterval* interval)
{
    const bool daySecond = column.typeName.contains(u"DAY");
    const ub1 leading = ub1(column.precision > 0 ? column.precision : 2);
    const ub1 fraction = ub1(column.scale > 0 ? column.scale : (daySecond ? 6 : 0));
    char text[64] = {};
    size_t length = 0;
    ctx.check(ctx.api().intervalToText(ctx.env(), ctx.error(), interval, leading, fraction,
                  reinterpret_cast<OraText*>(text), sizeof text, &length),
        "OCIIntervalToText");
    return ctx.text().decode(QByteArrayView(text, qsizetype(length)));
}

// An attribute or element of a built-in type, in the client's form of it: NUMBER as an OCINumber (its bytes as
// a VARNUM: the length, then the number), DATE as an OCIDate, the binary floats as C floats, text and RAW as
// OCIString and OCIRaw pointers, timestamps, intervals and LOBs as descriptor pointers.
QVariant scalarValue(const OciContext& ctx, const ColumnInfo& column, void* storage)
{
    switch (column.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Number:
    case FieldType::Float: {
        if (column.typeName == u"BINARY_FLOAT") {
            float number = 0;
            std::memcpy(&number, storage, sizeof number);
            return double(number);
        }
        if (column.typeName == u"BINARY_DOUBLE") {
            double number = 0;
            std::memcpy(&number, storage, sizeof number);
            return number;
        }
        // the number as the server sent it, whatever the attribute's scale
        const auto* bytes = static_cast<const unsigned char*>(storage);
        return numberValue(numberText(bytes + 1, bytes[0]));
    }
    case FieldType::DateTime: {
        OCIDate date {};
        std::memcpy(&date, storage, sizeof date);
        return QDateTime(QDate(date.year, date.month, date.day), QTime(date.hour, date.minute, date.second));
    }
    case FieldType::Timestamp:
        return timestampValue(ctx, *static_cast<OCIDateTime**>(storage), column);
    case FieldType::Bytes: {
        const OCIRaw* bytes = *static_cast<OCIRaw* const*>(storage);
        return QByteArray(reinterpret_cast<const char*>(ctx.api().rawPtr(ctx.env(), bytes)),
            qsizetype(ctx.api().rawSize(ctx.env(), bytes)));
    }
    case FieldType::Clob:
    case FieldType::NClob:
    case FieldType::Blob:
    case FieldType::BFile:
        return readLob(ctx, *static_cast<OCILobLocator**>(storage), column.type);
    case FieldType::Interval:
        return intervalText(ctx, column, *static_cast<const OCIInterval* const*>(storage));
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::FixedWideChar:
    case FieldType::RowId:
        return stringValue(ctx, column, storage);
    default:
        // the types the client describes with no C form here (REF) are not read
        return {};
    }
}

QVariant partValue(const OciContext& ctx, const NamedType& part, void* storage, OCIInd indicator, void* nullStruct)
{
    if (indicator == OCI_IND_NULL || !storage)
        return {};
    switch (part.column.type) {
    case FieldType::Object:
        return namedTypeValue(ctx, part, storage, nullStruct);
    case FieldType::Array:
    case FieldType::NestedTable:
        // the attribute or element holds a pointer to the collection
        return namedTypeValue(ctx, part, *static_cast<void**>(storage), nullptr);
    default:
        return scalarValue(ctx, part.column, storage);
    }
}

} // namespace

DescribedColumn describedParam(const OciContext& ctx, void* param)
{
    DescribedColumn described;
    described.dataType = ctx.attribute<ub2>(param, OCI_DTYPE_PARAM, OCI_ATTR_DATA_TYPE);
    described.dataSize = ctx.attribute<ub2>(param, OCI_DTYPE_PARAM, OCI_ATTR_DATA_SIZE);
    described.precision = ctx.attribute<sb2>(param, OCI_DTYPE_PARAM, OCI_ATTR_PRECISION);
    described.scale = ctx.attribute<sb1>(param, OCI_DTYPE_PARAM, OCI_ATTR_SCALE);
    described.charsetForm = ctx.attribute<ub1>(param, OCI_DTYPE_PARAM, OCI_ATTR_CHARSET_FORM);
    if (described.dataType == SQLT_NTY || described.dataType == SQLT_NCO || described.dataType == SQLT_REF) {
        described.typeName = ctx.textAttribute(param, OCI_DTYPE_PARAM, OCI_ATTR_TYPE_NAME);
        described.typeSchema = ctx.textAttribute(param, OCI_DTYPE_PARAM, OCI_ATTR_SCHEMA_NAME);
    }
    return described;
}

NamedType describeNamedType(const OciContext& ctx, const QString& owner, const QString& name)
{
    const OciApi& api = ctx.api();
    const QByteArray schemaText = ctx.text().encode(owner);
    const QByteArray nameText = ctx.text().encode(name);
    NamedType type;
    type.column.name = name;
    type.column.typeName = name;
    type.column.typeOwner = owner;
    ctx.check(
        api.typeByName(ctx.env(), ctx.error(), ctx.service(), reinterpret_cast<const OraText*>(schemaText.constData()),
            ub4(schemaText.size()), reinterpret_cast<const OraText*>(nameText.constData()), ub4(nameText.size()),
            nullptr, 0, OCI_DURATION_SESSION, OCI_TYPEGET_ALL, &type.descriptor),
        "OCITypeByName");
    const DescribeHandle describe(ctx);
    ctx.check(api.describeAny(ctx.service(), ctx.error(), type.descriptor, 0, OCI_OTYPE_PTR, kDescribeDefault,
                  OCI_PTYPE_TYPE, describe.get()),
        "OCIDescribeAny");
    // the parameters got from the describe handle are its own
    void* described = ctx.attribute<void*>(describe.get(), OCI_HTYPE_DESCRIBE, OCI_ATTR_PARAM);
    const ub2 typeCode = ctx.attribute<ub2>(described, OCI_DTYPE_PARAM, OCI_ATTR_TYPECODE);
    if (typeCode == OCI_TYPECODE_NAMEDCOLLECTION) {
        const bool varray
            = ctx.attribute<ub2>(described, OCI_DTYPE_PARAM, OCI_ATTR_COLLECTION_TYPECODE) == OCI_TYPECODE_VARRAY;
        type.column.type = varray ? FieldType::Array : FieldType::NestedTable;
        void* element = ctx.attribute<void*>(described, OCI_DTYPE_PARAM, OCI_ATTR_COLLECTION_ELEMENT);
        addPart(type, describePart(ctx, element, QStringLiteral("COLUMN_VALUE")));
    } else if (typeCode == OCI_TYPECODE_OBJECT) {
        type.column.type = FieldType::Object;
        const ub2 count = ctx.attribute<ub2>(described, OCI_DTYPE_PARAM, OCI_ATTR_NUM_TYPE_ATTRS);
        void* list = ctx.attribute<void*>(described, OCI_DTYPE_PARAM, OCI_ATTR_LIST_TYPE_ATTRS);
        for (ub4 position = 1; position <= count; ++position) {
            void* attribute = nullptr;
            ctx.check(api.paramGet(list, OCI_DTYPE_PARAM, ctx.error(), &attribute, position), "OCIParamGet");
            try {
                addPart(
                    type, describePart(ctx, attribute, ctx.textAttribute(attribute, OCI_DTYPE_PARAM, OCI_ATTR_NAME)));
            } catch (...) {
                api.descriptorFree(attribute, OCI_DTYPE_PARAM);
                throw;
            }
            api.descriptorFree(attribute, OCI_DTYPE_PARAM);
        }
    }
    return type;
}

QVariant namedTypeValue(const OciContext& ctx, const NamedType& type, void* instance, const void* nullStruct)
{
    // an object's null structure begins with the indicator of the whole object, a collection's is that alone
    if (!instance || (nullStruct && *static_cast<const OCIInd*>(nullStruct) == OCI_IND_NULL))
        return {};
    if (type.column.type == FieldType::Object)
        return objectValue(ctx, type, instance, const_cast<void*>(nullStruct));
    return collectionValue(ctx, type, static_cast<const OCIColl*>(instance));
}

void setTimestamp(const OciContext& ctx, OCIDateTime* stamp, const TimestampValue& value)
{
    const QDate date = value.at.date();
    const QTime time = value.at.time();
    const QByteArray zone = timestampZoneText(value.at).toLatin1();
    ctx.check(ctx.api().dateTimeConstruct(ctx.env(), ctx.error(), stamp, sb2(date.year()), ub1(date.month()),
                  ub1(date.day()), ub1(time.hour()), ub1(time.minute()), ub1(time.second()), ub4(value.nanos),
                  zone.isEmpty() ? nullptr : reinterpret_cast<const OraText*>(zone.constData()), size_t(zone.size())),
        "OCIDateTimeConstruct");
}

QVariant timestampValue(const OciContext& ctx, OCIDateTime* stamp, const ColumnInfo& column)
{
    sb2 year = 0;
    ub1 month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ub4 fraction = 0;
    ctx.check(ctx.api().dateTimeGetDate(ctx.env(), ctx.error(), stamp, &year, &month, &day), "OCIDateTimeGetDate");
    ctx.check(ctx.api().dateTimeGetTime(ctx.env(), ctx.error(), stamp, &hour, &minute, &second, &fraction),
        "OCIDateTimeGetTime");
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (column.typeName != u"TIMESTAMP WITH TIME ZONE")
        return timestampVariant(QDateTime(date, time), int(fraction));
    // the zone's name, a region's or an offset "+hh:mm"
    ub1 name[64] = {};
    ub4 length = sizeof name;
    ctx.check(
        ctx.api().dateTimeGetTimeZoneName(ctx.env(), ctx.error(), stamp, name, &length), "OCIDateTimeGetTimeZoneName");
    const QString zone = QString::fromLatin1(reinterpret_cast<const char*>(name), qsizetype(length));
    const QTimeZone region(zone.toLatin1());
    if (region.isValid())
        return timestampVariant(QDateTime(date, time, region), int(fraction));
    const int sign = zone.startsWith(u'-') ? -1 : 1;
    const int seconds = sign * (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60);
    return timestampVariant(QDateTime(date, time, Qt::OffsetFromUTC, seconds), int(fraction));
}

} // namespace platform::db::oci
