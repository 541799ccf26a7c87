#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// A class file made by hand: no fields or methods, a SourceFile attribute, and Class constants for the classes it
// refers to.
class ClassFileBuilder
{
public:
    QByteArray build(const QString& name, const QStringList& references = {}, quint16 flags = 0x0021) const
    {
        QByteArray pool;
        quint16 count = 1;
        const auto utf8 = [&](const QString& text) {
            const QByteArray bytes = text.toUtf8();
            pool += char(1);
            u2(pool, quint16(bytes.size()));
            pool += bytes;
            return count++;
        };
        const auto classEntry = [&](const QString& text) {
            const quint16 nameIndex = utf8(text);
            pool += char(7);
            u2(pool, nameIndex);
            return count++;
        };
        const quint16 self = classEntry(name);
        const quint16 super = classEntry(QStringLiteral("java/lang/Object"));
        for (const QString& reference : references)
            classEntry(reference);
        const quint16 sourceFile = utf8(QStringLiteral("SourceFile"));
        const quint16 sourceName = utf8(name.section(u'/', -1) + QStringLiteral(".java"));

        QByteArray out = QByteArray::fromHex("CAFEBABE00000034");
        u2(out, count);
        out += pool;
        u2(out, flags);
        u2(out, self);
        u2(out, super);
        u2(out, 0); // interfaces
        u2(out, 0); // fields
        u2(out, 0); // methods
        u2(out, 1); // attributes
        u2(out, sourceFile);
        out += QByteArray::fromHex("00000002");
        u2(out, sourceName);
        return out;
    }

private:
    static void u2(QByteArray& out, quint16 value)
    {
        out += char(value >> 8);
        out += char(value & 0xFF);
    }
};

} // namespace testsupport
