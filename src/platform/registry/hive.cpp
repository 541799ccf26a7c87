/*
 * Keeps registry-like trees of keys and values in memory and stores each as a text file in the
 * .reg format. hive() opens a tree at first use; changes go into the tree at once and are also
 * recorded in order. A save takes a lock, reads the file again, replays the recorded changes on it
 * and replaces the file by a rename, so that the changes of another running copy survive.
 * WriteBatch holds saves back until the outermost batch ends. The open hives, file paths, notices
 * and batch depth are shared by the whole process.
 */
#include "platform/registry/hive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::registry {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
// Accepted when reading; files are written with kHeader.
const QString kOldHeader = QStringLiteral("REGEDIT4");

struct HiveSet
{
    QString currentUserFile;
    QString localMachineFile;
    std::unique_ptr<Hive> currentUser;
    std::unique_ptr<Hive> localMachine;
    QStringList notices;
    std::function<void()> noticeListener;
    // While this is above zero, Hive::flush returns without writing.
    int batchDepth = 0;
};

HiveSet& hives()
{
    static HiveSet set;
    return set;
}

// The notice is in the list before the listener runs, so the listener can already fetch it with
// takeHiveNotices. The call can come in the middle of a hive's load or flush.
void addNotice(const QString& notice)
{
    auto& set = hives();
    set.notices << notice;
    if (set.noticeListener)
        set.noticeListener();
}

// A write failure as the user reads it: the file and the reason.
[[noreturn]] void failWrite(const QString& filePath, const QString& reason)
{
    throw RegistryError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath), reason).toStdString());
}

QString defaultHiveFile(RootKey root)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return root == RootKey::CurrentUser ? config + "/Zentravik/KL13/HKCU.reg" : config + "/Zentravik/HKLM.reg";
}

// Only the backslash and the quote are escaped, the two characters readQuoted treats specially:
// a\b becomes a\\b. Line breaks must be kept out by the caller.
QString escapeString(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    for (QChar c : s) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    return out;
}

// Tells whether a text cannot stand on one quoted line. A zero character counts too; valueText
// writes such texts as hex(1) data.
bool hasLineBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
}

QString hexBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i)
            out += u',';
        out += QString::asprintf("%02x", quint8(bytes[i]));
    }
    return out;
}

