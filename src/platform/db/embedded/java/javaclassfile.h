#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db::embedded {

// What the dictionary shows of a compiled Java class, read from its class file.
struct JavaClassFile
{
    int major = 0;
    int minor = 0;
    QString name; // internal form: "com/example/Hello"
    QString superName; // empty for java/lang/Object itself
    QString sourceFile; // the SourceFile attribute, or empty
    bool isInterface = false;
    QString accessibility; // PUBLIC, PRIVATE, PROTECTED or empty (package access)
    bool isAbstract = false;
    bool isFinal = false;
    bool isSynthetic = false;
    bool hasDebugInfo = false; // line numbers or local variable tables
    bool isInner = false;
    bool isStatic = false; // a static nested class
    QString outerName; // the enclosing class of an inner class
    QStringList references; // the other classes its constant pool names, arrays left out
};

// Reads a class file; none when the bytes are not a well-formed class file (wrong magic number, cut short, a
// constant-pool index out of range or of the wrong kind, bytes after its end).
std::optional<JavaClassFile> readJavaClassFile(const QByteArray& bytes);

} // namespace platform::db::embedded
