#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <functional>
#include <optional>

// One of the two SQL index files ("SQLLOG.IDX", "SQLLOGF.IDX") in the temporary folder: read when the main
// window opens, written when it closes. A file that exists but could not be read is never written back, so
// that a bad start cannot wipe it; a missing file reads as an empty list.
//
// Several running copies of the program may share the folder. Every write takes the file's lock (a lock
// file beside it, created exclusively) and first merges what the other copies changed since this copy last
// read or wrote the file: lines they added come first, lines they removed go; this copy's own additions,
// removals and order stay.
class TSqlLogIndexFile
{
public:
    enum class TextEncoding {
        Detected, // a byte order mark decides, else the 8-bit code page; written back the way it was read
        Utf8, // UTF-8, written with its byte order mark
    };

    TSqlLogIndexFile(QString fileName, TextEncoding encoding);

    const QString& fileName() const { return m_fileName; }
    // Replaces lines with the file's lines from folder; false (lines emptied) when the file cannot be read.
    bool load(const QString& folder, QStringList& lines);
    // Merges the other copies' changes into lines and writes them to folder; false when the file failed to
    // load, its lock cannot be had or it cannot be written.
    bool save(const QString& folder, QStringList& lines);
    // Makes a change of lines with the file locked: the other copies' changes are merged in first, so that
    // the change sees every line in use, and the index is written after a change that returns true. The
    // result is the change's (an index that failed to load is not merged or written).
    bool change(const QString& folder, QStringList& lines, const std::function<bool(QStringList&)>& apply);

private:
    std::optional<QStringList> read(const QString& path) const;
    bool write(const QString& path, const QStringList& lines);
    void mergeOthers(const QString& path, QStringList& lines) const;

    QString m_fileName;
    TextEncoding m_encoding;
    bool m_loaded = false;
    QStringList m_synced; // the file's lines as this copy last read or wrote them
    std::optional<QStringConverter::Encoding> m_unicode; // set when the file was Unicode, else the code page
    bool m_byteOrderMark = false;
};

// The program's two index files: the history's "SQLLOG.IDX" (encoding detected) and the favourites'
// "SQLLOGF.IDX" (UTF-8). The main window loads them when it opens and saves them when it closes; adding a
// history entry saves the history's at once.
TSqlLogIndexFile& SQLLogHisIndex();
TSqlLogIndexFile& SQLLogFavIndex();
