#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform::registry {

enum class RootKey { CurrentUser, LocalMachine };

// Registry value kinds with their Windows type numbers; other numbers are kept as raw bytes.
enum class ValueType : int { Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4 };

struct Value
{
    int type = int(ValueType::Sz);
    QString text; // Sz and ExpandSz
    quint32 number = 0; // Dword
    QByteArray bytes; // Binary and unknown kinds

    bool operator==(const Value&) const = default;
};

class RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Orders names as the registry does: without case, by their upper-case form.
struct NameLess
{
    bool operator()(const QString& a, const QString& b) const;
};

struct KeyNode
{
    QString name;
    std::map<QString, std::unique_ptr<KeyNode>, NameLess> subkeys;
    std::map<QString, Value, NameLess> values;

    KeyNode* child(const QString& childName) const;
    KeyNode* childOrCreate(const QString& childName);
    // A deep copy of the key with everything below it.
    std::unique_ptr<KeyNode> clone() const;
};

// One change this process made to a hive and has not written yet. Saving replays the changes onto what
// the file holds then, so that the keys and values other running copies wrote in between are kept.
struct HiveChange
{
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind;
    QString path; // below the hive's top, parts separated by "\"
    QString name; // the value's name
    Value value;

    // Makes the change in a tree of keys.
    void applyTo(KeyNode& top) const;
};

// The ".reg" text form ("Windows Registry Editor Version 5.00").
namespace regfile {
// Keys nest at most this deep below the hive's root, as in the Windows registry.
constexpr int kMaxKeyDepth = 512;

struct ParseResult
{
    bool ok = true;
    QString error;
};
// How the end of a text is taken: files this program writes end with an empty line, so that one cut after a
// line of its last key is told from a whole one; a text made elsewhere may end without it.
enum class Ending { Any, EmptyLine };
// Fills top from the text; on a malformed line (or a key nested too deep) it stops and reports the line,
// keeping what came before. The key a cut falls in (a malformed value line, or with Ending::EmptyLine a
// text that does not end with one) holds no value, so that it takes its defaults as a whole.
ParseResult parse(const QString& text, const QString& rootName, KeyNode& top, Ending ending = Ending::Any);
// The text of a hive, ending with an empty line.
QString write(const QString& rootName, const KeyNode& top);
} // namespace regfile

// One registry hive (HKCU or HKLM) held in memory and persisted as a ".reg" text file.
class Hive
{
public:
    Hive(RootKey root, QString filePath, bool readOnly);

    RootKey root() const { return m_root; }
    bool readOnly() const { return m_readOnly; }
    QString filePath() const { return m_filePath; }
    KeyNode& top() { return m_top; }

    // Walks a path of names separated by "\"; returns null when a part is missing and create is false.
    KeyNode* find(const QString& path, bool create);
    bool remove(const QString& path);
    // Sets or deletes a value of the key at path (created when missing); false when nothing changed.
    bool setValue(const QString& path, const QString& name, const Value& value);
    bool deleteValue(const QString& path, const QString& name);

    // Writes the file when something changed since the last save, under an exclusive lock shared by every
    // running copy of the program: the file is read again, this process's changes are made in what it
    // holds, and the result replaces the file (temporary file, then rename; mode 0600). The hive then holds
    // the merged keys. A file that is missing or cannot be read is replaced by this process's keys.
    // Raises RegistryError (its text says why, for the user) when the file cannot be written.
    void flush();
    // Writes as flush() does without raising: on failure the changes stay in memory for a later save and
    // the user is told once, through the notices. False when the file could not be written.
    bool save() noexcept;
    // A save failed and none has succeeded since: key closes stop trying until a batch commits.
    bool writeFailed() const { return m_writeFailed; }

    static QString rootName(RootKey root);

private:
    void load();
    regfile::Ending fileEnding() const;
    void record(HiveChange change);
    // What the file holds now, with this process's changes made in it.
    std::unique_ptr<KeyNode> merged();

    RootKey m_root;
    QString m_filePath;
    bool m_readOnly;
    bool m_changed = false;
    bool m_writeFailed = false;
    bool m_failureTold = false;
    KeyNode m_top;
    std::vector<HiveChange> m_changes;
};

// Where the two hives live. Tests point them at temporary files; dropHives() makes the next access re-read.
void setHiveFiles(const QString& currentUserFile, const QString& localMachineFile);
void dropHives();
Hive& hive(RootKey root);

// Holds back the hive file writes of key closes while it lives, so that a run of many keys is written once.
// commit() writes every changed hive, also one whose earlier save failed; false when one could not be
// written (the user is told through the notices). An uncommitted batch commits when it ends. Batches nest:
// only the outermost one writes.
class WriteBatch
{
public:
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    bool commit() noexcept;

private:
    bool m_done = false;
};

// Problems met while loading or saving hive files that the user has not been told of yet; taking them
// clears them.
QStringList takeHiveNotices();
// Called whenever a notice is added (the program shows the notices when its event loop next runs).
void setHiveNoticeListener(std::function<void()> listener);

} // namespace platform::registry
