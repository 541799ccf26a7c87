#include "tableeditors/table/tableoutput.h"

#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "platform/db/query.h"
#include "platform/db/records/compositevalue.h"
#include "shell/files.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"
#include "tableeditors/indexspace/findex.h"
#include "tableeditors/inmemory/inmemorydictionary.h"
#include "tableeditors/table/tableddloptions.h"
#include "tableeditors/table/tabledictionary.h"
#include "tableeditors/table/tablescript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

namespace tableoutputmsg {
const QString CannotWrite = QStringLiteral("ファイルに書き込めません: %1");
}

using TWriter = std::function<void(const QStringList&)>;

// The data file of a table's rows, created (or emptied) when the first row comes.
class TDataFile
{
public:
    explicit TDataFile(QString path)
        : FFile(std::move(path))
    {
    }

    void Write(const QStringList& lines)
    {
        if (!FFile.isOpen()) {
            QDir().mkpath(QFileInfo(FFile.fileName()).absolutePath());
            if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error(tableoutputmsg::CannotWrite.arg(FFile.fileName()).toStdString());
        }
        const QByteArray bytes = ScriptBytes(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        if (FFile.write(bytes) != bytes.size())
            throw std::runtime_error(tableoutputmsg::CannotWrite.arg(FFile.fileName()).toStdString());
    }

private:
    QFile FFile;
};

// The rows of the table as INSERT statements into the target table, each handed to write as soon as it is made.
void writeRows(TfrmObject& connection, const TTableDefinition& table, const QString& target, const TWriter& write)
{
    QList<bool> virtualColumn;
    QStringList stored;
    QStringList selected;
    for (const TTableColumn& column : table.Columns) {
        virtualColumn.append(IsVirtualColumnType(column.Type));
        selected.append(InsertSelectItem(QuoteIdentifier(column.Name), column.Type));
        if (!virtualColumn.last())
            stored.append(QuoteIdentifier(column.Name));
    }
    QString head = QStringLiteral("INSERT INTO ") + target;
    if (virtualColumn.contains(true))
        head += u'(' + stored.join(u',') + u')';
    head += QStringLiteral(" VALUES(");

    platform::db::Query query(&connection.dbsMain);
    query.setUnidirectional(true);
    query.setSql(QStringLiteral("SELECT ") + selected.join(u',') + QStringLiteral(" FROM ")
        + QuoteIdentifier(table.Schema) + u'.' + QuoteIdentifier(table.Name));
    query.open();
    for (; !query.eof(); query.next()) {
        QStringList values;
        QList<TLongBlob> blobs;
        for (int i = 0; i < query.fieldCount(); ++i) {
            if (virtualColumn.value(i))
                continue;
            platform::db::Field& field = query.field(i);
            const QString& type = table.Columns[i].Type;
            if (IsLongBlob(field.type(), field.value()))
                blobs.append({ QuoteIdentifier(table.Columns[i].Name), field.value().toByteArray() });
            if (IsTimestampColumnType(type))
                values.append(TimestampTextLiteral(type, field.value()));
            else if (platform::db::isCompositeType(field.type()))
                values.append(platform::db::compositeConstructor(field.info(), field.value(), table.Schema));
            else
                values.append(InsertValueLiteral(field.type(), field.value()));
        }
        write(InsertStatementLines(head, values, blobs));
    }
    query.close();
}

} // namespace

QStringList TableScriptOutput(TfrmObject& connection, const TScriptRequest& request)
{
    QStringList result;
    const TWriter write
        = request.Write ? request.Write : TWriter([&result](const QStringList& lines) { result += lines; });
    TTableDictionary dictionary(connection, smText);
    const std::optional<TTableDefinition> source = dictionary.Read(request.Schema, request.ObjectName);
    if (!source)
        return result;

    TTableDefinition table = *source;
    table.Constraints.removeIf(
        [&request](const TTableEntry& entry) { return request.LaterConstraints.contains(entry.Name); });
    // A key's columns and those under a named NOT NULL are kept by their constraints: writing NOT NULL on them
    // would add a constraint of a system-made name the table does not have.
    for (TTableColumn& column : table.Columns)
        column.NotNull = column.NotNull && table.SystemNotNullColumns.contains(column.Name);
    TTableDdlOptions options = TableCreateOptions(connection, dictionary, table, smText, false, true);
    options.InMemoryClauses = InMemoryCreateClauses(connection, TInMemoryKind::Table, source->Schema, source->Name);
    const bool copy = !request.NewSchema.isEmpty() && !request.NewObjectName.isEmpty();
    if (copy) {
        table.Schema = request.NewSchema;
        table.Name = request.NewObjectName;
        options.TablePrefix
            = SchemaPrefix(table.Schema, table.Schema, smText, GlobalScriptOption.Owner, connection.LoginUserName());
        options.CopyMode = true;
        options.CopyIndex = request.Index;
    }
    QStringList create = TableCreateScript(table, options);
    RemoveEmptyLines(create);
    write(create);

    const TScriptOption& o = GlobalScriptOption;
    if (o.Insert) {
        const QString target = options.TablePrefix + QuoteIdentifier(table.Name);
        if (o.InsertMode == 0 || o.OneScript) {
            writeRows(connection, *source, target, write);
        } else {
            const bool usersFirst = connection.ObjectPane() && connection.ObjectPane()->btnTree1->isChecked();
            TDataFile file(TableDataFilePath(o.Path, o.InsertMode, o.Dir, usersFirst, source->Schema, source->Name));
            writeRows(connection, *source, target, [&file](const QStringList& lines) { file.Write(lines); });
        }
    }

    QStringList indexes;
    if (request.Index) {
        for (const TTableEntry& index : source->Indexes) {
            // An index whose script cannot be written is left out.
            try {
                indexes += TfrmIndex::GetScript(connection, index.Owner, index.Name);
            } catch (const std::exception&) {
            }
        }
    }
    return result + indexes;
}
