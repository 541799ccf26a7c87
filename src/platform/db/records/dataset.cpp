#include "platform/db/records/dataset.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/exactnumber.h"
#include "platform/db/records/compositevalue.h"
#include "platform/db/records/recordwriter.h"
#include "platform/db/statementlock.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <climits>
#include <cstdint>
#include <future>
#include <thread>

namespace platform::db {

namespace {

// The records of a batch for the rows a grid is about to show, in a block with room for typical ones.
constexpr int kBatch = 512;
constexpr std::size_t kBatchBlockSize = 96 * 1024;
// A fetch far ahead (to the last row, of every row) fills one block of huge pages a batch: fresh memory touched a
// small page at a time costs more than fetching the records that fill it. The batch ends a little before the block
// is full, so that its last record still fits.
constexpr std::size_t kAheadBlockSize = RecordStore::kDefaultBlockSize;
constexpr std::size_t kAheadByteLimit = kAheadBlockSize - kAheadBlockSize / 16;

QString readOnlyMessage()
{
    return QStringLiteral("読み取り専用のデータセットは変更できません。");
}

QString notNumberMessage(const QString& text)
{
    return QStringLiteral("'%1' は有効な数値ではありません。").arg(text);
}

QString notDateMessage(const QString& text)
{
    return QStringLiteral("'%1' は有効な日付または時刻ではありません。").arg(text);
}

QString notHexMessage(const QString& text)
{
    return QStringLiteral("'%1' は有効な16進数値ではありません。").arg(text);
}

bool isBinary(FieldType type)
{
    return type == FieldType::Bytes || type == FieldType::LongBytes || type == FieldType::Blob
        || type == FieldType::BFile;
}

} // namespace

DataSet::Batch::Batch(int columnCount, bool ahead)
    : records(columnCount, ahead ? kAheadBlockSize : kBatchBlockSize)
    , byteLimit(ahead ? kAheadByteLimit : SIZE_MAX)
{
}

DataSet::DataSet(QObject* parent)
    : QObject(parent)
{
}

DataSet::~DataSet()
{
    stopWorker();
}

// a date with a time of day, every digit as wide as the formats make it
const TimestampValue DataSet::kWidestDateTime { QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), 0 };

void DataSet::setDateTimeFormats(const QString& date, const QString& time)
{
    m_dateFormat = date;
    m_timeFormat = time;
}

void DataSet::open()
{
    close();
    openCursor();
    takeOpened();
}

void DataSet::openCursor()
{
    m_opened = Opened();
    m_query.setUnidirectional(true);
    m_query.open();
    for (int i = 0; i < m_query.fieldCount(); ++i) {
        const Field& f = m_query.field(i);
        DataField field;
        field.column = f.info();
        field.size = f.size();
        field.displayLabel = f.name();
        field.displayWidth = isCharacterType(f.type()) ? qBound(1, f.size(), 255) : std::max<int>(10, f.name().size());
        if (f.type() == FieldType::DateTime || f.type() == FieldType::Timestamp)
            field.displayWidth = int(widestDateTimeText(f.info()).size());
        if (f.type() == FieldType::Interval)
            field.displayWidth = std::max(field.displayWidth, intervalTextWidth(f.info()));
        m_opened.fields.push_back(field);
    }
    try {
        m_opened.target = m_query.updateTarget();
    } catch (const DatabaseError&) {
        m_opened.target = {};
    }
    m_opened.first = Batch(m_query.fieldCount());
    fetchBatch(m_opened.first, m_initialFetch);
    if (!m_opened.first.error.isEmpty()) {
        m_query.close();
        const QString error = m_opened.first.error;
        m_opened = Opened();
        throw DatabaseError(error);
    }
    m_opened.ready = true;
}

void DataSet::takeOpened()
{
    if (!m_opened.ready)
        return;
    Opened opened = std::exchange(m_opened, Opened());
    // The same query opened again keeps the order its fields were moved to.
    const auto names = [](const std::vector<DataField>& fields) {
        QStringList list;
        for (const DataField& field : fields)
            list << field.column.name;
        return list;
    };
    const bool sameFields = names(m_fields) == names(opened.fields);
    m_fields = std::move(opened.fields);
    if (!sameFields) {
        m_order.clear();
        for (int i = 0; i < fieldCount(); ++i)
            m_order.push_back(i);
    }
    m_target = opened.target;
    m_store.reset(fieldCount());
    m_ids.clear();
    m_indexValid = false;
    takeOver(std::move(opened.first.records));
    m_fetchDone = opened.first.done;
    m_handed = m_wanted = recordCount();
    m_workerDone = opened.first.done;
    m_cancel = m_stop = false;
    m_modified = false;
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    m_state = DataSetState::Browse;
    if (!m_fetchDone)
        startWorker();
    emit activeChanged(true);
    emit stateChanged();
}

