#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// A constructor read back for an INSERT: the expression with every literal a bind named :<prefix><n>, and those
// literals' texts in order (a null one for NULL).
struct ConstructorCall
{
    QString sql;
    QList<QByteArray> binds;
    QList<bool> nulls;
};

// A name a constructor calls: its schema (empty when unqualified) and name.
struct ConstructorName
{
    QString owner;
    QString name;
};

// Reads a constructor of the dump. Each name it calls must be one the callback accepts (a type, or TO_DATE,
// TO_TIMESTAMP and HEXTORAW around a literal); none for any other text, which is no value of the dump's.
// ownerOf gives the schema a qualified name's schema becomes.
std::optional<ConstructorCall> ReadConstructor(const QString& text, const QString& prefix,
    const std::function<bool(const ConstructorName&)>& isType, const std::function<QString(const QString&)>& ownerOf);
