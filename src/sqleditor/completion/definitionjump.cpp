/*
 * Looks a selected name up in ALL_OBJECTS and opens the matches through the connection window. The
 * text is upper-cased and split into owner and name, one query collects the kind and owner of each
 * match, and the objects open after that query is closed.
 */
#include "sqleditor/completion/definitionjump.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "shell/klobjtype.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kloption.h"

namespace {

constexpr int kTablePartition = 73;
constexpr int kIndexPartition = 74;
constexpr int kOciWideVersion = 900000000;

} // namespace

void JumpToDefinition(QWidget* connectionWindow, const QString& selectedText)
{
    auto* window = qobject_cast<TfrmObject*>(connectionWindow);
    if (!window)
        return;
    try {
        const QString text = selectedText.toUpper();
        QString owner;
        QString name = text;
        // Only the first dot splits: "scott.emp" gives owner SCOTT and name EMP. Without a dot the
        // owner stays empty, which selects the lookup for PUBLIC and the login user.
        if (const qsizetype dot = text.indexOf(u'.'); dot >= 0) {
            owner = text.left(dot);
            name = text.mid(dot + 1);
        }
        QString sql = QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME");
        if (owner.isEmpty()) {
            sql += QStringLiteral(" AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)");
            owner = window->dbsMain.params().userName();
        } else {
            sql += QStringLiteral(" AND OWNER = :OWNER");
        }
        platform::db::Query query(&window->dbsMain);
        query.setBindMode(OciVersion < kOciWideVersion ? platform::db::BindMode::Ansi : platform::db::BindMode::Wide);
        query.setSql(sql);
        query.paramByName(QStringLiteral("NAME")).setAsWideString(name);
        query.paramByName(QStringLiteral("OWNER")).setAsWideString(owner);
        query.open();
        // One name can match several rows, such as a package and its body, so all rows are copied
        // out before OpenObject runs.
        QList<std::pair<int, QString>> found;
        for (; !query.eof(); query.next())
            found.append({ ObjectTypeCode(query.fieldByName(QStringLiteral("OBJECT_TYPE")).asString()),
                query.fieldByName(QStringLiteral("OWNER")).asString() });
        query.close();
        for (const auto& [kind, objectOwner] : found) {
            // ALL_OBJECTS lists partitions under the name of their table or index, so without this
            // test a partitioned table would be opened again for each of them.
            if (kind != kTablePartition && kind != kIndexPartition)
                window->OpenObject(kind, objectOwner, name, GlobalOption.OpenMode, false, GlobalOption.DefTopRecord);
        }
    } catch (...) {
        // the jump shows no error: nothing opens
    }
}