// Low byte first, with two zero bytes as the terminator: the text A gives 41 00 00 00.
QByteArray utf16Bytes(const QString& s)
{
    QByteArray bytes;
    bytes.reserve((s.size() + 1) * 2);
    for (QChar c : s) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

// The text of UTF-16 data without its terminating zero; zeros inside the text are kept, as the writer
// writes them.
QString fromUtf16Bytes(const QByteArray& bytes)
{
    QString s;
    // An odd last byte is dropped, since the loop needs both halves of a unit.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        s += QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    // One zero is removed, the one utf16Bytes adds, so a text that itself ends in a zero survives
    // the round trip.
    if (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

QString valueText(const Value& v)
{
    switch (v.type) {
    case int(ValueType::Sz):
        return hasLineBreak(v.text) ? "hex(1):" + hexBytes(utf16Bytes(v.text)) : '"' + escapeString(v.text) + '"';
    case int(ValueType::ExpandSz):
        return "hex(2):" + hexBytes(utf16Bytes(v.text));
    case int(ValueType::Dword):
        return QString::asprintf("dword:%08x", v.number);
    case int(ValueType::Binary):
        return "hex:" + hexBytes(v.bytes);
    default:
        // Other types keep their number and raw bytes, so they are written back unchanged: type 7
        // gives hex(7): and its bytes.
        return QString::asprintf("hex(%x):", v.type) + hexBytes(v.bytes);
    }
}

void writeKey(QString& out, const QString& path, const KeyNode& key)
{
    // The section line is written even for a key without values, otherwise an empty key would be
    // lost at the next read. A key's values must come before its subkeys, because a value line
    // belongs to the section above it.
    out += "\r\n[" + path + "]\r\n";
    for (const auto& [name, value] : key.values)
        out += (name.isEmpty() ? QStringLiteral("@") : '"' + escapeString(name) + '"') + '=' + valueText(value)
            + "\r\n";
    for (const auto& [name, child] : key.subkeys)
        writeKey(out, path + '\\' + child->name, *child);
}

// Reads a quoted text starting at pos (on the opening quote); pos ends after the closing quote.
bool readQuoted(const QString& line, qsizetype& pos, QString& out)
{
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    ++pos;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == u'"')
            return true;
        if (c == u'\\') {
            if (pos >= line.size())
                return false;
            // The character after a backslash is taken as it is, which undoes escapeString.
            out += line[pos++];
        } else {
            out += c;
        }
    }
    // The line ended before the closing quote, as in a cut file.
    return false;
}

bool parseHexBytes(const QString& text, QByteArray& out)
{
    const QString compact = QString(text).remove(u' ').remove(u'\t');
    // No digits at all is valid and means a value of zero length.
    if (compact.isEmpty())
        return true;
    // Each part is one byte of one or two digits: 1,ff gives 01 ff. A trailing comma leaves an
    // empty part, which fails.
    for (const QString& part : compact.split(u',')) {
        bool ok = false;
        const uint b = part.toUInt(&ok, 16);
        if (!ok || part.size() > 2 || b > 0xff)
            return false;
        out.append(char(b));
    }
    return true;
}

bool parseValueData(const QString& data, Value& value)
{
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        value.type = int(ValueType::Sz);
        // Only blanks may follow the closing quote.
        return readQuoted(data, pos, value.text) && data.mid(pos).trimmed().isEmpty();
    }
    if (data.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
        const QString digits = data.mid(6).trimmed();
        bool ok = false;
        value.type = int(ValueType::Dword);
        value.number = digits.toUInt(&ok, 16);
        // The length check refuses a number that was cut short, such as dword:0000.
        return ok && digits.size() == 8;
    }
    if (data.startsWith(QStringLiteral("hex:"), Qt::CaseInsensitive)) {
        value.type = int(ValueType::Binary);
        return parseHexBytes(data.mid(4), value.bytes);
    }
    if (data.startsWith(QStringLiteral("hex("), Qt::CaseInsensitive)) {
        // In hex(2):41,00,00,00 the index close is 5, so the type is the one digit at 4 and the
        // bytes start at 7. At least one digit is required.
        const qsizetype close = data.indexOf(QStringLiteral("):"));
        bool ok = false;
        // a type number is a 32-bit unsigned number, written in hex
        const int type = close > 4 ? int(data.mid(4, close - 4).toUInt(&ok, 16)) : 0;
        QByteArray bytes;
        if (!ok || !parseHexBytes(data.mid(close + 2), bytes))
            return false;
        value.type = type;
        // Texts and numbers given as hex go into the same fields as their plain forms, because
        // valueText writes these types from text and number, not from bytes.
        if (type == int(ValueType::Sz) || type == int(ValueType::ExpandSz)) {
            value.text = fromUtf16Bytes(bytes);
        } else if (type == int(ValueType::Dword)) {
            if (bytes.size() != 4)
                return false;
            // Lowest byte first: 01 02 00 00 is 513. The top byte is widened to unsigned before
            // the shift, since as an int it could run into the sign bit.
            value.number = quint8(bytes[0]) | (quint8(bytes[1]) << 8) | (quint8(bytes[2]) << 16)
                | (quint32(quint8(bytes[3])) << 24);
        } else {
            value.bytes = bytes;
        }
        return true;
    }
    return false;
}

void keepAside(const QString& filePath, const QString& reason)
{
    // The milliseconds keep two copies set aside within one second apart. If the rename fails, the
    // notice leaves out the sentence about the saved copy.
    const QString aside
        = filePath + ".corrupt-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const bool moved = QFile::rename(filePath, aside);
    addNotice(QStringLiteral("設定ファイル %1 を読み込めませんでした（%2）。%3")
                  .arg(QDir::toNativeSeparators(filePath), reason,
                      moved ? QStringLiteral("元のファイルは %1 に保存しました。").arg(QDir::toNativeSeparators(aside))
                            : QString()));
}

enum class FileState { Missing, Read, Unreadable, Malformed };