void DataSet::close()
{
    stopWorker();
    const bool wasActive = isActive();
    m_query.close();
    m_store.reset(0);
    m_ids.clear();
    m_indexValid = false;
    m_ready.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_fetchDone = true;
    m_modified = false;
    m_state = DataSetState::Inactive;
    if (wasActive) {
        emit activeChanged(false);
        emit stateChanged();
    }
}

int DataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields[size_t(i)].column.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int DataSet::fieldPosition(int index) const
{
    for (size_t p = 0; p < m_order.size(); ++p) {
        if (m_order[p] == index)
            return int(p);
    }
    return -1;
}

void DataSet::moveField(int from, int to)
{
    const int field = m_order[size_t(from)];
    m_order.erase(m_order.begin() + from);
    m_order.insert(m_order.begin() + to, field);
    notifyData();
}

// Fetching

void DataSet::startWorker()
{
    m_worker = std::thread([this] { work(); });
}

void DataSet::stopWorker()
{
    if (!m_worker.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
    m_stop = false;
}

bool DataSet::fetchBatch(Batch& batch, int limit, YieldToWaiting yield)
{
    Connection* connection = m_query.connection();
    const auto lock = lockStatements(connection);
    try {
        std::vector<QVariant> record(size_t(m_query.fieldCount()));
        while (batch.records.count() < limit && batch.records.bytesHeld() < batch.byteLimit
            && !(yield == YieldToWaiting::Yes && statementsWanted())) {
            if (m_query.eof()) {
                batch.done = true;
                break;
            }
            readRecord(record);
            batch.records.append(record);
            m_query.next();
        }
        if (m_query.eof())
            batch.done = true;
    } catch (const DatabaseError& e) {
        batch.error = e.message();
        batch.done = true;
    }
    return batch.done;
}

void DataSet::readRecord(std::vector<QVariant>& record)
{
    for (int i = 0; i < m_query.fieldCount(); ++i)
        record[size_t(i)] = m_query.field(i).value();
}

void DataSet::work()
{
    // While a far-ahead batch fills, the next one's memory is made ready on another thread.
    std::future<Batch> nextAhead;
    const int columns = fieldCount();
    auto prepareAhead = [columns] {
        return std::async(std::launch::async, [columns] {
            Batch batch(columns, true);
            batch.records.prepareFirstBlock();
            return batch;
        });
    };
    for (;;) {
        int limit = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || (!m_cancel && !m_workerDone && m_handed < m_wanted); });
            if (m_stop)
                return;
            limit = m_wanted - m_handed;
        }
        const bool ahead = limit > kBatch;
        Batch batch = ahead && nextAhead.valid() ? nextAhead.get() : Batch(columns, ahead);
        if (ahead)
            nextAhead = prepareAhead();
        // A statement that waits for its turn on the connection goes first; the fetch goes on after it.
        while (statementsWanted())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fetchBatch(batch, limit, YieldToWaiting::Yes);
        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            m_handed += batch.records.count();
            m_workerDone = batch.done;
            m_ready.push_back(std::move(batch));
            post = !m_takePosted;
            m_takePosted = true;
        }
        m_delivered.notify_all();
        if (post)
            QMetaObject::invokeMethod(
                this, [this] { takeFetched(); }, Qt::QueuedConnection);
    }
}

bool DataSet::fetching() const
{
    std::lock_guard lock(m_mutex);
    return !m_workerDone && !m_cancel && m_handed < m_wanted;
}

void DataSet::fetchMore(int count)
{
    if (m_fetchDone)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_wanted = std::max(m_wanted, count);
        m_cancel = false;
    }
    m_wake.notify_all();
}

void DataSet::cancelFetch()
{
    std::lock_guard lock(m_mutex);
    m_cancel = true;
    m_wanted = m_handed;
}

bool DataSet::statementsWanted() const
{
    const Connection* connection = m_query.connection();
    return connection && connection->statementMutex().turnWanted();
}

