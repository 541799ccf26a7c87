#pragma once

#include "platform/db/query.h"
#include "platform/db/records/recordstore.h"
#include "platform/db/statementlock.h"
#include "platform/db/timestampvalue.h"

#include <QDateTime>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::db {

enum class DataSetState { Inactive, Browse, Edit, Insert };

// A record's lasting name: it stays with the record while records are inserted or deleted around it.
using Bookmark = quint32;

// What the dataset knows of one field beyond its column.
struct DataField
{
    ColumnInfo column;
    int size = 0; // as the query reported it
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    QString displayLabel;
    int displayWidth = 0; // in characters
};

// The records of one query for grids: they are fetched on demand by a worker thread (the first ones at
// open, the rest when asked for) and kept compactly; a current record with the edit states browse, edit and
// insert; bookmarks; and the writing of posted and deleted records back to their table (by ROWID). All calls
// are made on the thread that owns the dataset; the worker only fetches, and the connection's statement lock
// keeps it apart from every other statement of the connection.
class DataSet : public QObject
{
    Q_OBJECT

public:
    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // The statement, its parameters and options; change them only while the dataset is closed.
    Query& query() { return m_query; }

    // Runs the statement and fetches the first records before it returns. Throws DatabaseError.
    void open();
    // open() in two steps, so that the statement can run on another thread: openCursor() runs it and fetches
    // the first records without touching what the grids read (call it on a closed dataset, and nothing else
    // of the dataset meanwhile); takeOpened(), on the dataset's own thread, makes them the dataset's.
    void openCursor();
    void takeOpened();
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEmpty() const { return recordCount() == 0; }

    // Records fetched with open().
    void setInitialFetch(int records) { m_initialFetch = records; }
    // Dates are shown with the date format, followed by a blank and the time format when the time is not
    // midnight.
    void setDateTimeFormats(const QString& date, const QString& time);

    int fieldCount() const { return int(m_fields.size()); }
    DataField& field(int index) { return m_fields[size_t(index)]; }
    const DataField& field(int index) const { return m_fields[size_t(index)]; }
    int fieldIndex(const QString& name) const;
    // The field's place in the field order moves to position, the others closing up.
    void moveField(int from, int to);
    int fieldPosition(int index) const;
    // Field indexes in field order.
    const std::vector<int>& fieldOrder() const { return m_order; }

    // Records fetched so far (an inserted record included).
    int recordCount() const { return m_store.count(); }
    bool allFetched() const { return m_fetchDone; }
    bool fetching() const;
    // Asks the worker for records up to count (returns at once; rowsFetched() follows).
    void fetchMore(int count);
    // Fetches every record; keepGoing is asked between batches and stops the wait when it returns false.
    // Returns whether every record was fetched.
    bool fetchAll(const std::function<bool()>& keepGoing = {});
    // The same until at least count records are there.
    bool fetchTo(int count, const std::function<bool()>& keepGoing = {});
    // Stops the worker after its current batch; the records fetched stay and more can be asked for later.
    void cancelFetch();
    // The records handed over by the worker are taken in (normally done by a queued call).
    void takeFetched();
    // Holds the worker between two batches while the caller uses the connection.
    std::unique_lock<StatementMutex> holdConnection();

    QVariant value(int record, int field) const;
    bool isNull(int record, int field) const { return value(record, field).isNull(); }
    QString displayText(int record, int field) const;
    QString displayText(const QVariant& value, int field) const;
    // The longest text the field's values show as, when its type fixes one (dates and times); else empty.
    QString widestText(int field) const;

