#include "admin/alertlogs.h"

#include "platform/win/codepage.h"
#include "shell/forms/klmodal.h"
#include "shell/settings/kloption.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString SelectFolderCaption = QStringLiteral("アラートログファイル格納フォルダの選択");
const QString DeadLockMark = QStringLiteral("ORA-00060: Deadlock detected. More info in file ");

QString EntryPrefix(const QString& database)
{
    return database + u'=';
}

} // namespace

QString AlertFolder(const QString& database)
{
    for (const QString& entry : std::as_const(GlobalOption.AlertLogPas)) {
        if (entry.startsWith(EntryPrefix(database), Qt::CaseInsensitive))
            return entry.mid(EntryPrefix(database).size());
    }
    return {};
}

bool HasAlertFolder(const QString& database)
{
    return std::any_of(GlobalOption.AlertLogPas.cbegin(), GlobalOption.AlertLogPas.cend(),
        [&](const QString& entry) { return entry.startsWith(EntryPrefix(database), Qt::CaseInsensitive); });
}

void SetAlertFolder(const QString& database, const QString& folder)
{
    GlobalOption.AlertLogPas.removeIf(
        [&](const QString& entry) { return entry.startsWith(EntryPrefix(database), Qt::CaseInsensitive); });
    GlobalOption.AlertLogPas.append(EntryPrefix(database) + folder);
}

QString AskAlertFolder(const QString& database)
{
    return FolderDialog(SelectFolderCaption, AlertFolder(database));
}

QString DecodeAlertLogText(const QByteArray& bytes)
{
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes))
        return QStringDecoder(*bom)(bytes);
    QStringDecoder ansi(platform::win::ansiCodePage().constData());
    return ansi.isValid() ? QString(ansi(bytes)) : QString::fromLocal8Bit(bytes);
}

QList<TDeadLockEntry> DeadLocksOfAlertLog(const QString& text)
{
    QList<TDeadLockEntry> found;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(DeadLockMark))
            continue;
        QString path = lines[i].mid(DeadLockMark.size());
        path.replace(QStringLiteral(".trc."), QStringLiteral(".trc"));
        found.append({ i > 0 ? lines[i - 1] : QString(), path });
    }
    return found;
}
