#include "controls/klinifile.h"

#include "shell/klsub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

TklIniFile::TklIniFile(const QString& fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringDecoder decode(ScriptEncoding().constData());
    const QString text = decode.isValid() ? decode(file.readAll()) : QString::fromUtf8(file.readAll());
    QString current;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2);
            if (!m_order.contains(current))
                m_order << current;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !current.isEmpty())
            m_sections[current].append({ line.left(eq), line.mid(eq + 1) });
    }
}

QMap<QString, int> TklIniFile::section(const QString& name) const
{
    QMap<QString, int> values;
    for (const auto& [key, value] : m_sections.value(name))
        values.insert(key, value.toInt());
    return values;
}

void TklIniFile::setValue(const QString& section, const QString& key, int value)
{
    if (!m_order.contains(section))
        m_order << section;
    auto& entries = m_sections[section];
    for (auto& entry : entries) {
        if (entry.first == key) {
            entry.second = QString::number(value);
            return;
        }
    }
    entries.append({ key, QString::number(value) });
}

void TklIniFile::save() const
{
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QString text;
    for (const QString& section : m_order) {
        text += u'[' + section + QStringLiteral("]\r\n");
        for (const auto& [key, value] : m_sections.value(section))
            text += key + u'=' + value + QStringLiteral("\r\n");
    }
    QStringEncoder encode(ScriptEncoding().constData());
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(encode.isValid() ? QByteArray(encode(text)) : text.toUtf8());
    file.commit();
}