std::unique_lock<StatementMutex> DataSet::holdConnection()
{
    return lockStatements(m_query.connection());
}

void DataSet::takeFetched()
{
    std::deque<Batch> batches;
    {
        std::lock_guard lock(m_mutex);
        batches.swap(m_ready);
        m_takePosted = false;
    }
    if (!isActive())
        return;
    const int from = recordCount();
    QString error;
    for (Batch& batch : batches) {
        takeOver(std::move(batch.records));
        if (batch.done)
            m_fetchDone = true;
        if (!batch.error.isEmpty())
            error = batch.error;
    }
    if (recordCount() > from) {
        if (m_eof && m_current == from - 1 && m_current >= 0)
            m_eof = false;
        if (m_current < 0 && m_state == DataSetState::Browse) {
            m_current = 0;
            m_eof = false;
        }
        if (!m_disabled)
            emit rowsFetched(from, recordCount() - from);
    }
    if (!error.isEmpty())
        emit fetchFailed(error);
    if (m_fetchDone && !batches.empty())
        emit fetchFinished();
}

void DataSet::takeOver(RecordStore&& records)
{
    const int count = records.count();
    m_store.append(std::move(records));
    for (int i = 0; i < count; ++i)
        m_ids.push_back(m_nextId++);
}

bool DataSet::fetchAll(const std::function<bool()>& keepGoing)
{
    return fetchTo(INT_MAX, keepGoing);
}

bool DataSet::fetchTo(int count, const std::function<bool()>& keepGoing)
{
    if (!isActive())
        return false;
    fetchMore(count);
    for (;;) {
        takeFetched();
        if (m_fetchDone || recordCount() >= count)
            return true;
        if (keepGoing && !keepGoing()) {
            cancelFetch();
            return false;
        }
        std::unique_lock lock(m_mutex);
        m_delivered.wait_for(lock, std::chrono::milliseconds(50), [this] { return !m_ready.empty(); });
    }
}

// Records