// Reads a hive file into top. Unreadable and Malformed come with the problem as the user is told it;
// a malformed file leaves in top what came before the fault.
FileState readHiveFile(
    const QString& filePath, const QString& rootName, regfile::Ending ending, KeyNode& top, QString& problem)
{
    QFile file(filePath);
    if (!file.exists())
        return FileState::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("設定ファイル %1 を開けませんでした。").arg(QDir::toNativeSeparators(filePath));
        return FileState::Unreadable;
    }
    const QByteArray raw = file.readAll();
    file.close();
    QString text;
    // The mark FF FE means UTF-16, low byte first; anything else is read as UTF-8.
    if (raw.startsWith("\xff\xfe")) {
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(raw.mid(2));
    } else {
        // Stateless makes a character cut off at the end of the file an error instead of being
        // held for a further call.
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(raw);
        if (decoder.hasError()) {
            problem = QStringLiteral("文字コードが不正です");
            return FileState::Malformed;
        }
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
    }
    const auto result = regfile::parse(text, rootName, top, ending);
    if (!result.ok) {
        problem = result.error;
        return FileState::Malformed;
    }
    return FileState::Read;
}

// An exclusive lock on a file beside the hive, held while it lives; waits a few seconds at most for a
// running copy that holds it.
class HiveLock
{
public:
    explicit HiveLock(const QString& hivePath)
    {
        // The lock sits on a file of its own because flush replaces the hive by a rename; a lock
        // on the hive itself would stay with the replaced file. The lock file is left in place.
        const QByteArray path = QFile::encodeName(hivePath + QStringLiteral(".lock"));
        // O_CLOEXEC keeps a started program from inheriting the descriptor and holding the lock
        // on.
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            failWrite(hivePath, QStringLiteral("ロックできません"));
        QDeadlineTimer deadline(kLockWait);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // Only a lock held elsewhere or a signal is worth another try. The descriptor is
            // closed by hand before each throw, as the destructor does not run when the
            // constructor throws.
            if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(m_fd);
                failWrite(hivePath, QStringLiteral("ロックできません"));
            }
            if (deadline.hasExpired()) {
                ::close(m_fd);
                failWrite(hivePath, QStringLiteral("他のプログラムがロックしています"));
            }
            QThread::msleep(10);
        }
    }
    // Closing the descriptor releases the lock.
    ~HiveLock() { ::close(m_fd); }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

private:
    static constexpr std::chrono::seconds kLockWait { 5 };
    int m_fd = -1;
};

// The key at path below top; null when a part is missing and create is false.
KeyNode* walk(KeyNode& top, const QString& path, bool create)
{
    KeyNode* node = &top;
    for (const QString& part : path.split(u'\\', Qt::SkipEmptyParts)) {
        KeyNode* next = node->child(part);
        if (!next && !create)
            return nullptr;
        node = next ? next : node->childOrCreate(part);
    }
    return node;
}

// Sets a value; an existing value keeps the spelling of its name. False when it was already so.
bool assign(KeyNode& key, const QString& name, const Value& value)
{
    const auto it = key.values.find(name);
    if (it == key.values.end()) {
        key.values.emplace(name, value);
        return true;
    }
    // On this false, setValue records nothing, so storing an equal value causes no write.
    if (it->second == value)
        return false;
    it->second = value;
    return true;
}

bool removeKey(KeyNode& top, const QString& path)
{
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    // The top key has no parent to be erased from, so an empty path is refused. For a path of one
    // part, the joined rest is empty and walk returns top.
    if (parts.isEmpty())
        return false;
    const QString last = parts.takeLast();
    KeyNode* parent = walk(top, parts.join(u'\\'), false);
    return parent && parent->subkeys.erase(last) > 0;
}

} // namespace

// Names that differ only in case, such as Run and RUN, are the same entry in a map ordered by
// this.
bool NameLess::operator()(const QString& a, const QString& b) const
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

KeyNode* KeyNode::child(const QString& childName) const
{
    const auto it = subkeys.find(childName);
    return it == subkeys.end() ? nullptr : it->second.get();
}

KeyNode* KeyNode::childOrCreate(const QString& childName)
{
    // The lookup inserts an empty pointer for a new name, which is filled below. An existing key
    // keeps the spelling it was created with.
    auto& slot = subkeys[childName];
    if (!slot) {
        slot = std::make_unique<KeyNode>();
        slot->name = childName;
    }
    return slot.get();
}

std::unique_ptr<KeyNode> KeyNode::clone() const
{
    auto copy = std::make_unique<KeyNode>();
    copy->name = name;
    copy->values = values;
    for (const auto& [childName, child] : subkeys)
        copy->subkeys.emplace(childName, child->clone());
    return copy;
}