    int current() const { return m_current; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // Moves the current record (an edit is posted first); returns false when nothing moved.
    bool moveTo(int record);
    bool moveBy(int distance);
    void first();
    void last(const std::function<bool()>& keepGoing = {});
    QVariant fieldValue(int field) const { return value(m_current, field); }

    Bookmark bookmark(int record) const { return m_ids[size_t(record)]; }
    Bookmark currentBookmark() const { return m_current >= 0 ? bookmark(m_current) : 0; }
    // The record's place, or -1 when the bookmark names no record any more.
    int indexOf(Bookmark bookmark) const;
    bool bookmarkValid(Bookmark bookmark) const { return indexOf(bookmark) >= 0; }
    int compareBookmarks(Bookmark a, Bookmark b) const;
    bool gotoBookmark(Bookmark bookmark);

    // Editing: only for a result that names its table and carries the ROWID, unless it is read-only.
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    bool canModify() const;
    void edit();
    // A new record before the current one, or at the end.
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    bool modified() const { return m_modified; }
    void setFieldValue(int field, const QVariant& value);
    // The text as typed: converted to the field's type (DatabaseError when it does not fit).
    void setFieldText(int field, const QString& text);
    bool fieldAcceptsChar(int field, QChar c) const;
    bool fieldCanModify(int field) const;

    // Notifications are paused while controls are disabled; enabling again sends one dataChanged().
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    qint64 memoryUsed() const { return m_store.memoryUsed(); }

signals:
    void activeChanged(bool active);
    void rowsFetched(int from, int count);
    void fetchFinished();
    void fetchFailed(const QString& message);
    void dataChanged();
    void recordChanged(int record);
    void recordInserted(int record);
    void recordRemoved(int record);
    void currentChanged(int record);
    void stateChanged();

private:
    static const TimestampValue kWidestDateTime;
    // A date-time value as the formats show it: a date alone at midnight, fractions for a timestamp.
    QString dateTimeText(const TimestampValue& value, const ColumnInfo& column) const;
    // The text of a date or timestamp of the column with every digit as wide as the formats make it.
    QString widestDateTimeText(const ColumnInfo& column) const;

    // Records the worker packs on its own thread for the dataset's thread to take over in one piece. A batch
    // fetched far ahead is one large block, full when it holds the bytes of byteLimit.
    struct Batch
    {
        explicit Batch(int columnCount, bool ahead = false);
        RecordStore records;
        std::size_t byteLimit;
        bool done = false;
        QString error;
    };

    // What openCursor() found, until takeOpened() takes it.
    struct Opened
    {
        std::vector<DataField> fields;
        UpdateTarget target;
        Batch first { 0 };
        bool ready = false;
    };

    void startWorker();
    void stopWorker();
    void work();
    // A batch fetched on the worker ends early when another statement of the connection waits for its turn.
    enum class YieldToWaiting { No, Yes };
    bool fetchBatch(Batch& batch, int limit, YieldToWaiting yield = YieldToWaiting::No);
    bool statementsWanted() const;
    void readRecord(std::vector<QVariant>& record);
    // Fetched records join the dataset's, each with a new bookmark.
    void takeOver(RecordStore&& records);
    void setState(DataSetState state);
    void checkBrowse();
    void setCurrent(int record);
    void ensureModifiable() const;
    void rebuildIndex() const;
    void notifyData();

    Query m_query;
    Opened m_opened;
    RecordStore m_store;
    std::vector<DataField> m_fields;
    std::vector<int> m_order;
    std::vector<Bookmark> m_ids;
    Bookmark m_nextId = 1;
    mutable QHash<Bookmark, int> m_index;
    mutable bool m_indexValid = false;

    DataSetState m_state = DataSetState::Inactive;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_readOnly = false;
    bool m_modified = false;
    std::vector<QVariant> m_buffer; // the record being edited or inserted
    std::vector<bool> m_changed;
    UpdateTarget m_target;
    int m_disabled = 0;
    int m_initialFetch = 100;
    QString m_dateFormat = QStringLiteral("yyyy/MM/dd");
    QString m_timeFormat = QStringLiteral("HH:mm:ss");

    // Shared with the worker.
    std::thread m_worker;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_delivered;
    std::deque<Batch> m_ready;
    int m_wanted = 0; // records asked for (fetched and handed over included)
    int m_handed = 0; // records the worker has fetched
    bool m_stop = false;
    bool m_cancel = false;
    bool m_workerDone = false;
    bool m_takePosted = false;
    bool m_fetchDone = true;
};

} // namespace platform::db