QVariant DataSet::value(int record, int field) const
{
    if (record < 0 || record >= recordCount())
        return {};
    if (record == m_current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_buffer[size_t(field)];
    return m_store.value(record, field);
}

QString DataSet::displayText(int record, int field) const
{
    return displayText(value(record, field), field);
}

QString DataSet::displayText(const QVariant& value, int field) const
{
    if (value.isNull())
        return {};
    const FieldType type = m_fields[size_t(field)].column.type;
    if (isCompositeType(type))
        return compositeText(m_fields[size_t(field)].column, value);
    if (const std::optional<TimestampValue> stamp = timestampOf(value))
        return dateTimeText(*stamp, m_fields[size_t(field)].column);
    if (isBinary(type) || value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    if (isNumericType(type))
        return fieldText(m_fields[size_t(field)].column, value);
    return value.toString();
}

QString DataSet::widestText(int field) const
{
    const ColumnInfo& column = m_fields[size_t(field)].column;
    if (column.type != FieldType::DateTime && column.type != FieldType::Timestamp)
        return {};
    return widestDateTimeText(column);
}

QString DataSet::widestDateTimeText(const ColumnInfo& column) const
{
    if (!keepsOwnZone(column))
        return dateTimeText(kWidestDateTime, column);
    const QDateTime& at = kWidestDateTime.at;
    return dateTimeText({ QDateTime(at.date(), at.time(), Qt::OffsetFromUTC, -12 * 3600), 0 }, column);
}

QString DataSet::dateTimeText(const TimestampValue& value, const ColumnInfo& column) const
{
    if (column.type == FieldType::Timestamp) {
        const QString text = timestampText(value, m_dateFormat + QLatin1Char(' ') + m_timeFormat, column.scale);
        const QString zone = keepsOwnZone(column) ? timestampZoneText(value.at) : QString();
        return zone.isEmpty() ? text : text + u' ' + zone;
    }
    if (value.at.time() == QTime(0, 0))
        return value.at.toString(m_dateFormat);
    return value.at.toString(m_dateFormat + QLatin1Char(' ') + m_timeFormat);
}

void DataSet::setCurrent(int record)
{
    if (record == m_current)
        return;
    m_current = record;
    if (!m_disabled)
        emit currentChanged(record);
}

bool DataSet::moveTo(int record)
{
    if (!isActive())
        return false;
    checkBrowse();
    if (record >= recordCount() && !m_fetchDone)
        fetchTo(record + 1, {});
    m_bof = record < 0;
    m_eof = record >= recordCount();
    const int target = std::clamp(record, 0, recordCount() - 1);
    if (isEmpty() || target == m_current)
        return false;
    setCurrent(target);
    return true;
}

bool DataSet::moveBy(int distance)
{
    return moveTo(std::max(m_current, 0) + distance);
}

void DataSet::first()
{
    moveTo(0);
    m_bof = true;
}

void DataSet::last(const std::function<bool()>& keepGoing)
{
    checkBrowse();
    fetchAll(keepGoing);
    moveTo(recordCount() - 1);
    m_eof = true;
}

// Bookmarks

void DataSet::rebuildIndex() const
{
    m_index.clear();
    m_index.reserve(qsizetype(m_ids.size()));
    for (size_t i = 0; i < m_ids.size(); ++i)
        m_index.insert(m_ids[i], int(i));
    m_indexValid = true;
}

int DataSet::indexOf(Bookmark bookmark) const
{
    if (!m_indexValid || m_index.size() != qsizetype(m_ids.size()))
        rebuildIndex();
    return m_index.value(bookmark, -1);
}

int DataSet::compareBookmarks(Bookmark a, Bookmark b) const
{
    const int x = indexOf(a);
    const int y = indexOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool DataSet::gotoBookmark(Bookmark bookmark)
{
    const int record = indexOf(bookmark);
    if (record < 0)
        return false;
    checkBrowse();
    setCurrent(indexOf(bookmark));
    m_bof = m_eof = false;
    return true;
}

// Editing

bool DataSet::canModify() const
{
    return isActive() && !m_readOnly && m_target.isValid() && m_target.rowIdColumn >= 0;
}

bool DataSet::fieldCanModify(int field) const
{
    return canModify() && !m_fields[size_t(field)].readOnly && m_fields[size_t(field)].column.type != FieldType::RowId;
}

void DataSet::ensureModifiable() const
{
    if (!canModify())
        throw DatabaseError(readOnlyMessage());
}

void DataSet::setState(DataSetState state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (!m_disabled)
        emit stateChanged();
}

void DataSet::checkBrowse()
{
    if (m_state == DataSetState::Edit || (m_state == DataSetState::Insert && m_modified))
        post();
    else if (m_state == DataSetState::Insert)
        cancel();
}

void DataSet::edit()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    ensureModifiable();
    if (m_current < 0) {
        insert();
        return;
    }
    m_buffer = m_store.record(m_current);
    m_changed.assign(size_t(fieldCount()), false);
    m_modified = false;
    setState(DataSetState::Edit);
}

void DataSet::insert()
{
    ensureModifiable();
    checkBrowse();
    const int at = std::max(m_current, 0);
    m_buffer.assign(size_t(fieldCount()), QVariant());
    m_changed.assign(size_t(fieldCount()), false);
    m_store.insert(at, m_buffer);
    m_ids.insert(m_ids.begin() + at, m_nextId++);
    m_indexValid = false;
    m_modified = false;
    m_current = at;
    m_bof = m_eof = false;
    m_state = DataSetState::Insert;
    if (!m_disabled) {
        emit recordInserted(at);
        emit currentChanged(at);
        emit stateChanged();
    }
}

void DataSet::append()
{
    ensureModifiable();
    checkBrowse();
    fetchAll();
    m_current = recordCount();
    insert();
}

void DataSet::post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (m_state == DataSetState::Insert && !m_modified) {
        cancel();
        return;
    }
    if (m_modified) {
        auto hold = holdConnection();
        RecordWriter writer(*m_query.connection(), m_target, [this] {
            std::vector<ColumnInfo> columns;
            for (const DataField& f : m_fields)
                columns.push_back(f.column);
            return columns;
        }());
        if (m_state == DataSetState::Insert) {
            const QVariant id = writer.insertRecord(m_buffer, m_changed);
            if (m_target.rowIdColumn >= 0)
                m_buffer[size_t(m_target.rowIdColumn)] = id;
        } else
            writer.updateRecord(m_buffer, m_changed);
        writer.readBack(m_buffer, m_changed);
        m_store.replace(m_current, m_buffer);
    }
    m_modified = false;
    setState(DataSetState::Browse);
    if (!m_disabled)
        emit recordChanged(m_current);
}

void DataSet::cancel()
{
    if (m_state == DataSetState::Insert) {
        const int at = m_current;
        m_store.remove(at);
        m_ids.erase(m_ids.begin() + at);
        m_indexValid = false;
        m_modified = false;
        m_state = DataSetState::Browse;
        m_current = std::min(at, recordCount() - 1);
        if (!m_disabled) {
            emit recordRemoved(at);
            emit currentChanged(m_current);
            emit stateChanged();
        }
        return;
    }
    if (m_state != DataSetState::Edit)
        return;
    m_modified = false;
    setState(DataSetState::Browse);
    if (!m_disabled)
        emit recordChanged(m_current);
}

void DataSet::deleteRecord()
{
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    ensureModifiable();
    if (m_current < 0)
        return;
    if (m_state == DataSetState::Edit)
        cancel();
    {
        auto hold = holdConnection();
        std::vector<ColumnInfo> columns;
        for (const DataField& f : m_fields)
            columns.push_back(f.column);
        RecordWriter(*m_query.connection(), m_target, columns).deleteRecord(m_store.record(m_current));
    }
    const int at = m_current;
    m_store.remove(at);
    m_ids.erase(m_ids.begin() + at);
    m_indexValid = false;
    m_current = std::min(at, recordCount() - 1);
    m_eof = isEmpty();
    if (!m_disabled) {
        emit recordRemoved(at);
        emit currentChanged(m_current);
    }
}

void DataSet::setFieldValue(int field, const QVariant& value)
{
    if (!fieldCanModify(field))
        throw DatabaseError(readOnlyMessage());
    edit();
    m_buffer[size_t(field)] = value;
    m_changed[size_t(field)] = true;
    m_modified = true;
    if (!m_disabled)
        emit recordChanged(m_current);
}

void DataSet::setFieldText(int field, const QString& text)
{
    const FieldType type = m_fields[size_t(field)].column.type;
    if (text.isEmpty()) {
        setFieldValue(field, QVariant());
        return;
    }
    const QString trimmed = text.trimmed();
    if (isNumericType(type)) {
        const QVariant number = numberVariant(trimmed);
        if (!number.isValid())
            throw DatabaseError(notNumberMessage(text));
        setFieldValue(field, number);
        return;
    }
    if (type == FieldType::DateTime || type == FieldType::Timestamp) {
        const QStringList formats = { m_dateFormat + QLatin1Char(' ') + m_timeFormat,
            m_dateFormat + QStringLiteral(" H:mm:ss"), m_dateFormat + QStringLiteral(" H:mm"), m_dateFormat };
        // a zoned value may be typed with its zone after the time, as it is shown, else it keeps the zone it had
        const std::optional<TimestampValue> stamp = keepsOwnZone(m_fields[size_t(field)].column)
            ? readZonedTimestampText(trimmed, formats)
            : readTimestampText(trimmed, formats);
        if (!stamp)
            throw DatabaseError(notDateMessage(text));
        const std::optional<TimestampValue> replaced = timestampOf(fieldValue(field));
        const bool typedZone = stamp->at.timeSpec() != Qt::LocalTime;
        setFieldValue(field,
            timestampVariant(typedZone || !replaced ? stamp->at : inZoneOf(stamp->at, replaced->at), stamp->nanos));
        return;
    }
    if (isBinary(type)) {
        const QByteArray hex = trimmed.toLatin1();
        if (hex.size() % 2 != 0 || QByteArray::fromHex(hex).toHex().toUpper() != hex.toUpper())
            throw DatabaseError(notHexMessage(text));
        setFieldValue(field, QByteArray::fromHex(hex));
        return;
    }
    setFieldValue(field, text);
}

bool DataSet::fieldAcceptsChar(int field, QChar c) const
{
    const FieldType type = m_fields[size_t(field)].column.type;
    if (isNumericType(type))
        return c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
    if (isBinary(type))
        return QStringLiteral("0123456789abcdefABCDEF").contains(c);
    return true;
}

// Notifications

void DataSet::notifyData()
{
    if (!m_disabled)
        emit dataChanged();
}

void DataSet::disableControls()
{
    ++m_disabled;
}

void DataSet::enableControls()
{
    if (m_disabled > 0 && --m_disabled == 0)
        emit dataChanged();
}

} // namespace platform::db
