#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/java/javaclassfile.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/sql/translator.h"
#include "platform/db/embedded/storage/directoryfile.h"

#include <QDir>
#include <QRegularExpression>

// Java classes, resources and sources. A class is loaded from its class file and described in the catalog from
// what the file says; resolving it checks that the classes it names are there. Nothing runs Java here, and there
// is no Java compiler: a source is kept with its text and stands INVALID with an error saying so.

namespace platform::db::embedded {

namespace {

using ddlsupport::execBound;

const QString kJavaClass = QStringLiteral("JAVA CLASS");
const QString kJavaResource = QStringLiteral("JAVA RESOURCE");
const QString kJavaSource = QStringLiteral("JAVA SOURCE");

// Each kind has a namespace of its own, so a class and the source or resource of the same name live side by side.
int javaNamespace(const QString& type)
{
    return type == kJavaClass ? 29 : type == kJavaSource ? 28 : 24;
}

const QString kNoCompiler
    = QStringLiteral("The embedded database has no Java compiler: the source is kept and cannot be compiled");

// Packages of the Java runtime, which every class may refer to.
bool isRuntimeClass(const QString& name)
{
    static const QStringList packages = { "java/", "javax/", "jdk/", "sun/", "org/w3c/", "org/xml/", "org/ietf/",
        "org/omg/", "oracle/sql/", "oracle/jdbc/" };
    return std::any_of(packages.begin(), packages.end(), [&](const QString& p) { return name.startsWith(p); });
}

// RESOLVER ((match schema) ...): the resolver clause is not used, as classes resolve in their owner's schema.
void skipParenthesised(TokenStream& in)
{
    in.expectSymbol(u"(");
    for (int depth = 1; depth > 0;) {
        if (in.atEnd())
            in.fail(ora::kMissingRightParenthesis);
        const Token& t = in.take();
        depth += t.isSymbol(u"(") ? 1 : t.isSymbol(u")") ? -1 : 0;
    }
}

QString withNumber(int code, const QStringList& args)
{
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(oraText(code, args));
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("YES") : QStringLiteral("NO");
}

// A name a Java object may have: parts between "/" that are neither empty nor "." or "..", so that no name reads as an
// absolute path or climbs out of its package, and no character that hides what the name says where it is shown: no
// control character (NUL, line feed, escape), no format character (the bidirectional controls, zero-width ones), no
// backslash and none of the replacement characters that stand for bytes that were not UTF-8.
void requireJavaName(const QString& name)
{
    const QStringList parts = name.split(u'/');
    const auto hidden = [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate
            || c == QChar::ReplacementCharacter || c == u'\\';
    };
    const bool valid = std::none_of(name.begin(), name.end(), hidden)
        && std::none_of(parts.begin(), parts.end(),
            [](const QString& part) { return part.isEmpty() || part == u"." || part == u".."; });
    if (!valid)
        raise(ora::kInvalidJavaName);
}

// The class a source declares, "package/Name": its public top-level class, or else its first one.
QString declaredClassName(QString text)
{
    static const QRegularExpression comments(
        QStringLiteral(R"(/\*.*?\*/|//[^\n]*)"), QRegularExpression::DotMatchesEverythingOption);
    text.remove(comments);
    static const QRegularExpression package(QStringLiteral(R"(\bpackage\s+([\w.]+)\s*;)"));
    static const QRegularExpression publicClass(
        QStringLiteral(R"(\bpublic\s+(?:(?:abstract|final|strictfp)\s+)*(?:class|interface|enum)\s+(\w+))"));
    static const QRegularExpression anyClass(QStringLiteral(R"(\b(?:class|interface|enum)\s+(\w+))"));
    QRegularExpressionMatch name = publicClass.match(text);
    if (!name.hasMatch())
        name = anyClass.match(text);
    if (!name.hasMatch())
        raise(ora::kBadlyFormedJavaSource, { QStringLiteral("no class declared") });
    const QRegularExpressionMatch in = package.match(text);
    const QString prefix = in.hasMatch() ? in.captured(1).replace(u'.', u'/') + u'/' : QString();
    return prefix + name.captured(1);
}

} // namespace

bool DdlExecutor::createsJava(const TokenStream& in)
{
    if (!in.peekWord(u"CREATE"))
        return false;
    int at = 1;
    if (in.peekWord(u"OR", at) && in.peekWord(u"REPLACE", at + 1))
        at += 2;
    if (in.peekWord(u"AND", at) && (in.peekWord(u"RESOLVE", at + 1) || in.peekWord(u"COMPILE", at + 1)))
        at += 2;
    if (in.peekWord(u"NOFORCE", at))
        ++at;
    return in.peekWord(u"JAVA", at);
}

// CREATE [OR REPLACE] [AND {RESOLVE | COMPILE}] [NOFORCE] JAVA
//   {CLASS [SCHEMA s] | {SOURCE | RESOURCE} NAMED [s.]name | SOURCE}
//   [AUTHID {CURRENT_USER | DEFINER}] [RESOLVER (...)]
//   {USING BFILE (directory, 'file') | USING {BLOB | CLOB | BFILE} (query) | AS source text}
void DdlExecutor::createJava(TokenStream& in)
{
    in.expectWord(u"CREATE");
    const bool orReplace = in.acceptWords({ "OR", "REPLACE" });
    const bool resolve = in.acceptWords({ "AND", "RESOLVE" }) || in.acceptWords({ "AND", "COMPILE" });
    const bool noForce = in.acceptWord(u"NOFORCE");
    in.expectWord(u"JAVA");
    QString type;
    QString owner = m_state.who.schema;
    QString name;
    if (in.acceptWord(u"CLASS")) {
        type = kJavaClass;
        if (in.acceptWord(u"SCHEMA"))
            owner = in.expectName();
    } else {
        type = in.acceptWord(u"RESOURCE") ? kJavaResource : (in.expectWord(u"SOURCE"), kJavaSource);
        if (in.acceptWord(u"NAMED")) {
            QueryParser parser(in);
            std::tie(owner, name) = ownerAndName(parser.parseDottedName());
        } else if (type == kJavaResource) {
            in.expectWord(u"NAMED");
        }
    }
    if (in.acceptWord(u"AUTHID") && !in.acceptWord(u"CURRENT_USER"))
        in.expectWord(u"DEFINER");
    if (in.acceptWord(u"RESOLVER"))
        skipParenthesised(in);
    requirePrivilege(owner, QStringLiteral("CREATE PROCEDURE"), QStringLiteral("CREATE ANY PROCEDURE"));

    QByteArray bytes;
    QString sourceText;
    if (type == kJavaSource && in.peekWord(u"AS")) {
        const qsizetype start = in.take().end;
        sourceText = in.sql().mid(start);
        while (!sourceText.isEmpty() && sourceText.front().isSpace())
            sourceText.remove(0, 1);
    } else {
        in.expectWord(u"USING");
        bytes = readJavaContents(in);
        if (type == kJavaSource)
            sourceText = QString::fromUtf8(bytes);
    }

    std::optional<JavaClassFile> classFile;
    if (type == kJavaClass) {
        classFile = readJavaClassFile(bytes);
        if (!classFile)
            raise(ora::kMalformedJavaClass);
        name = classFile->name;
    } else if (type == kJavaSource && name.isEmpty()) {
        name = declaredClassName(sourceText);
    }

    requireJavaName(name);
    qint64 id = findObject(owner, name, type);
    if (id != 0 && !orReplace)
        raise(ora::kNameAlreadyUsed);
    if (id != 0) {
        execBound(m_db, QStringLiteral("DELETE FROM KL$JAVA WHERE OBJECT_ID = ?1"), id);
        execBound(m_db, QStringLiteral("DELETE FROM KL$SOURCE WHERE OBJECT_ID = ?1"), id);
        touch(id);
    } else {
        id = addObject(owner, name, type, javaNamespace(type), QString());
    }
    if (classFile) {
        const JavaClassFile& c = *classFile;
        Statement insert(m_db,
            QStringLiteral(
                "INSERT INTO KL$JAVA(OBJECT_ID, BYTES, MAJOR, MINOR, KIND, ACCESSIBILITY, IS_INNER, "
                "IS_ABSTRACT, IS_FINAL, IS_STATIC, IS_SYNTHETIC, IS_DEBUG, SOURCE, SUPER, OUTER, REFERENCED) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)"));
        const auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
        insert.bindAll(id, bytes, c.major, c.minor,
            c.isInterface ? QStringLiteral("INTERFACE") : QStringLiteral("CLASS"), orNull(c.accessibility),
            yesNo(c.isInner), yesNo(c.isAbstract), yesNo(c.isFinal), yesNo(c.isStatic), yesNo(c.isSynthetic),
            yesNo(c.hasDebugInfo), orNull(c.sourceFile), orNull(c.superName), orNull(c.outerName),
            c.references.join(u'\n'));
        insert.exec();
    } else if (type == kJavaResource) {
        execBound(m_db, QStringLiteral("INSERT INTO KL$JAVA(OBJECT_ID, BYTES) VALUES (?1, ?2)"), id, bytes);
    } else {
        const QStringList lines = sourceText.split(u'\n');
        Statement line(m_db, QStringLiteral("INSERT INTO KL$SOURCE(OBJECT_ID, LINE, TEXT) VALUES (?1, ?2, ?3)"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            line.reset();
            line.bindAll(id, qint64(i + 1), i + 1 < lines.size() ? lines[i] + u'\n' : lines[i]);
            line.exec();
        }
    }

    if (type == kJavaResource) {
        setJavaStatus(id, {});
        return;
    }
    if (type == kJavaClass && !resolve) {
        // A loaded class stands INVALID until it is resolved.
        setJavaStatus(id, {}, false);
        return;
    }
    const bool resolved = compileJava(id);
    if (!resolved && noForce) {
        if (type == kJavaSource)
            raiseUnimplemented(QStringLiteral("Java compilation"));
        raise(ora::kJavaReferenceNotFound, { unresolvedJavaReferences(owner, id).value(0) });
    }
}

// ALTER JAVA {CLASS | SOURCE} [schema.]name [RESOLVER (...)] {COMPILE | RESOLVE | AUTHID ...}
void DdlExecutor::alterJava(TokenStream& in)
{
    const QString type = in.acceptWord(u"CLASS") ? kJavaClass : (in.expectWord(u"SOURCE"), kJavaSource);
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    if (in.acceptWord(u"RESOLVER"))
        skipParenthesised(in);
    bool compile = false;
    while (!in.atEnd()) {
        if (in.acceptWord(u"COMPILE") || in.acceptWord(u"RESOLVE")) {
            compile = true;
        } else if (in.acceptWord(u"AUTHID")) {
            if (!in.acceptWord(u"CURRENT_USER"))
                in.expectWord(u"DEFINER");
        } else {
            in.fail(ora::kMissingOrInvalidOption);
        }
    }
    const qint64 id = findObject(owner, name, type);
    if (id == 0)
        raise(ora::kObjectDoesNotExist, { owner + u'.' + name });
    requirePrivilege(owner, QStringLiteral("CREATE PROCEDURE"), QStringLiteral("ALTER ANY PROCEDURE"));
    touch(id);
    if (compile)
        compileJava(id);
}

void DdlExecutor::dropJava(TokenStream& in)
{
    const QString type = in.acceptWord(u"CLASS") ? kJavaClass
        : in.acceptWord(u"RESOURCE")             ? kJavaResource
                                                 : (in.expectWord(u"SOURCE"), kJavaSource);
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    in.expectEnd();
    const qint64 id = findObject(owner, name, type);
    if (id == 0)
        raise(ora::kObjectDoesNotExist, { owner + u'.' + name });
    requirePrivilege(owner, QStringLiteral("CREATE PROCEDURE"), QStringLiteral("DROP ANY PROCEDURE"));
    dropObject(id);
}

std::optional<ObjectRef> DdlExecutor::findJavaObject(const QString& owner, const QString& name) const
{
    for (const QString& type : { kJavaClass, kJavaSource, kJavaResource }) {
        if (const qint64 id = findObject(owner, name, type))
            return ObjectRef { id, owner, name, type, QString() };
    }
    return std::nullopt;
}

// The bytes a USING clause names: a file of a directory object, or the first column of a query's first row.
QByteArray DdlExecutor::readJavaContents(TokenStream& in)
{
    if (in.acceptWord(u"BFILE")) {
        if (!in.peekSymbol(u"(", 0) || in.peekWord(u"SELECT", 1) || in.peekWord(u"WITH", 1)) {
            raiseUnimplemented(QStringLiteral("USING BFILE with a query"));
        }
        in.expectSymbol(u"(");
        const QString directoryName = in.expectName();
        in.expectSymbol(u",");
        if (in.peek().type != TokenType::String)
            in.fail(ora::kStringLiteralRequired);
        const QString fileName = in.take().text;
        in.expectSymbol(u")");
        // The statement may end with the semicolon a source editor's text gives it.
        in.acceptSymbol(u";");
        in.expectEnd();
        return readDirectoryFile(directoryName, fileName);
    }
    if (!in.acceptWord(u"BLOB") && !in.acceptWord(u"CLOB"))
        in.fail(ora::kMissingKeyword);
    QueryParser parser(in);
    const auto query = parser.parseSelect();
    in.acceptSymbol(u";");
    in.expectEnd();
    Catalog catalog(m_db);
    const Translation translation = Translator(catalog, m_state.who, in.sql()).translate(*query);
    if (!translation.bindNames.isEmpty())
        raise(ora::kNotAllVariablesBound);
    Statement rows(m_db, translation.sql);
    const QVariant value = rows.step() ? rows.value(0) : QVariant();
    if (!value.isValid() || value.isNull())
        raise(ora::kInvalidJavaUsingQuery);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
}

QByteArray DdlExecutor::readDirectoryFile(const QString& directoryName, const QString& fileName)
{
    const QString operation = QStringLiteral("FILEOPEN");
    const qint64 id = findObject(QStringLiteral("SYS"), directoryName, QStringLiteral("DIRECTORY"));
    const ObjectRef directory { id, QStringLiteral("SYS"), directoryName, QStringLiteral("DIRECTORY"), QString() };
    // A file is read only from the directory itself, by those allowed to read there.
    const bool plainName = !fileName.isEmpty() && !fileName.contains(u'/') && fileName != u"." && fileName != u"..";
    if (id == 0 || !plainName
        || !(m_state.who.superuser || Catalog(m_db).mayUse(directory, m_state.who, QStringLiteral("READ"))))
        raise(ora::kNonExistentDirectoryOrFile, { operation });
    Statement path(
        m_db, QStringLiteral("SELECT DIRECTORY_PATH FROM \"SYS.DBA_DIRECTORIES\" WHERE DIRECTORY_NAME = ?1"));
    path.bindAll(directoryName);
    path.step();
    auto read = ReadDirectoryFile(QDir(path.text(0)).filePath(fileName), kLargestDirectoryFile);
    if (const auto* refused = std::get_if<DirectoryFileRefusal>(&read))
        raise(ora::kFileOperationFailed, { operation, refused->reason });
    return std::get<QByteArray>(std::move(read));
}

QStringList DdlExecutor::unresolvedJavaReferences(const QString& owner, qint64 id) const
{
    Statement referenced(m_db, QStringLiteral("SELECT REFERENCED FROM KL$JAVA WHERE OBJECT_ID = ?1"));
    referenced.bindAll(id);
    QStringList missing;
    if (!referenced.step() || referenced.text(0).isEmpty())
        return missing;
    for (const QString& name : referenced.text(0).split(u'\n')) {
        if (!isRuntimeClass(name) && findObject(owner, name, kJavaClass) == 0
            && findObject(QStringLiteral("SYS"), name, kJavaClass) == 0)
            missing.append(name);
    }
    return missing;
}

bool DdlExecutor::compileJava(qint64 id)
{
    Statement object(m_db, QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
    object.bindAll(id);
    object.step();
    QStringList errors;
    if (object.text(1) == kJavaSource) {
        errors.append(kNoCompiler);
    } else {
        for (const QString& name : unresolvedJavaReferences(object.text(0), id))
            errors.append(withNumber(ora::kJavaReferenceNotFound, { name }));
    }
    return setJavaStatus(id, errors);
}

bool DdlExecutor::setJavaStatus(qint64 id, const QStringList& errors, bool valid)
{
    execBound(m_db, QStringLiteral("DELETE FROM KL$ERRORS WHERE OBJECT_ID = ?1"), id);
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$ERRORS(OBJECT_ID, SEQUENCE, LINE, POSITION, TEXT, ATTRIBUTE, MESSAGE_NUMBER) "
                       "VALUES (?1, ?2, 0, 0, ?3, 'ERROR', 0)"));
    for (qsizetype i = 0; i < errors.size(); ++i) {
        insert.reset();
        insert.bindAll(id, qint64(i + 1), errors[i]);
        insert.exec();
    }
    valid = valid && errors.isEmpty();
    execBound(m_db, QStringLiteral("UPDATE KL$OBJECTS SET STATUS = ?2 WHERE OBJECT_ID = ?1"), id,
        valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
    if (!errors.isEmpty())
        m_compileFailed = true;
    return errors.isEmpty();
}

} // namespace platform::db::embedded
