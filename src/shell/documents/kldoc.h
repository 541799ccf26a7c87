#pragma once

#include <QDomDocument>
#include <QList>
#include <QString>

#include <optional>

// The program's own XML documents (report definitions, user commands, test-data definitions) share one
// envelope: the root element "KLDOC" with the attribute "KLDOC-VERSION", the content elements below it.
namespace kldocmsg {
inline const QString NotSupported = QStringLiteral("このバージョンのファイルには対応していません。");
inline const QString Unrecognised = QStringLiteral("指定されたファイルの形式を認識できません。");
} // namespace kldocmsg

// The version this program writes and the highest it reads.
inline constexpr int KlDocVersion = 2;
// The version a document without a readable version attribute counts as: too new to be read.
inline constexpr double KlDocMissingVersion = 99.9;

// The file as an XML document; none when it is missing, unreadable or not well-formed.
std::optional<QDomDocument> LoadXmlDocument(const QString& fileName);

// The root of a document when it is a KLDOC envelope of a version this program reads; raises
// std::runtime_error with kldocmsg::NotSupported otherwise. missingVersion is what a missing or unreadable
// version attribute counts as.
QDomElement KlDocRoot(const QDomDocument& document, double missingVersion = KlDocMissingVersion);

// Reads a KLDOC document: a file that cannot be loaded shows kldocmsg::Unrecognised with the error icon and
// ends the command silently; a refused envelope raises kldocmsg::NotSupported.
QDomDocument ReadKlDoc(const QString& fileName, double missingVersion = KlDocMissingVersion);

// The first child element of the root with that name; a null element when there is none.
QDomElement KlDocContent(const QDomElement& root, const QString& name);

// An element of a document being written, with its attributes in the order they are written.
struct TKlDocElement
{
    QString Name;
    QList<std::pair<QString, QString>> Attributes;
    QList<TKlDocElement> Children;
};
// Writes a document of the version this program writes, with the content elements below the root, in place of
// the file, creating its folder; child elements are indented. Raises std::runtime_error naming the file when it
// cannot be written; the old file is replaced only once the new text is complete.
void WriteKlDoc(const QList<TKlDocElement>& content, const QString& fileName);

// An integer attribute, 0 when missing or not a number.
int KlDocInt(const QDomElement& element, const QString& name);
