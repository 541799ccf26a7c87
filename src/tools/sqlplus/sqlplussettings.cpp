#include "tools/sqlplus/sqlplussettings.h"

namespace sqlplussettingsmsg {
const QString UnknownOption = QStringLiteral("SP2-0158: unknown SET option \"%1\"");
const QString BadOnOff = QStringLiteral("SP2-0265: %1 must be set ON or OFF");
const QString BadNumber = QStringLiteral("SP2-0268: %1 option not a valid number");
} // namespace sqlplussettingsmsg

namespace {

// Whether word is an abbreviation of name of at least minimum letters.
bool isSetName(const QString& word, const char* name, int minimum)
{
    const QString full = QString::fromLatin1(name);
    return word.size() >= minimum && word.size() <= full.size() && full.startsWith(word);
}

bool readOnOff(const QString& value, bool& target)
{
    if (value == u"ON")
        target = true;
    else if (value == u"OFF")
        target = false;
    else
        return false;
    return true;
}

bool readCount(const QString& value, int& target)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < 0)
        return false;
    target = n;
    return true;
}

} // namespace

bool ApplySqlPlusSet(SqlPlusSettings& settings, const QString& option, const QString& value, QString& error)
{
    const QString name = option.toUpper();
    const QString upper = value.trimmed().toUpper();
    struct Switch
    {
        const char* name;
        int minimum;
        bool* target;
    };
    const Switch switches[] = {
        { "ECHO", 3, &settings.echo },
        { "HEADING", 3, &settings.heading },
        { "SERVEROUTPUT", 9, &settings.serverOutput },
        { "TERMOUT", 4, &settings.termOut },
        { "VERIFY", 3, &settings.verify },
        { "TRIMSPOOL", 5, &settings.trimSpool },
        { "TRIMOUT", 5, &settings.trimOut },
        { "WRAP", 3, &settings.wrap },
    };
    for (const Switch& s : switches) {
        if (!isSetName(name, s.name, s.minimum))
            continue;
        // SERVEROUTPUT ON takes SIZE and FORMAT clauses, which change nothing here.
        const QString first = upper.section(u' ', 0, 0);
        if (readOnOff(first, *s.target))
            return true;
        error = sqlplussettingsmsg::BadOnOff.arg(QString::fromLatin1(s.name).toLower());
        return false;
    }
    struct Count
    {
        const char* name;
        int minimum;
        int* target;
    };
    const Count counts[] = {
        { "PAGESIZE", 5, &settings.pageSize },
        { "LINESIZE", 3, &settings.lineSize },
        { "NUMWIDTH", 3, &settings.numWidth },
        { "LONGCHUNKSIZE", 5, &settings.longChunkSize },
        { "LONG", 4, &settings.longWidth },
    };
    for (const Count& c : counts) {
        if (!isSetName(name, c.name, c.minimum))
            continue;
        if (readCount(upper, *c.target))
            return true;
        error = sqlplussettingsmsg::BadNumber.arg(QString::fromLatin1(c.name).toLower());
        return false;
    }
    if (isSetName(name, "NEWPAGE", 4)) {
        if (upper == u"NONE") {
            settings.newPage = 0;
            return true;
        }
        if (readCount(upper, settings.newPage))
            return true;
        error = sqlplussettingsmsg::BadNumber.arg(QStringLiteral("newpage"));
        return false;
    }
    if (isSetName(name, "FEEDBACK", 4)) {
        bool on = false;
        if (readOnOff(upper, on)) {
            settings.feedback = on ? 1 : 0;
            return true;
        }
        if (readCount(upper, settings.feedback))
            return true;
        error = sqlplussettingsmsg::BadNumber.arg(QStringLiteral("feedback"));
        return false;
    }
    if (isSetName(name, "DEFINE", 3)) {
        if (readOnOff(upper, settings.define))
            return true;
        const QString trimmed = value.trimmed();
        const QString character = trimmed.startsWith(u'\'') && trimmed.size() == 3 ? trimmed.mid(1, 1) : trimmed;
        if (character.size() == 1 && !character[0].isLetterOrNumber() && !character[0].isSpace()) {
            settings.define = true;
            settings.defineChar = character[0];
            return true;
        }
        error = QStringLiteral("SP2-0272: define character cannot be alphanumeric or whitespace");
        return false;
    }
    error = sqlplussettingsmsg::UnknownOption.arg(option);
    return false;
}
