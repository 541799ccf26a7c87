#pragma once

#include "tools/toolkeywords.h"
#include "tools/toolnames.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The parameters of exp, imp, expdp, impdp and sqlldr: "KEY=value" on the command line and in the parameter
// file named by PARFILE (one or more per line; a list as "KEY=(a, b)" or "KEY=(" with one item per line and a
// closing ")"; "#" starts a comment). The first argument without "=" is the logon, as is USERID. A logon with a
// password is taken only from a parameter file that no one but its owner may read. A keyword the tool does not know
// and a value its keyword does not take are refused as they are read.
class ToolParameters
{
public:
    explicit ToolParameters(ToolKeywords keywords)
        : m_keywords(keywords)
    {
    }

    // False with the tool's message in error when the parameters cannot be read.
    bool read(const QStringList& arguments, QString& error);

    bool contains(const QString& key) const { return m_values.contains(key.toUpper()); }
    QString value(const QString& key, const QString& fallback = QString()) const;
    // The value as written, quotes and all: a value made of quoted parts ("Orders":"WHERE ...") is not one quoted text.
    QString written(const QString& key) const { return m_values.value(key.toUpper()).trimmed(); }
    // The items of a list value (a single value is a list of one).
    QStringList list(const QString& key) const;
    // The object names of a list value, each as given (ToolObjectNames).
    QList<ToolObjectName> names(const QString& key) const { return ToolObjectNames(m_values.value(key.toUpper())); }
    // "Y", "YES", "TRUE" and "1" are true.
    bool flag(const QString& key, bool fallback) const;
    int number(const QString& key, int fallback) const;
    QString logon() const { return m_logon; }
    // Replaces or adds a value; remove drops it.
    void setValue(const QString& key, const QString& value) { set(key, value); }
    void remove(const QString& key) { m_values.remove(key.toUpper()); }

private:
    bool readFile(const QString& path, QString& error);
    bool set(const QString& key, const QString& value, QString& error);
    void set(const QString& key, const QString& value);

    ToolKeywords m_keywords;
    QMap<QString, QString> m_values;
    QString m_logon;
};