// Replays one recorded change on a freshly read tree, which may differ from the one it was made
// on. Setting a value therefore creates missing keys again, while deleting something already gone
// does nothing.
void HiveChange::applyTo(KeyNode& top) const
{
    switch (kind) {
    case Kind::CreateKey:
        walk(top, path, true);
        break;
    case Kind::DeleteKey:
        removeKey(top, path);
        break;
    case Kind::SetValue:
        assign(*walk(top, path, true), name, value);
        break;
    case Kind::DeleteValue:
        if (KeyNode* key = walk(top, path, false))
            key->values.erase(name);
        break;
    }
}

namespace regfile {

ParseResult parse(const QString& text, const QString& rootName, KeyNode& top, Ending ending)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);

    qsizetype i = 0;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    // An empty or blank file is an empty hive, not an error.
    if (i == lines.size())
        return {};
    const QString header = lines[i].trimmed();
    if (header != kHeader && header != kOldHeader)
        return { false, QStringLiteral("見出しがありません") };

    KeyNode* current = nullptr;
    // A key whose values were cut off is read as holding none, so that it falls back to its defaults as a
    // whole instead of passing the part that was read for all of it.
    const auto cutInKey = [&current](QString error) {
        if (current)
            current->values.clear();
        return ParseResult { false, std::move(error) };
    };
    for (++i; i < lines.size(); ++i) {
        QString line = lines[i];
        // Taken before continuation lines move i, so an error names the line on which the value
        // starts.
        const qsizetype lineNo = i + 1;
        // hex data may continue on following lines after a trailing backslash
        while (line.trimmed().endsWith(u'\\') && !line.trimmed().endsWith(QStringLiteral("\\\""))
            && line.contains(QStringLiteral("=hex"), Qt::CaseInsensitive)) {
            if (i + 1 >= lines.size())
                return cutInKey(QStringLiteral("%1 行目が途中で終わっています").arg(lineNo));
            line = line.trimmed().chopped(1) + lines[++i].trimmed();
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[')) {
            // The header errors return directly instead of through cutInKey: a new section has
            // begun, so the key before it keeps its values.
            if (!trimmed.endsWith(u']'))
                return { false, QStringLiteral("%1 行目のキー名が不正です").arg(lineNo) };
            const QString path = trimmed.mid(1, trimmed.size() - 2);
            // A [-key] section removes nothing from the tree. It leaves no current key, so a value
            // line under it is an error.
            if (path.startsWith(u'-')) {
                current = nullptr;
                continue;
            }
            if (path.compare(rootName, Qt::CaseInsensitive) == 0) {
                current = &top;
                continue;
            }
            // The backslash belongs to the comparison, so that a longer root name with the same
            // beginning does not match.
            if (!path.startsWith(rootName + '\\', Qt::CaseInsensitive))
                return { false, QStringLiteral("%1 行目のキーは別のハイブのものです").arg(lineNo) };
            const QStringList parts = path.mid(rootName.size() + 1).split(u'\\', Qt::SkipEmptyParts);
            // writeKey and clone call themselves once per level, so this limit also bounds their
            // depth for keys read from a file.
            if (parts.size() > kMaxKeyDepth)
                return { false, QStringLiteral("%1 行目のキーの階層が深すぎます").arg(lineNo) };
            current = &top;
            for (const QString& part : parts)
                current = current->childOrCreate(part);
            continue;
        }
        if (!current)
            return { false, QStringLiteral("%1 行目の値にキーがありません").arg(lineNo) };
        QString name;
        qsizetype pos = 0;
        // The @ sign stands for the key's unnamed value, kept under an empty name.
        if (trimmed.startsWith(u'@')) {
            pos = 1;
        } else if (!readQuoted(trimmed, pos, name)) {
            return cutInKey(QStringLiteral("%1 行目の値の名前が不正です").arg(lineNo));
        }
        if (pos >= trimmed.size() || trimmed[pos] != u'=')
            return cutInKey(QStringLiteral("%1 行目が不正です").arg(lineNo));
        const QString data = trimmed.mid(pos + 1).trimmed();
        if (data == u'-') {
            current->values.erase(name);
            continue;
        }
        Value value;
        if (!parseValueData(data, value))
            return cutInKey(QStringLiteral("%1 行目の値が不正です").arg(lineNo));
        // When a name occurs twice in a key, the later line wins.
        current->values.insert_or_assign(name, value);
    }
    // The text from write ends with two line breaks, which split into two empty last lines. A file
    // cut after a value line has only one; its last key is then emptied, but the result still
    // counts as a success.
    const bool endsWithEmptyLine
        = lines.size() >= 2 && lines.last().isEmpty() && lines[lines.size() - 2].trimmed().isEmpty();
    if (ending == Ending::EmptyLine && !endsWithEmptyLine)
        cutInKey({});
    return {};
}

