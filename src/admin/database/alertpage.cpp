#include "admin/database/alertpage.h"

#include "platform/win/codepage.h"
#include "shell/forms/klmodal.h"
#include "shell/settings/kloption.h"
#include "sqleditor/memo/klmemo.h"

#include <QDir>

#include <QFile>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <algorithm>

namespace {

namespace alertpagemsg {
const QString NoAlertFile = QStringLiteral("指定先にアラートファイルが存在しません。");
const QString CannotRead = QStringLiteral("アラートファイルを取得できません。");
const QString SelectFolder = QStringLiteral("アラートログファイル格納フォルダの選択");
} // namespace alertpagemsg

// The text of a file: by its byte-order mark, else in the ANSI code page.
QString DecodeText(const QByteArray& bytes)
{
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes))
        return QStringDecoder(*bom)(bytes);
    QStringDecoder ansi(platform::win::ansiCodePage().constData());
    return ansi.isValid() ? QString(ansi(bytes)) : QString::fromLocal8Bit(bytes);
}

QString EntryPrefix(const QString& database)
{
    return database + u'=';
}

} // namespace

TAlertPage::TAlertPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    txtLog = new TklMemo(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setWrapMode(QsciScintilla::WrapNone);
    layout->addWidget(txtLog);
}

QString TAlertPage::AlertFolder(const QString& database)
{
    for (const QString& entry : std::as_const(GlobalOption.AlertLogPas)) {
        if (entry.startsWith(EntryPrefix(database), Qt::CaseInsensitive))
            return entry.mid(EntryPrefix(database).size());
    }
    return {};
}

bool TAlertPage::HasAlertFolder(const QString& database)
{
    return std::any_of(GlobalOption.AlertLogPas.cbegin(), GlobalOption.AlertLogPas.cend(),
        [&](const QString& entry) { return entry.startsWith(EntryPrefix(database), Qt::CaseInsensitive); });
}

void TAlertPage::SetAlertFolder(const QString& database, const QString& folder)
{
    GlobalOption.AlertLogPas.removeIf(
        [&](const QString& entry) { return entry.startsWith(EntryPrefix(database), Qt::CaseInsensitive); });
    GlobalOption.AlertLogPas.append(EntryPrefix(database) + folder);
}

void TAlertPage::GetAlertLog(const QString& database)
{
    try {
        const QString folder = AlertFolder(database);
        // Without a folder nothing is searched: the working folder is no place of the database's.
        const QStringList logs = folder.isEmpty() ? QStringList()
                                                  : QDir(folder).entryList({ QStringLiteral("*.log") },
                                                      QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        if (logs.isEmpty()) {
            txtLog->setText(alertpagemsg::NoAlertFile);
            return;
        }
        QFile file(QDir(folder).filePath(logs.front()));
        if (!file.open(QIODevice::ReadOnly)) {
            txtLog->setText(alertpagemsg::CannotRead);
            return;
        }
        txtLog->setText(DecodeText(file.readAll()));
    } catch (...) {
        txtLog->setText(alertpagemsg::CannotRead);
    }
}

void TAlertPage::actSelectFolderExecute(const QString& database)
{
    const QString folder = FolderDialog(alertpagemsg::SelectFolder, AlertFolder(database));
    if (folder.isEmpty())
        return;
    SetAlertFolder(database, QDir::fromNativeSeparators(folder).endsWith(u'/') ? folder : folder + u'/');
    GetAlertLog(database);
}
