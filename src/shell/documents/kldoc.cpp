#include "shell/documents/kldoc.h"

#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <stdexcept>

namespace kldocsql {
const QString Root = QStringLiteral("KLDOC");
const QString Version = QStringLiteral("KLDOC-VERSION");
const QString CannotWrite = QStringLiteral("ファイルに書き込めません: %1");
} // namespace kldocsql

std::optional<QDomDocument> LoadXmlDocument(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDomDocument document;
    if (!document.setContent(&file))
        return std::nullopt;
    return document;
}

QDomElement KlDocRoot(const QDomDocument& document, double missingVersion)
{
    const QDomElement root = document.documentElement();
    if (root.tagName() != kldocsql::Root)
        throw std::runtime_error(kldocmsg::NotSupported.toStdString());
    bool ok = false;
    double version = root.attribute(kldocsql::Version).toDouble(&ok);
    if (!ok || !root.hasAttribute(kldocsql::Version))
        version = missingVersion;
    if (version > KlDocVersion)
        throw std::runtime_error(kldocmsg::NotSupported.toStdString());
    return root;
}

QDomDocument ReadKlDoc(const QString& fileName, double missingVersion)
{
    std::optional<QDomDocument> document = LoadXmlDocument(fileName);
    if (!document) {
        ShowMessageBox(kldocmsg::Unrecognised, MB_OK | MB_ICONERROR);
        Abort();
    }
    KlDocRoot(*document, missingVersion);
    return *document;
}

QDomElement KlDocContent(const QDomElement& root, const QString& name)
{
    return root.firstChildElement(name);
}

namespace kldocsql {
void writeElement(QXmlStreamWriter& writer, const TKlDocElement& element)
{
    writer.writeStartElement(element.Name);
    for (const auto& [name, value] : element.Attributes)
        writer.writeAttribute(name, value);
    for (const TKlDocElement& child : element.Children)
        writeElement(writer, child);
    writer.writeEndElement();
}
} // namespace kldocsql

void WriteKlDoc(const QList<TKlDocElement>& content, const QString& fileName)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    kldocsql::writeElement(
        writer, { kldocsql::Root, { { kldocsql::Version, QString::number(KlDocVersion) } }, content });
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(kldocsql::CannotWrite.arg(fileName).toStdString());
}

int KlDocInt(const QDomElement& element, const QString& name)
{
    return element.attribute(name).trimmed().toInt();
}
