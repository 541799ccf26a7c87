#pragma once

#include "testdata/rowvalues.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <vector>

namespace platform::db {
class ArrayDml;
class Connection;
class Query;
struct ArrayResult;
} // namespace platform::db

// What a run tells the user and asks.
class TRunFeedback
{
public:
    virtual ~TRunFeedback() = default;
    virtual void Log(const QString& text) = 0;
    // The question after a failed execution; true to go on. Once the user chose to ignore further errors it
    // answers true without asking.
    virtual bool AskContinue(const QString& question) = 0;
    // An error message box.
    virtual void ShowError(const QString& message) = 0;
    virtual bool EscapePressed() = 0;
};

// The link tables and the parent rows a run reads, on the run's connection.
class TQueryValueReader : public TRowValueReader
{
public:
    TQueryValueReader(platform::db::Connection& connection, const QStringList& linkSelects, TRandomSource& random);
    ~TQueryValueReader() override;

    // Opens the parent rows; their field names in order.
    QStringList OpenMaster(const QString& sql);
    platform::db::Query& Master() { return *m_master; }

    void AdvanceLinks() override;
    QVariant LinkValue(int table, int field) override;
    QVariant MasterValue(int field) override;

private:
    struct Link
    {
        std::unique_ptr<platform::db::Query> query;
        bool empty = false;
    };
    std::vector<Link> m_links;
    std::unique_ptr<platform::db::Query> m_master;
    TRandomSource& m_random;
};

// What a run works on.
struct TRunTarget
{
    QString Schema;
    QString Name;
    // The statement's target: the object in double quotes, or the test's temporary table.
    QString Target;
    QStringList Primary;
    bool IsSJIS = false;
    // The server knows COMMIT WRITE (10.2 on): the batches of a run commit without waiting for the log.
    bool BatchCommitNoWait = true;
};

// The three runs of the generator and their tests. A run commits every commitEvery rows (0: once at the end);
// a database error outside the handled executions rolls back the open work and reaches the caller.
class TDataGenRun
{
public:
    TDataGenRun(platform::db::Connection& connection, TRunFeedback& feedback, TRandomSource& random,
        QList<TColParams> rules, TRunTarget target);
    ~TDataGenRun();

    void RunInsert(int count, int commitEvery);
    void RunMasterInsert(
        const QString& masterSchema, const QString& masterTable, int countFrom, int countTo, int commitEvery);
    void RunUpdate(const QString& where, int commitEvery);

    // The test runs on the temporary table of the target: at most 100 rows, no commit.
    void TestInsert(int count);
    // False when the test ended without a result to show.
    bool TestMasterInsert(const QString& masterSchema, const QString& masterTable, int countFrom, int countTo);
    // False when Esc ended the test.
    bool TestUpdate(const QString& where);

    // The rules with their templates and link positions, as the run used them.
    const QList<TColParams>& Rules() const { return m_rules; }

private:
    void Prepare(const TGenStatement& statement);
    TRowSettings RowSettings() const;
    // The batches of a run commit without waiting for the log; its last commit waits, so that a run reported as
    // finished is on disk in full.
    enum class CommitKind { Batch, Last };
    bool ExecuteBatch(platform::db::ArrayDml& dml, bool ask, const QString& question, CommitKind kind);
    void LogError(const QString& message);
    void Commit(CommitKind kind);
    // Waits for the log of the batches committed so far, when the last commit did not.
    void MakeCommittedDurable();
    // The last commit of a run, durable; it also ends a transaction that failed rows opened.
    void CommitTheRest();
    // Esc: rolls back what is not committed and ends the log.
    void Interrupt(const QString& endLine);
    void End(const QString& endLine);
    // The children of one parent row; false when the error question was answered No or the cap was reached.
    bool InsertChildren(platform::db::ArrayDml& dml, int countFrom, int countTo, int batch, qsizetype cap);
    void OpenMaster(const QString& masterSchema, const QString& masterTable);
    // Runs a run's work; a database error rolls back what is not committed before it reaches the caller.
    void RollingBackOnError(const std::function<void()>& work);
    // The last batch, the last commit and the end line of an insert run.
    void FinishInsert(platform::db::ArrayDml& dml);
    // The UPDATE with its WHERE line on the key columns' bind variables.
    TGenStatement KeyedUpdate() const;
    // A row's values followed by the key values of the current row of keys.
    void AddKeyedRow(platform::db::ArrayDml& dml, platform::db::Query& keys, int row);

    platform::db::Connection& m_connection;
    TRunFeedback& m_feedback;
    TRandomSource& m_random;
    QList<TColParams> m_rules;
    TRunTarget m_target;
    TGenStatement m_statement;
    std::unique_ptr<TQueryValueReader> m_reader;
    std::unique_ptr<TRowGenerator> m_generator;
    QElapsedTimer m_clock;
    qint64 m_done = 0;
    qint64 m_committed = 0;
    bool m_logSynced = true;
    int m_commitEvery = 0;
};

namespace datagenmsg {
inline const QString Building = QStringLiteral("SQL 文の生成中...");
inline const QString InsertStart = QStringLiteral("データ生成開始");
inline const QString UpdateStart = QStringLiteral("データ更新開始");
inline const QString InsertEnd = QStringLiteral("データ作成処理が終了しました。");
inline const QString UpdateEnd = QStringLiteral("データ更新処理が終了しました。");
inline const QString Aborted = QStringLiteral("処理を中断しました。");
inline const QString InsertError = QStringLiteral("データ生成中にエラーが発生しました。\r\n処理を継続しますか？");
inline const QString UpdateError = QStringLiteral("データ更新中にエラーが発生しました。\r\n処理を継続しますか？");
inline const QString WhereError = QStringLiteral("エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。");
inline const QString TestFailed = QStringLiteral("テストに失敗しました。");
} // namespace datagenmsg

// The number of rows a test shows at most.
inline constexpr int TestRowLimit = 100;
