#include "testdata/datagenrun.h"

#include "platform/db/arraydml.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/forms/klabort.h"
#include "shell/kldict.h"
#include "testdata/datagendocument.h"
#include "testdata/datagensql.h"
#include "testdata/randomsource.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTime>

#include <limits>

namespace {

QString elapsedText(const QElapsedTimer& clock)
{
    return QTime(0, 0).addMSecs(clock.elapsed()).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// The error of a failed row as the server words it ("ORA-nnnnn: ...").
QString rowErrorText(const platform::db::ArrayRowError& error)
{
    return platform::db::DatabaseError(error.code, error.message).message();
}

} // namespace

TQueryValueReader::TQueryValueReader(
    platform::db::Connection& connection, const QStringList& linkSelects, TRandomSource& random)
    : m_master(std::make_unique<platform::db::Query>(&connection))
    , m_random(random)
{
    for (const QString& sql : linkSelects) {
        Link link { std::make_unique<platform::db::Query>(&connection), false };
        link.query->setParamCreation(false);
        link.query->setSql(sql);
        m_links.push_back(std::move(link));
    }
}

TQueryValueReader::~TQueryValueReader() = default;

QStringList TQueryValueReader::OpenMaster(const QString& sql)
{
    m_master->setSql(sql);
    m_master->open();
    QStringList names;
    for (int i = 0; i < m_master->fieldCount(); ++i)
        names << m_master->field(i).name();
    return names;
}

void TQueryValueReader::AdvanceLinks()
{
    for (Link& link : m_links) {
        if (link.empty)
            continue;
        platform::db::Query& query = *link.query;
        if (query.isOpen()) {
            // Rows are read in table order with random gaps.
            while (!query.eof()) {
                const int draw = m_random.Random(20);
                if (draw == 0)
                    break;
                query.next();
                if (draw > 1)
                    break;
            }
        }
        if (!query.isOpen() || query.eof()) {
            query.close();
            query.open();
            link.empty = query.eof();
        }
    }
}

QVariant TQueryValueReader::LinkValue(int table, int field)
{
    Link& link = m_links.at(size_t(table));
    if (link.empty || !link.query->isOpen())
        return QString();
    return link.query->field(field).value();
}

QVariant TQueryValueReader::MasterValue(int field)
{
    return m_master->isOpen() && !m_master->eof() ? m_master->field(field).value() : QVariant(QString());
}

TDataGenRun::TDataGenRun(platform::db::Connection& connection, TRunFeedback& feedback, TRandomSource& random,
    QList<TColParams> rules, TRunTarget target)
    : m_connection(connection)
    , m_feedback(feedback)
    , m_random(random)
    , m_rules(std::move(rules))
    , m_target(std::move(target))
{
}

TDataGenRun::~TDataGenRun() = default;

TRowSettings TDataGenRun::RowSettings() const
{
    TRowSettings settings;
    settings.IsSJIS = m_target.IsSJIS;
    QList<TGetStrByte> prefixes;
    QList<int> columns;
    for (int i = 0; i < m_rules.size(); ++i)
        if (m_rules[i].FlgPrefix && m_rules[i].SetType == stSeqNum) {
            prefixes << TGetStrByte { m_rules[i].StrPrefix, 0 };
            columns << i;
        }
    // The prefixes do not change during a run: their sizes are read once, as bind values.
    platform::db::Query query(&m_connection);
    if (GetByteSizes(query, prefixes))
        for (qsizetype i = 0; i < prefixes.size(); ++i)
            settings.PrefixBytes.insert(columns[i], prefixes[i].iByte);
    return settings;
}

void TDataGenRun::Prepare(const TGenStatement& statement)
{
    m_statement = statement;
    LoadTemplates(m_rules, DataGenFolder());
    m_reader = std::make_unique<TQueryValueReader>(m_connection, AssignLinkQueries(m_rules), m_random);
    m_generator = std::make_unique<TRowGenerator>(m_rules, m_statement, RowSettings(), m_random, m_reader.get());
    m_done = 0;
    m_committed = 0;
    m_logSynced = true;
    m_clock.start();
}

void TDataGenRun::LogError(const QString& message)
{
    for (const QString& line : message.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        m_feedback.Log(line);
}

void TDataGenRun::Commit(CommitKind kind)
{
    const bool noWait = kind == CommitKind::Batch && m_target.BatchCommitNoWait;
    if (noWait) {
        platform::db::Query commit(&m_connection);
        commit.setSql(datagensql::BatchCommit);
        commit.execSql();
    } else {
        m_connection.commit();
    }
    m_logSynced = !noWait;
    m_committed = m_done;
    m_feedback.Log(QString::number(m_done) + QStringLiteral(" 件のデータを確定") + QStringLiteral(" (実行時間：")
        + elapsedText(m_clock) + u')');
}

void TDataGenRun::MakeCommittedDurable()
{
    if (!m_logSynced)
        m_connection.commit();
    m_logSynced = true;
}

void TDataGenRun::Interrupt(const QString& endLine)
{
    m_connection.rollback();
    MakeCommittedDurable();
    m_feedback.Log({});
    m_feedback.Log(datagenmsg::Aborted);
    m_feedback.Log({});
    m_feedback.Log(endLine);
}

void TDataGenRun::End(const QString& endLine)
{
    m_feedback.Log({});
    m_feedback.Log(endLine);
}

bool TDataGenRun::ExecuteBatch(platform::db::ArrayDml& dml, bool ask, const QString& question, CommitKind kind)
{
    const platform::db::ArrayResult result = dml.run();
    m_done += result.rowsAffected;
    bool goOn = true;
    if (!result.errors.empty()) {
        LogError(rowErrorText(result.errors.front()));
        if (ask)
            goOn = m_feedback.AskContinue(question);
    }
    if (goOn && result.rowsAffected > 0 && m_commitEvery != 0)
        Commit(kind);
    return goOn;
}

void TDataGenRun::RollingBackOnError(const std::function<void()>& work)
{
    try {
        work();
    } catch (const platform::db::DatabaseError&) {
        m_connection.rollback();
        throw;
    }
}

void TDataGenRun::CommitTheRest()
{
    if (m_done > m_committed) {
        Commit(CommitKind::Last);
    } else if (m_connection.inTransaction()) {
        // rows that all failed leave an open transaction without a change of the run's: ended here, so that the
        // next run does not ask about uncommitted work that is not there; this commit waits for the log too
        m_connection.commit();
        m_logSynced = true;
    }
    MakeCommittedDurable();
}

void TDataGenRun::FinishInsert(platform::db::ArrayDml& dml)
{
    if (dml.pending() > 0)
        ExecuteBatch(dml, false, {}, CommitKind::Last);
    CommitTheRest();
    End(datagenmsg::InsertEnd);
}

void TDataGenRun::RunInsert(int count, int commitEvery)
{
    m_commitEvery = commitEvery;
    const int batch = commitEvery > 0 ? commitEvery : 1;
    RollingBackOnError([&] {
        m_feedback.Log(datagenmsg::Building);
        Prepare(BuildInsertText(m_rules, m_target.Target));
        m_feedback.Log(datagenmsg::InsertStart);
        platform::db::ArrayDml dml(m_connection, m_statement.Text);
        for (int row = 0; row < count; ++row) {
            if (m_feedback.EscapePressed())
                return Interrupt(datagenmsg::InsertEnd);
            if (dml.pending() == batch && !ExecuteBatch(dml, true, datagenmsg::InsertError, CommitKind::Batch))
                break;
            dml.addRow(m_generator->Row(row));
        }
        FinishInsert(dml);
    });
}

void TDataGenRun::OpenMaster(const QString& masterSchema, const QString& masterTable)
{
    TRowSettings settings = RowSettings();
    settings.MasterColumns = m_reader->OpenMaster(datagensql::ParentRows(masterSchema, masterTable));
    for (int i = 0; i < m_rules.size(); ++i) {
        const TColParams& rule = m_rules[i];
        if ((rule.SetType == stSeqNum || rule.SetType == stSeqDate)
            && m_target.Primary == QStringList { rule.ColumnName })
            settings.RunSequences.insert(i);
    }
    m_generator = std::make_unique<TRowGenerator>(m_rules, m_statement, settings, m_random, m_reader.get());
}

bool TDataGenRun::InsertChildren(platform::db::ArrayDml& dml, int countFrom, int countTo, int batch, qsizetype cap)
{
    for (int child = 1; child <= countTo; ++child) {
        if (dml.pending() == batch && !ExecuteBatch(dml, true, datagenmsg::InsertError, CommitKind::Batch))
            return false;
        if (child > countFrom && m_random.Random(countTo - child + 2) == 0)
            break;
        if (m_done + dml.pending() >= cap)
            return false;
        dml.addRow(m_generator->Row(child - 1, m_done + dml.pending()));
    }
    return true;
}

void TDataGenRun::RunMasterInsert(
    const QString& masterSchema, const QString& masterTable, int countFrom, int countTo, int commitEvery)
{
    m_commitEvery = commitEvery;
    const int batch = commitEvery > 0 ? commitEvery : 1;
    RollingBackOnError([&] {
        m_feedback.Log(datagenmsg::Building);
        Prepare(BuildInsertText(m_rules, m_target.Target));
        m_feedback.Log(datagenmsg::InsertStart);
        platform::db::ArrayDml dml(m_connection, m_statement.Text);
        OpenMaster(masterSchema, masterTable);
        platform::db::Query& master = m_reader->Master();
        const auto close = qScopeGuard([&master] { master.close(); });
        for (; !master.eof(); master.next()) {
            if (m_feedback.EscapePressed())
                return Interrupt(datagenmsg::InsertEnd);
            if (!InsertChildren(dml, countFrom, countTo, batch, std::numeric_limits<qsizetype>::max()))
                break;
        }
        FinishInsert(dml);
    });
}

TGenStatement TDataGenRun::KeyedUpdate() const
{
    TGenStatement statement = BuildUpdateText(m_rules, m_target.Primary, m_target.Target);
    statement.Text += datagensql::KeyCondition(m_target.Primary);
    return statement;
}

void TDataGenRun::AddKeyedRow(platform::db::ArrayDml& dml, platform::db::Query& keys, int row)
{
    std::vector<QVariant> values = m_generator->Row(row);
    // The key values go in as bind values of their own types.
    for (int key = 0; key < keys.fieldCount(); ++key)
        values.push_back(keys.field(key).value());
    dml.addRow(std::move(values));
}

void TDataGenRun::RunUpdate(const QString& where, int commitEvery)
{
    m_commitEvery = 0;
    RollingBackOnError([&] {
        m_feedback.Log(datagenmsg::Building);
        Prepare(KeyedUpdate());
        m_feedback.Log(datagenmsg::UpdateStart);
        platform::db::Query keys(&m_connection);
        try {
            keys.setSql(datagensql::UpdateKeys(m_target.Primary, m_target.Target, where));
            keys.open();
        } catch (const platform::db::DatabaseError& error) {
            LogError(error.message());
            m_feedback.ShowError(datagenmsg::WhereError);
            ::Abort();
        }
        platform::db::ArrayDml dml(m_connection, m_statement.Text);
        for (int row = 0; !keys.eof(); keys.next(), ++row) {
            if (m_feedback.EscapePressed())
                return Interrupt(datagenmsg::UpdateEnd);
            AddKeyedRow(dml, keys, row);
            const platform::db::ArrayResult result = dml.run();
            if (!result.errors.empty()) {
                LogError(rowErrorText(result.errors.front()));
                if (!m_feedback.AskContinue(datagenmsg::UpdateError))
                    break;
                continue;
            }
            ++m_done;
            if (commitEvery != 0 && m_done % commitEvery == 0)
                Commit(CommitKind::Batch);
        }
        CommitTheRest();
        End(datagenmsg::UpdateEnd);
    });
}

void TDataGenRun::TestInsert(int count)
{
    m_commitEvery = 0;
    Prepare(BuildInsertText(m_rules, m_target.Target));
    platform::db::ArrayDml dml(m_connection, m_statement.Text);
    for (int row = 0; row < std::min(count, TestRowLimit); ++row)
        dml.addRow(m_generator->Row(row));
    const platform::db::ArrayResult result = dml.run();
    if (!result.errors.empty())
        throw platform::db::DatabaseError(result.errors.front().code, result.errors.front().message);
}

bool TDataGenRun::TestMasterInsert(const QString& masterSchema, const QString& masterTable, int countFrom, int countTo)
{
    m_commitEvery = 0;
    Prepare(BuildInsertText(m_rules, m_target.Target));
    platform::db::ArrayDml dml(m_connection, m_statement.Text);
    try {
        OpenMaster(masterSchema, masterTable);
        platform::db::Query& master = m_reader->Master();
        for (; !master.eof() && dml.pending() < TestRowLimit; master.next()) {
            if (m_feedback.EscapePressed())
                break;
            InsertChildren(dml, countFrom, countTo, TestRowLimit + 1, TestRowLimit);
        }
        master.close();
        const platform::db::ArrayResult result = dml.run();
        if (!result.errors.empty())
            throw platform::db::DatabaseError(result.errors.front().code, result.errors.front().message);
    } catch (const platform::db::DatabaseError& error) {
        m_reader->Master().close();
        m_feedback.ShowError(error.message());
        return false;
    }
    return true;
}

bool TDataGenRun::TestUpdate(const QString& where)
{
    m_commitEvery = 0;
    Prepare(KeyedUpdate());
    try {
        platform::db::Query copy(&m_connection);
        copy.setSql(datagensql::CopyRowsForUpdateTest(m_target.Target, m_target.Schema, m_target.Name));
        copy.execSql();
        platform::db::Query keys(&m_connection);
        keys.setSql(datagensql::UpdateKeys(m_target.Primary, m_target.Target, where));
        keys.open();
        platform::db::ArrayDml dml(m_connection, m_statement.Text);
        for (int row = 0; !keys.eof(); keys.next(), ++row) {
            if (m_feedback.EscapePressed())
                return false;
            AddKeyedRow(dml, keys, row);
            if (!dml.run().errors.empty()) {
                m_feedback.ShowError(datagenmsg::TestFailed);
                break;
            }
        }
    } catch (const platform::db::DatabaseError&) {
        m_feedback.ShowError(datagenmsg::TestFailed);
    }
    return true;
}
