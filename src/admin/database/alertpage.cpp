#include "admin/database/alertpage.h"

#include "admin/alertlogs.h"

#include "sqleditor/memo/klmemo.h"

#include <QDir>

#include <QFile>
#include <QVBoxLayout>

namespace {

namespace alertpagemsg {
const QString NoAlertFile = QStringLiteral("指定先にアラートファイルが存在しません。");
const QString CannotRead = QStringLiteral("アラートファイルを取得できません。");
} // namespace alertpagemsg

} // namespace

TAlertPage::TAlertPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    txtLog = new TklMemo(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    layout->addWidget(txtLog);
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
        txtLog->setText(DecodeAlertLogText(file.readAll()));
    } catch (...) {
        txtLog->setText(alertpagemsg::CannotRead);
    }
}

void TAlertPage::actSelectFolderExecute(const QString& database)
{
    const QString folder = AskAlertFolder(database);
    if (folder.isEmpty())
        return;
    SetAlertFolder(database, QDir::fromNativeSeparators(folder).endsWith(u'/') ? folder : folder + u'/');
    GetAlertLog(database);
}
