#include "tuning/perform/statsnapshots.h"

#include "platform/win/codepage.h"
#include "shell/files.h"
#include "shell/settings/klregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <stdexcept>

namespace statsnapshots {

namespace {

constexpr int kSnapshotKindLength = 7;
constexpr int kSnapshotTimeLength = 12;
const QString kSnapshotExtension = QStringLiteral(".log");

} // namespace

QString Folder()
{
    return DataDir() + QStringLiteral("stat/");
}

QString Prefix(const QString& kind, const QString& database)
{
    return kind + SanitizeFileName(database);
}

QStringList Files(const QString& kind, const QString& database)
{
    const QString prefix = Prefix(kind, database);
    QStringList names;
    // The name filter would also take other databases' names that start with this one's.
    const QStringList all = QDir(Folder()).entryList({ prefix + u'*' + kSnapshotExtension }, QDir::Files, QDir::Name);
    for (const QString& name : all) {
        if (name.size() >= prefix.size() + kSnapshotTimeLength + kSnapshotExtension.size() && name.startsWith(prefix)
            && name.mid(prefix.size(), kSnapshotTimeLength).toULongLong() > 0)
            names.append(name);
    }
    return names;
}

QStringList Newest(const QStringList& files, int count)
{
    if (count < 1)
        return {};
    return files.mid(std::max<qsizetype>(0, files.size() - count));
}

QString FileNameToDate(const QString& fileName, const QString& database)
{
    const QString time = fileName.mid(kSnapshotKindLength + SanitizeFileName(database).size(), kSnapshotTimeLength);
    return time.mid(2, 2) + u'/' + time.mid(4, 2) + u'/' + time.mid(6, 2) + u' ' + time.mid(8, 2) + u':'
        + time.mid(10, 2);
}

QString Save(const QString& kind, const QString& database, const QList<TSnapshotLine>& lines, const QDateTime& time)
{
    if (!QDir().mkpath(Folder()))
        throw std::runtime_error(Folder().toStdString());
    const QString path = UniqueFileName(
        Folder() + Prefix(kind, database) + time.toString(QStringLiteral("yyyyMMddHHmm")) + kSnapshotExtension);
    QString text;
    for (const TSnapshotLine& line : lines)
        text += line.first + u'\t' + line.second + QStringLiteral("\r\n");
    QStringEncoder encode(platform::win::ansiCodePage().constData());
    const QByteArray bytes = encode(text);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(path.toStdString());
    return QFileInfo(path).fileName();
}

QList<TSnapshotLine> Read(const QString& fileName)
{
    QFile file(Folder() + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode(platform::win::ansiCodePage().constData());
    const QString text = decode(file.readAll());
    QList<TSnapshotLine> lines;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0)
            lines.append({ line, QString() });
        else
            lines.append({ line.left(tab), line.mid(tab + 1) });
    }
    return lines;
}

QStringList MatchByKey(const QStringList& rowKeys, const QList<TSnapshotLine>& lines)
{
    QHash<QString, QList<int>> rowsOfKey;
    for (int row = 0; row < rowKeys.size(); ++row)
        rowsOfKey[rowKeys[row]].append(row);
    QHash<QString, int> used;
    QStringList values(rowKeys.size());
    for (const TSnapshotLine& line : lines) {
        const auto rows = rowsOfKey.constFind(line.first);
        if (rows == rowsOfKey.cend())
            continue;
        int& next = used[line.first];
        if (next < rows->size())
            values[(*rows)[next++]] = line.second;
    }
    return values;
}

void ApplyDifferences(QStringList& values)
{
    for (qsizetype i = 0; i + 1 < values.size(); ++i)
        values[i] = QString::number(values[i].trimmed().toLongLong() - values[i + 1].trimmed().toLongLong());
}

} // namespace statsnapshots