QString write(const QString& rootName, const KeyNode& top)
{
    QString out = kHeader + "\r\n";
    writeKey(out, rootName, top);
    // This last line break makes the empty line that parse looks for under Ending::EmptyLine.
    return out + "\r\n";
}

} // namespace regfile

Hive::Hive(RootKey root, QString filePath, bool readOnly)
    : m_root(root)
    , m_filePath(std::move(filePath))
    , m_readOnly(readOnly)
{
    load();
}

QString Hive::rootName(RootKey root)
{
    return root == RootKey::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER") : QStringLiteral("HKEY_LOCAL_MACHINE");
}

void Hive::load()
{
    QString problem;
    // A missing file gives an empty hive without a notice. An unreadable one is reported and left
    // where it is.
    switch (readHiveFile(m_filePath, rootName(m_root), fileEnding(), m_top, problem)) {
    case FileState::Unreadable:
        addNotice(problem);
        break;
    case FileState::Malformed:
        // A malformed read-only file is neither moved nor reported; the keys read before the fault
        // are used.
        if (!m_readOnly) {
            keepAside(m_filePath, problem);
            m_changed = true; // what could be read is written back under the normal name at the next close
        }
        break;
    default:
        break;
    }
}

regfile::Ending Hive::fileEnding() const
{
    // only a file this program writes is known to end with an empty line
    return m_readOnly ? regfile::Ending::Any : regfile::Ending::EmptyLine;
}

// The pointer is good only until a flush writes, which replaces the keys below the top. Edits made
// directly through it are not recorded, so a flush that merges with the file loses them; setValue
// and deleteValue record theirs.
KeyNode* Hive::find(const QString& path, bool create)
{
    KeyNode* node = walk(m_top, path, false);
    if (node || !create)
        return node;
    record({ HiveChange::Kind::CreateKey, path, {}, {} });
    return walk(m_top, path, true);
}

bool Hive::remove(const QString& path)
{
    if (!removeKey(m_top, path))
        return false;
    record({ HiveChange::Kind::DeleteKey, path, {}, {} });
    return true;
}

bool Hive::setValue(const QString& path, const QString& name, const Value& value)
{
    // find records the creation of a missing key first, so a value in a new key leaves two
    // changes, in the order a replay needs.
    if (!assign(*find(path, true), name, value))
        return false;
    record({ HiveChange::Kind::SetValue, path, name, value });
    return true;
}

bool Hive::deleteValue(const QString& path, const QString& name)
{
    KeyNode* key = walk(m_top, path, false);
    if (!key || !key->values.erase(name))
        return false;
    record({ HiveChange::Kind::DeleteValue, path, name, {} });
    return true;
}

void Hive::record(HiveChange change)
{
    m_changes.push_back(std::move(change));
    m_changed = true;
}

// Builds the tree to write, and must run under the lock. If another copy stored A since the load
// and this one recorded B, the result holds both. When the file cannot be read, the tree in memory
// is taken instead.
std::unique_ptr<KeyNode> Hive::merged()
{
    auto fromFile = std::make_unique<KeyNode>();
    QString problem;
    switch (readHiveFile(m_filePath, rootName(m_root), fileEnding(), *fromFile, problem)) {
    case FileState::Read:
        for (const HiveChange& change : m_changes)
            change.applyTo(*fromFile);
        return fromFile;
    case FileState::Malformed:
        keepAside(m_filePath, problem);
        break;
    default:
        break;
    }
    // A copy is returned because flush moves the result's contents out, and m_top must stay whole
    // if the write fails.
    return m_top.clone();
}

