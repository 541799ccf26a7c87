#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/ddl/physicalclauses.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/redolog.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/storage/datafiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace platform::db::embedded {

namespace {

// The write-ahead log's group, which can never be dropped.
constexpr int kWalGroup = 1;
// The size of the files of a group added without SIZE, and of the members added to the write-ahead log's group.
constexpr qint64 kDefaultLogBytes = 50 * 1024 * 1024;

QString logFileName(TokenStream& in)
{
    if (in.peek().type != TokenType::String)
        in.fail(ora::kStringLiteralRequired);
    return in.take().text;
}

int groupNumber(TokenStream& in)
{
    if (in.peek().type != TokenType::Number)
        in.fail(ora::kMissingExpression);
    return in.take().text.toInt();
}

// The groups and members added beside the write-ahead log, which is group 1's first member. They are recorded for
// V$LOG and V$LOGFILE under KL$META's LOG_GROUPS as [{"group": n, "bytes": b, "members": [{"file": f, "status": s,
// "added": sequence}]}], group 1 holding the members added to it. Their files are made at the group's size; log
// switches go through the groups and copy the redo of the sequence that ends into its group's members (redolog.h).
class LogGroups
{
public:
    explicit LogGroups(sqlite3* db)
        : m_db(db)
        , m_walFile(redolog::member(db))
    {
        Statement stored(db, QStringLiteral("SELECT VALUE FROM KL$META WHERE NAME = 'LOG_GROUPS'"));
        if (stored.step())
            m_groups = QJsonDocument::fromJson(stored.text(0).toUtf8()).array();
    }

    bool exists(int group) const { return group == kWalGroup || indexOf(group) >= 0; }

    int nextGroup() const
    {
        int next = kWalGroup + 1;
        for (const QJsonValue& g : m_groups)
            next = std::max(next, g[QStringLiteral("group")].toInt() + 1);
        return next;
    }

    // The group a member belongs to, 0 when no group has it.
    int groupOf(const QString& file) const
    {
        if (file == m_walFile)
            return kWalGroup;
        for (const QJsonValue& g : m_groups) {
            for (const QJsonValue& m : g[QStringLiteral("members")].toArray()) {
                if (pathOf(m[QStringLiteral("file")].toString()) == file)
                    return g[QStringLiteral("group")].toInt();
            }
        }
        return 0;
    }

    qsizetype memberCount(int group) const
    {
        const qsizetype i = indexOf(group);
        return (group == kWalGroup ? 1 : 0) + (i < 0 ? 0 : m_groups[i][QStringLiteral("members")].toArray().size());
    }

    // The size of a group's files.
    qint64 bytesOf(int group) const
    {
        const qsizetype i = indexOf(group);
        return i < 0 || m_groups[i][QStringLiteral("bytes")].isNull()
            ? kDefaultLogBytes
            : qint64(m_groups[i][QStringLiteral("bytes")].toDouble());
    }

    // CURRENT, ACTIVE, INACTIVE or UNUSED, as V$LOG tells from the instance's switches.
    QString stateOf(int group) const
    {
        Statement state(m_db, QStringLiteral("SELECT STATUS FROM \"SYS.V$LOG\" WHERE \"GROUP#\" = ?1"));
        state.bindAll(group);
        return state.step() ? state.text(0) : QString();
    }

    void addGroup(int group, const QStringList& files, const QJsonValue& bytes)
    {
        QJsonArray members;
        for (const QString& file : files)
            members.append(
                QJsonObject { { QStringLiteral("file"), file }, { QStringLiteral("status"), QJsonValue() } });
        m_groups.append(QJsonObject { { QStringLiteral("group"), group }, { QStringLiteral("bytes"), bytes },
            { QStringLiteral("members"), members } });
    }

