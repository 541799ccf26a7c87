// The connection window's script output: the DDL of one object through the generator of its kind, the
// object's GRANT statements, and the DDL saved before and after an editor applies a change.

#include "connections/fobject.h"

#include "connections/connectionshooks.h"
#include "connections/script/nametable.h"
#include "connections/script/objectgrants.h"
#include "connections/script/scriptpaths.h"
#include "platform/db/query.h"
#include "shell/files.h"
#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klmodal.h"
#include "shell/klobjtype.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kldatetimeformats.h"
#include "shell/sqlquoting.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

namespace fobjectscriptsql {
const QString ScriptName = QStringLiteral(
    "SELECT SCRIPT_NAME FROM %1 WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND OBJECT_TYPE = :OBJECT_TYPE");
} // namespace fobjectscriptsql

namespace fobjectscriptmsg {
const QString BeforeHeader = QStringLiteral(" 変更前ソース");
const QString AfterHeader = QStringLiteral(" 変更後ソース");
const QString OutsideFolder = QStringLiteral("保存先がフォルダの外になります: %1");
const QString CannotWrite = QStringLiteral("ファイルに書き込めません: %1");
} // namespace fobjectscriptmsg

void writeLines(QIODevice& stream, const QStringList& lines, bool memory)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes
        = memory ? QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) : ScriptBytes(text);
    if (stream.write(bytes) != bytes.size())
        throw std::runtime_error(fobjectscriptmsg::CannotWrite.arg(stream.errorString()).toStdString());
}

} // namespace

struct TfrmObject::TSourceSave
{
    bool enabled;
    bool dialog;
    bool renumber;
    bool header;
    QString folder;
    QString headerText;
};

QString TfrmObject::LoginUserName() const
{
    return LogonSchemaName(dbsMain.params().userName());
}

void TfrmObject::OutputScript(int ObjectType, const QString& Schema, const QString& ObjectName, QIODevice& Stream,
    const QString& NewSchema, const QString& NewObjectName, const QStringList& LaterConstraints)
{
    const auto& generators = connectionsHooks().scriptGenerators;
    const auto found = generators.find(ObjectType);
    if (found == generators.end() || !found->second)
        return;
    const bool memory = qobject_cast<QBuffer*>(&Stream) != nullptr;
    const TScriptRequest request { ObjectType, Schema, ObjectName, NewSchema, NewObjectName,
        ObjectType == 45 && GlobalScriptOption.Index, LaterConstraints,
        [&Stream, memory](const QStringList& lines) { writeLines(Stream, lines, memory); } };
    writeLines(Stream, found->second(*this, request), memory);
}

QStringList TfrmObject::GrantScript(const QString& Schema, const QString& ObjectName)
{
    if (ObjectName == u"%") {
        QStringList lines;
        for (const QString& name : GrantedObjects(*this, Schema))
            lines += GrantScript(Schema, name);
        return lines;
    }
    const QString prefix = SchemaPrefix(Schema, Schema, smText, GlobalScriptOption.Owner, LoginUserName());
    return GrantStatementsOn(prefix + QuoteIdentifier(ObjectName), ReadObjectGrants(*this, Schema, ObjectName));
}

void TfrmObject::OutputGrant(const QString& Schema, const QString& ObjectName, QIODevice& Stream)
{
    WriteScriptLines(GrantScript(Schema, ObjectName), Stream);
}

void TfrmObject::WriteScriptLines(const QStringList& lines, QIODevice& Stream)
{
    writeLines(Stream, lines, false);
}

void TfrmObject::SaveBeforeSource(const QString& Schema, const QString& ObjectName, int ObjectType)
{
    const TklOption& o = GlobalOption;
    SaveSource({ o.SaveBeforeSrc, o.SaveBeforeSrcDialog, o.SaveBeforeSrcRenum, o.SaveBeforeSrcHead, o.SaveBeforeSrcDir,
                   fobjectscriptmsg::BeforeHeader },
        Schema, ObjectName, ObjectType);
}

void TfrmObject::SaveAfterSource(const QString& Schema, const QString& ObjectName, int ObjectType)
{
    const TklOption& o = GlobalOption;
    SaveSource({ o.SaveAfterSrc, o.SaveAfterSrcDialog, o.SaveAfterSrcRenum, o.SaveAfterSrcHead, o.SaveAfterSrcDir,
                   fobjectscriptmsg::AfterHeader },
        Schema, ObjectName, ObjectType);
}

void TfrmObject::SaveSource(const TSourceSave& save, const QString& Schema, const QString& ObjectName, int ObjectType)
{
    if (!save.enabled)
        return;
    const QString root = QDir::cleanPath(save.folder);
    const QString folder = root + u'/' + SafePathPart(Schema) + u'/' + SafePathPart(ObjectTypeName(ObjectType));
    QString base = ObjectName;
    const QString table = NameTableReference(NameTableOf(dbsMain.params().database()));
    if (!table.isEmpty()) {
        platform::db::Query& query
            = OpenSQL(fobjectscriptsql::ScriptName.arg(table), { Schema, ObjectName, ObjectTypeName(ObjectType) });
        if (!query.eof())
            base = query.field(0).asString();
        query.close();
    }
    base = SafePathPart(base);
    QString fileName = save.renumber ? RenumberedFileName(folder, base) : folder + u'/' + base + QStringLiteral(".sql");
    if (!PathIsUnder(fileName, root))
        throw std::runtime_error(fobjectscriptmsg::OutsideFolder.arg(fileName).toStdString());
    QDir().mkpath(folder);
    if (save.dialog) {
        TFileDialogOptions options;
        options.title = filedialogtexts::SaveTitle;
        options.folder = folder;
        options.fileName = fileName;
        options.filter = filedialogtexts::SqlTextFilter;
        options.overwritePrompt = true;
        fileName = SaveFileName(options, { QStringLiteral(".sql"), QStringLiteral(".txt"), QStringLiteral(".sql") });
        if (fileName.isEmpty())
            return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(fobjectscriptmsg::CannotWrite.arg(fileName).toStdString());
    if (save.header) {
        const QString now = QDateTime::currentDateTime().toString(
            FormatSettings.ShortDateFormat + u' ' + FormatSettings.LongTimeFormat);
        writeLines(file, { QStringLiteral("-- ") + now + save.headerText }, false);
    }
    OutputScript(ObjectType, Schema, ObjectName, file);
}
