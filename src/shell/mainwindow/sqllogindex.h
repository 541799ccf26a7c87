#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <optional>

// One of the two SQL index files ("SQLLOG.IDX", "SQLLOGF.IDX") in the temporary folder: read when the main
// window opens, written when it closes. A file that exists but could not be read is never written back, so
// that a bad start cannot wipe it; a missing file reads as an empty list.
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
    // Writes lines to folder; false when the file failed to load or cannot be written.
    bool save(const QString& folder, const QStringList& lines) const;

private:
    QString m_fileName;
    TextEncoding m_encoding;
    bool m_loaded = false;
    std::optional<QStringConverter::Encoding> m_unicode; // set when the file was Unicode, else the code page
    bool m_byteOrderMark = false;
};

// The program's two index files: the history's "SQLLOG.IDX" (encoding detected) and the favourites'
// "SQLLOGF.IDX" (UTF-8). The main window loads them when it opens and saves them when it closes; adding a
// history entry saves the history's at once.
TSqlLogIndexFile& SQLLogHisIndex();
TSqlLogIndexFile& SQLLogFavIndex();