    // A member added to a group is INVALID until a sequence of its group has ended since (it was written then): it
    // keeps the sequence current when it was added.
    void addMember(int group, const QString& file)
    {
        Statement current(m_db, QStringLiteral("SELECT \"SEQUENCE#\" FROM \"SYS.V$LOG\" WHERE STATUS = 'CURRENT'"));
        const qint64 sequence = current.step() ? current.integer(0) : 0;
        qsizetype i = indexOf(group);
        if (i < 0) {
            addGroup(group, {}, QJsonValue());
            i = m_groups.size() - 1;
        }
        QJsonObject g = m_groups[i].toObject();
        QJsonArray members = g[QStringLiteral("members")].toArray();
        members.append(QJsonObject { { QStringLiteral("file"), file },
            { QStringLiteral("status"), QStringLiteral("INVALID") }, { QStringLiteral("added"), sequence } });
        g[QStringLiteral("members")] = members;
        m_groups[i] = g;
    }

    void dropMember(int group, const QString& file)
    {
        const qsizetype i = indexOf(group);
        QJsonObject g = m_groups[i].toObject();
        QJsonArray members = g[QStringLiteral("members")].toArray();
        for (qsizetype m = 0; m < members.size(); ++m) {
            if (pathOf(members[m][QStringLiteral("file")].toString()) == file)
                members.removeAt(m--);
        }
        g[QStringLiteral("members")] = members;
        m_groups[i] = g;
    }

    void dropGroup(int group) { m_groups.removeAt(indexOf(group)); }
    // The groups, the write-ahead log's among them.
    qsizetype groupCount() const { return m_groups.size() + (indexOf(kWalGroup) < 0 ? 1 : 0); }

    void save() const
    {
        Statement store(m_db, QStringLiteral("INSERT OR REPLACE INTO KL$META(NAME, VALUE) VALUES ('LOG_GROUPS', ?1)"));
        store.bindAll(QString::fromUtf8(QJsonDocument(m_groups).toJson(QJsonDocument::Compact)));
        store.exec();
    }

private:
    // A member's file as kept: a name without a folder lies beside the database's file.
    QString pathOf(const QString& stored) const
    {
        return datafiles::pathOf(stored, QString::fromUtf8(sqlite3_db_filename(m_db, "main")));
    }
    qsizetype indexOf(int group) const
    {
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            if (m_groups[i][QStringLiteral("group")].toInt() == group)
                return i;
        }
        return -1;
    }

    sqlite3* m_db;
    QString m_walFile;
    QJsonArray m_groups;
};

// The file of a member, made at its group's size: one that is there already only with REUSE (ORA-00301 otherwise,
// and for one that cannot be made).
void makeMember(const QString& path, qint64 bytes, bool reuse)
{
    QFile file(path);
    if ((file.exists() && !reuse) || !file.open(QIODevice::ReadWrite) || !file.resize(bytes))
        raise(ora::kLogFileCannotBeCreated, { path });
}

// ('file', ...) or 'file': the members of a group being added, by their full paths, none a member already
// (ORA-01577).
QStringList newMembers(TokenStream& in, const LogGroups& groups, const std::function<QString(const QString&)>& pathOf)
{
    QStringList files;
    const bool list = in.acceptSymbol(u"(");
    do {
        const QString file = pathOf(logFileName(in));
        if (groups.groupOf(file) || files.contains(file))
            raise(ora::kLogFileAlreadyPartOfDatabase, { file });
        files.append(file);
    } while (list && in.acceptSymbol(u","));
    if (list)
        in.expectSymbol(u")");
    return files;
}

// [THREAD n] [GROUP n] file-list [SIZE n] [REUSE], one or more separated by commas.
void addGroups(TokenStream& in, LogGroups& groups, const std::function<QString(const QString&)>& pathOf)
{
    do {
        if (in.acceptWord(u"THREAD"))
            groupNumber(in);
        int group = groups.nextGroup();
        if (in.acceptWord(u"GROUP")) {
            group = groupNumber(in);
            if (groups.exists(group))
                raise(ora::kLogGroupAlreadyExists, { QString::number(group) });
        }
        const QStringList files = newMembers(in, groups, pathOf);
        qint64 bytes = kDefaultLogBytes;
        if (in.acceptWord(u"SIZE"))
            bytes = readSize(in, ora::kMissingOrInvalidOption);
        const bool reuse = in.acceptWord(u"REUSE");
        for (const QString& file : files)
            makeMember(file, bytes, reuse);
        groups.addGroup(group, files, double(bytes));
    } while (in.acceptSymbol(u","));
}