void Hive::flush()
{
    if (!m_changed || m_readOnly || hives().batchDepth > 0)
        return;
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        failWrite(m_filePath, QStringLiteral("フォルダを作成できません"));
    QFile::setPermissions(
        info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Held from before the file is read again until after the rename; without it, a copy writing
    // in between would lose its changes.
    const HiveLock lock(m_filePath);
    std::unique_ptr<KeyNode> result = merged();
    // The temporary file is in the hive's folder because a rename cannot cross file systems.
    QTemporaryFile temp(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    if (!temp.open())
        failWrite(m_filePath, QStringLiteral("書き込めません"));
    const QByteArray bytes = regfile::write(rootName(m_root), *result).toUtf8();
    // The data must reach the disk before the rename, or a crash could leave the hive's name on an
    // incomplete file.
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        failWrite(m_filePath, QStringLiteral("書き込めません"));
    // std::rename replaces the existing file in one step, so a reader sees either the old hive or
    // the new one.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(m_filePath).constData()) != 0)
        failWrite(m_filePath, QStringLiteral("置き換えられません"));
    // The temporary name no longer exists after the rename, so nothing is left to remove.
    temp.setAutoRemove(false);
    // Memory takes over the merged state only now. A throw further up leaves the tree and the
    // recorded changes as they were, ready for the next save.
    m_top.subkeys = std::move(result->subkeys);
    m_top.values = std::move(result->values);
    m_changes.clear();
    m_changed = false;
    m_writeFailed = false;
}

// Turns every exception of flush into false. It also returns true when there was nothing to write
// or a batch is still open.
bool Hive::save() noexcept
{
    try {
        flush();
        return true;
    } catch (const std::exception& error) {
        m_writeFailed = true;
        // The exchange lets only the first failure through, so repeated failing saves do not pile
        // up notices.
        if (!std::exchange(m_failureTold, true)) {
            try {
                addNotice(QStringLiteral("設定を保存できませんでした（%1）。\r\n設定の変更は保存されていません。")
                              .arg(QString::fromUtf8(error.what())));
            } catch (...) {
                // no memory for the notice: the changes still wait for the next save
            }
        }
        return false;
    }
}

void setHiveFiles(const QString& currentUserFile, const QString& localMachineFile)
{
    auto& set = hives();
    set.currentUserFile = currentUserFile;
    set.localMachineFile = localMachineFile;
    // Open hives still belong to the old paths; after this the next hive() call opens the new
    // ones. References obtained earlier are no longer valid.
    dropHives();
}

void dropHives()
{
    auto& set = hives();
    set.currentUser.reset();
    set.localMachine.reset();
    // Pending notices go too, while the file paths, the listener and the batch depth stay.
    set.notices.clear();
}

Hive& hive(RootKey root)
{
    auto& set = hives();
    auto& slot = root == RootKey::CurrentUser ? set.currentUser : set.localMachine;
    if (!slot) {
        QString file = root == RootKey::CurrentUser ? set.currentUserFile : set.localMachineFile;
        if (file.isEmpty())
            file = defaultHiveFile(root);
        // The local machine hive is opened read-only, so flush does not write it. The reference
        // returned below holds until dropHives.
        slot = std::make_unique<Hive>(root, file, root == RootKey::LocalMachine);
    }
    return *slot;
}

WriteBatch::WriteBatch()
{
    ++hives().batchDepth;
}

WriteBatch::~WriteBatch()
{
    if (m_done)
        return;
    // The result is lost here; a caller that must know whether the save worked calls commit
    // itself.
    commit();
}

bool WriteBatch::commit() noexcept
{
    auto& set = hives();
    // Set first, so that the destructor does not lower the depth a second time.
    m_done = true;
    // Batches nest: closing an inner one takes the depth from 2 to 1 and returns true with nothing
    // written yet.
    if (--set.batchDepth > 0)
        return true;
    bool saved = true;
    // Goes on after a failure, so one hive that cannot be saved does not hold up the other. Hives
    // not opened yet are null and skipped.
    for (auto* h : { set.currentUser.get(), set.localMachine.get() })
        if (h && !h->save())
            saved = false;
    return saved;
}

QStringList takeHiveNotices()
{
    // The list is emptied as it is handed out, so each notice is delivered once.
    return std::exchange(hives().notices, {});
}

void setHiveNoticeListener(std::function<void()> listener)
{
    // Notices added earlier are not passed on to a new listener; takeHiveNotices still returns
    // them.
    hives().noticeListener = std::move(listener);
}

} // namespace platform::registry
