/*
 * Turns key events into lines of text and back, and stores whole macro lists in files. Writing
 * joins the lines, encodes them and replaces the file in one step. Reading chooses the decoding
 * from the first bytes, splits the text into lines and appends one event per line until a line
 * fails to parse.
 */
#include "sqleditor/memo/klmacrofile.h"

#include "platform/win/codepage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The comma-separated fields of a line: double quotes enclose a field (a doubled quote inside stands for
// one), and outside quotes both commas and blanks separate.
QStringList SplitFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool inQuotes = false;
    // True once a field has begun or a comma has promised one, so "1," gives two fields, the
    // second empty. The quoted flag does the like for "", which would otherwise look like no field
    // at all.
    bool pending = false;
    const auto finish = [&] {
        fields.append(field);
        field.clear();
        quoted = false;
        pending = false;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            quoted = true;
            pending = true;
        } else if (c == u',') {
            finish();
            pending = true;
        } else if (c == u' ') {
            // A blank ends a field only if there is one, so the blank in "1, 2" adds no empty
            // field.
            if (!field.isEmpty() || quoted)
                finish();
        } else {
            field += c;
            pending = true;
        }
    }
    if (pending || !field.isEmpty() || quoted)
        finish();
    return fields;
}

} // namespace

QString MacroFileLine(const TKeyMacroData& event)
{
    // The order of the fields must match the indexes in ParseMacroFileLine.
    return QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\"")
        .arg(event.Msg)
        .arg(event.CharCode)
        .arg(event.KeyData)
        .arg(event.Shift)
        .arg(event.Ctrl)
        .arg(event.Alt);
}

bool ParseMacroFileLine(const QString& line, TKeyMacroData& event)
{
    const QStringList fields = SplitFields(line);
    if (fields.size() != 6)
        return false;
    // All six are read before the event is touched, so a bad line leaves it unchanged.
    qint64 values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = fields[i].toLongLong(&ok);
        if (fields[i].isEmpty() || !ok)
            return false;
    }
    event.Msg = quint32(values[0]);
    // Values too large for a field are not rejected but lose their high bits: 65537 becomes 1
    // here.
    event.CharCode = quint16(values[1]);
    event.KeyData = qint32(values[2]);
    event.Shift = quint8(values[3]);
    event.Ctrl = quint8(values[4]);
    event.Alt = quint8(values[5]);
    return true;
}

void WriteMacroFile(const QString& filePath, const TklMacroList& list)
{
    QString text;
    for (int i = 0; i < list.Count(); ++i)
        text += MacroFileLine(*list.Items(i)) + QStringLiteral("\r\n");
    QStringEncoder encoder(platform::win::ansiCodePage().constData());
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
    QSaveFile file(filePath);
    // QSaveFile replaces the target only on commit, so after a failed or short write the former
    // file is still there.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EMacroFileError(QStringLiteral("%1: %2").arg(filePath, file.errorString()).toStdString());
}

bool ReadMacroFile(const QString& filePath, TklMacroList& list)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw EMacroFileError(QStringLiteral("%1: %2").arg(filePath, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    QString text;
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        text = decoder.decode(bytes);
        // A mark left in the text would join the first field and make its number unreadable.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        QStringDecoder decoder(platform::win::ansiCodePage().constData());
        text = decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
    }
    QStringList lines = text.split(QStringLiteral("\n"));
    // The text after the final line break is an empty piece, not an event. Only this one is
    // forgiven: an empty line elsewhere makes the read fail, while an empty file reads as no
    // events.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        TKeyMacroData event;
        if (!ParseMacroFileLine(line, event))
            return false;
        // Events go in as they are read, so those before a bad line are already in the list when
        // false is returned.
        list.Append(event);
    }
    return true;
}
