#include "platform/win/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform::win {

namespace {

QByteArray byteOrderMarkEncoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    if (bytes.startsWith("\xFF\xFE"))
        return "UTF-16LE";
    if (bytes.startsWith("\xFE\xFF"))
        return "UTF-16BE";
    return {};
}

bool isUnicode(const QByteArray& encoding)
{
    const QByteArray name = encoding.toUpper();
    return name == "UTF-8" || name == "UTF-16LE" || name == "UTF-16BE";
}

QString decode(const QByteArray& bytes, const QByteArray& encoding)
{
    const QByteArray marked = byteOrderMarkEncoding(bytes);
    QStringDecoder decoder(marked.isEmpty() ? encoding.constData() : marked.constData());
    if (!decoder.isValid())
        throw IniFileError("unknown code page " + encoding.toStdString());
    return decoder.decode(bytes);
}

QByteArray encode(const QString& text, const QByteArray& encoding)
{
    QStringEncoder encoder(
        encoding.constData(), isUnicode(encoding) ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    if (!encoder.isValid())
        throw IniFileError("unknown code page " + encoding.toStdString());
    return encoder.encode(text);
}

std::string failure(const char* what, const QString& path, const QString& reason)
{
    return QString("%1 %2: %3").arg(what, path, reason).toStdString();
}

} // namespace

IniFile IniFile::fromText(const QString& text)
{
    IniFile file;
    file.m_sections.append(Section {});
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            file.m_sections.append({ trimmed.sliced(1, trimmed.size() - 2), {} });
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !trimmed.startsWith(u';'))
            file.m_sections.last().lines.append({ line.first(equals).trimmed(), line.sliced(equals + 1) });
        else
            file.m_sections.last().lines.append({ QString(), line });
    }
    return file;
}

QString IniFile::toText() const
{
    QString text;
    for (const Section& section : m_sections) {
        if (!section.name.isNull())
            text += u'[' + section.name + "]\r\n";
        for (const Line& line : section.lines)
            text += (line.key.isNull() ? line.text : line.key + u'=' + line.text) + "\r\n";
    }
    return text;
}

IniFile IniFile::load(const QString& path, const QByteArray& encoding)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw IniFileError(failure("cannot read", path, file.errorString()));
    return fromText(decode(file.readAll(), encoding));
}

void IniFile::save(const QString& path, const QByteArray& encoding) const
{
    const QByteArray bytes = encode(toText(), encoding);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IniFileError(failure("cannot write", path, file.errorString()));
}

QString IniFile::value(const QString& sectionName, const QString& key) const
{
    const Section* found = findSection(sectionName);
    if (!found)
        return {};
    const qsizetype index = findKey(*found, key);
    return index < 0 ? QString() : found->lines[index].text;
}

void IniFile::setValue(const QString& sectionName, const QString& key, const QString& value)
{
    Section& target = section(sectionName);
    const qsizetype index = findKey(target, key);
    if (index < 0)
        target.lines.insert(endOfValues(target), { key, value });
    else
        target.lines[index].text = value;
}

void IniFile::removeKey(const QString& sectionName, const QString& key)
{
    if (!findSection(sectionName))
        return;
    Section& target = section(sectionName);
    const qsizetype index = findKey(target, key);
    if (index >= 0)
        target.lines.removeAt(index);
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& candidate : m_sections) {
        if (!candidate.name.isNull() && candidate.name.compare(name, Qt::CaseInsensitive) == 0)
            return &candidate;
    }
    return nullptr;
}

IniFile::Section& IniFile::section(const QString& name)
{
    if (const Section* found = findSection(name))
        return m_sections[found - m_sections.constData()];
    m_sections.append({ name, {} });
    return m_sections.last();
}

// New keys go after the section's last line that is not blank, keeping blank lines between sections.
qsizetype IniFile::endOfValues(const Section& section)
{
    qsizetype end = section.lines.size();
    while (end > 0 && section.lines[end - 1].key.isNull() && section.lines[end - 1].text.trimmed().isEmpty())
        --end;
    return end;
}

qsizetype IniFile::findKey(const Section& section, const QString& key)
{
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        const QString& candidate = section.lines[i].key;
        if (!candidate.isNull() && candidate.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace platform::win
