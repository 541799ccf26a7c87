#include "platform/db/embedded/java/javaclassfile.h"

#include <vector>

// The class-file layout: magic, version, constant pool, access flags, this and super class, interfaces, fields,
// methods and attributes, all big-endian. Every read is checked against the end of the bytes.

namespace platform::db::embedded {

namespace {

constexpr quint32 kMagic = 0xCAFEBABE;

enum ConstantTag : quint8 {
    kUtf8 = 1,
    kInteger = 3,
    kFloat = 4,
    kLong = 5,
    kDouble = 6,
    kClass = 7,
    kString = 8,
    kFieldRef = 9,
    kMethodRef = 10,
    kInterfaceMethodRef = 11,
    kNameAndType = 12,
    kMethodHandle = 15,
    kMethodType = 16,
    kDynamic = 17,
    kInvokeDynamic = 18,
    kModule = 19,
    kPackage = 20,
};

enum AccessFlag : quint16 {
    kPublic = 0x0001,
    kPrivate = 0x0002,
    kProtected = 0x0004,
    kStatic = 0x0008,
    kFinal = 0x0010,
    kInterface = 0x0200,
    kAbstract = 0x0400,
    kSynthetic = 0x1000,
};

struct Malformed
{
};

class Reader
{
public:
    explicit Reader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    quint8 u1() { return quint8(take(1)[0]); }
    quint16 u2()
    {
        const char* p = take(2);
        return quint16((quint8(p[0]) << 8) | quint8(p[1]));
    }
    quint32 u4()
    {
        const char* p = take(4);
        return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
            | quint32(quint8(p[3]));
    }
    QByteArray bytes(qsizetype count) { return QByteArray(take(count), count); }
    bool atEnd() const { return m_at == m_bytes.size(); }
    void skip(qint64 count)
    {
        if (count < 0 || count > m_bytes.size() - m_at)
            throw Malformed {};
        m_at += qsizetype(count);
    }

private:
    const char* take(qsizetype count)
    {
        if (count > m_bytes.size() - m_at)
            throw Malformed {};
        const char* p = m_bytes.constData() + m_at;
        m_at += count;
        return p;
    }

    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

struct Constant
{
    quint8 tag = 0;
    quint16 ref = 0; // a Class constant's name
    QString text; // a Utf8 constant
};

class ConstantPool
{
public:
    explicit ConstantPool(Reader& in)
    {
        const quint16 count = in.u2();
        if (count == 0)
            throw Malformed {};
        m_entries.resize(count);
        for (quint16 i = 1; i < count; ++i) {
            Constant& c = m_entries[i];
            c.tag = in.u1();
            switch (c.tag) {
            case kUtf8:
                c.text = QString::fromUtf8(in.bytes(in.u2()));
                break;
            case kClass:
            case kString:
            case kMethodType:
            case kModule:
            case kPackage:
                c.ref = in.u2();
                break;
            case kInteger:
            case kFloat:
            case kFieldRef:
            case kMethodRef:
            case kInterfaceMethodRef:
            case kNameAndType:
            case kDynamic:
            case kInvokeDynamic:
                in.skip(4);
                break;
            case kLong:
            case kDouble:
                // these take two entries
                in.skip(8);
                ++i;
                break;
            case kMethodHandle:
                in.skip(3);
                break;
            default:
                throw Malformed {};
            }
        }
    }

    const QString& utf8(quint16 index) const { return entry(index, kUtf8).text; }
    const QString& className(quint16 index) const { return utf8(entry(index, kClass).ref); }
    // Every Class constant's name.
    QStringList classNames() const
    {
        QStringList names;
        for (const Constant& c : m_entries) {
            if (c.tag == kClass)
                names.append(utf8(c.ref));
        }
        return names;
    }

private:
    const Constant& entry(quint16 index, quint8 tag) const
    {
        if (index == 0 || index >= m_entries.size() || m_entries[index].tag != tag)
            throw Malformed {};
        return m_entries[index];
    }

    std::vector<Constant> m_entries;
};

QString accessibility(quint16 flags)
{
    if (flags & kPublic)
        return QStringLiteral("PUBLIC");
    if (flags & kPrivate)
        return QStringLiteral("PRIVATE");
    if (flags & kProtected)
        return QStringLiteral("PROTECTED");
    return {};
}

bool isDebugTable(const QString& name)
{
    return name == u"LineNumberTable" || name == u"LocalVariableTable";
}

// The attributes of a field or method; a method's Code attribute holds attributes of its own.
bool readMemberAttributes(Reader& in, const ConstantPool& pool)
{
    bool debug = false;
    for (quint16 n = in.u2(); n > 0; --n) {
        const QString& name = pool.utf8(in.u2());
        const quint32 length = in.u4();
        if (name != u"Code") {
            in.skip(length);
            continue;
        }
        in.skip(4); // max_stack, max_locals
        in.skip(in.u4());
        in.skip(qint64(in.u2()) * 8); // exception table
        for (quint16 m = in.u2(); m > 0; --m) {
            debug = isDebugTable(pool.utf8(in.u2())) || debug;
            in.skip(in.u4());
        }
    }
    return debug;
}

bool readMembers(Reader& in, const ConstantPool& pool)
{
    bool debug = false;
    for (quint16 n = in.u2(); n > 0; --n) {
        in.skip(6); // access flags, name, descriptor
        debug = readMemberAttributes(in, pool) || debug;
    }
    return debug;
}

JavaClassFile readClass(const QByteArray& bytes)
{
    Reader in(bytes);
    if (in.u4() != kMagic)
        throw Malformed {};
    JavaClassFile c;
    c.minor = in.u2();
    c.major = in.u2();
    const ConstantPool pool(in);
    const quint16 flags = in.u2();
    c.name = pool.className(in.u2());
    if (const quint16 super = in.u2())
        c.superName = pool.className(super);
    c.isInterface = flags & kInterface;
    c.accessibility = accessibility(flags);
    c.isAbstract = flags & kAbstract;
    c.isFinal = flags & kFinal;
    c.isSynthetic = flags & kSynthetic;
    in.skip(qint64(in.u2()) * 2); // interfaces
    c.hasDebugInfo = readMembers(in, pool); // fields
    c.hasDebugInfo = readMembers(in, pool) || c.hasDebugInfo; // methods
    for (quint16 n = in.u2(); n > 0; --n) {
        const QString& name = pool.utf8(in.u2());
        const quint32 length = in.u4();
        if (name == u"SourceFile" && length == 2) {
            c.sourceFile = pool.utf8(in.u2());
        } else if (name == u"InnerClasses") {
            for (quint16 k = in.u2(); k > 0; --k) {
                const quint16 inner = in.u2();
                const quint16 outer = in.u2();
                in.u2(); // simple name
                const quint16 innerFlags = in.u2();
                if (pool.className(inner) != c.name)
                    continue;
                c.isInner = true;
                c.isStatic = innerFlags & kStatic;
                c.accessibility = accessibility(innerFlags);
                if (outer != 0)
                    c.outerName = pool.className(outer);
            }
        } else {
            in.skip(length);
        }
    }
    // bytes after the last attribute make it no class file either
    if (!in.atEnd())
        throw Malformed {};
    for (const QString& referenced : pool.classNames()) {
        if (referenced != c.name && !referenced.startsWith(u'[') && !c.references.contains(referenced))
            c.references.append(referenced);
    }
    return c;
}

} // namespace

std::optional<JavaClassFile> readJavaClassFile(const QByteArray& bytes)
{
    try {
        return readClass(bytes);
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

} // namespace platform::db::embedded