// MEMBER 'file' [REUSE] TO GROUP n, several separated by commas.
void addMembers(TokenStream& in, LogGroups& groups, const std::function<QString(const QString&)>& pathOf)
{
    do {
        const QStringList files = newMembers(in, groups, pathOf);
        const bool reuse = in.acceptWord(u"REUSE");
        in.expectWord(u"TO");
        in.expectWord(u"GROUP");
        const int group = groupNumber(in);
        if (!groups.exists(group))
            raise(ora::kLogGroupDoesNotExist, { QString::number(group) });
        for (const QString& file : files) {
            makeMember(file, groups.bytesOf(group), reuse);
            groups.addMember(group, file);
        }
    } while (in.acceptSymbol(u","));
}

// MEMBER 'file', ...: neither a group's last member nor a member of the current group.
void dropMembers(TokenStream& in, LogGroups& groups, const std::function<QString(const QString&)>& pathOf)
{
    do {
        const QString file = pathOf(logFileName(in));
        const int group = groups.groupOf(file);
        if (!group)
            raise(ora::kNonexistentFile, { file });
        if (groups.memberCount(group) == 1)
            raise(ora::kCannotRemoveLastLogMember, { file, QString::number(group) });
        if (groups.stateOf(group) == u"CURRENT")
            raise(ora::kCurrentLogCannotDropMembers, { QString::number(group), QString::number(1) });
        groups.dropMember(group, file);
    } while (in.acceptSymbol(u","));
}

} // namespace

// ALTER DATABASE ADD | DROP LOGFILE [MEMBER] ...: groups and members beside the write-ahead log, whose group can be
// neither dropped nor lose its member. The current group is not dropped (ORA-01623), nor the one before it, which
// recovery still needs, nor the write-ahead log's (ORA-01624).
void DdlExecutor::alterDatabaseLogfile(TokenStream& in)
{
    if (!m_state.who.hasPrivilege(QStringLiteral("ALTER DATABASE")))
        raise(ora::kInsufficientPrivileges);
    const bool add = in.acceptWord(u"ADD");
    if (!add)
        in.expectWord(u"DROP");
    in.expectWord(u"LOGFILE");
    LogGroups groups(m_db);
    const auto pathOf = [this](const QString& given) { return dataFilePath(given); };
    const bool member = in.acceptWord(u"MEMBER");
    if (add && member) {
        addMembers(in, groups, pathOf);
    } else if (add) {
        addGroups(in, groups, pathOf);
    } else if (member) {
        dropMembers(in, groups, pathOf);
    } else {
        in.expectWord(u"GROUP");
        const int group = groupNumber(in);
        if (!groups.exists(group))
            raise(ora::kLogGroupDoesNotExist, { QString::number(group) });
        const QString state = groups.stateOf(group);
        const auto instanceName = [this] {
            Statement instance(m_db, QStringLiteral("SELECT VALUE FROM KL$PARAMETERS WHERE NAME = 'instance_name'"));
            return instance.step() ? instance.text(0) : QString();
        };
        if (state == u"CURRENT" || state == u"ACTIVE" || group == kWalGroup) {
            raise(state == u"CURRENT" ? ora::kCannotDropCurrentLog : ora::kLogNeededForRecovery,
                { QString::number(group), instanceName() });
        }
        // the instance keeps two groups at least, to switch from one to the other
        if (groups.groupCount() <= 2)
            raise(ora::kTooFewLogGroups, { QString::number(group), instanceName(), QStringLiteral("1") });
        groups.dropGroup(group);
    }
    in.expectEnd();
    groups.save();
}

} // namespace platform::db::embedded
