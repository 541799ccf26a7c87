#pragma once

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace platform::db {

// The contents of one LOB value of a fetched record that came without them (LOB fetching off): the back end
// keeps what it needs to find the value (the LOB locator of that record) and the contents are read the first
// time a field asks for them, then kept.
class DeferredLob
{
public:
    using Reader = std::function<QVariant()>; // throws DatabaseError

    explicit DeferredLob(Reader reader)
        : m_reader(std::move(reader))
    {
    }

    // The value as a record held it with LOB fetching on (a text or the bytes).
    const QVariant& contents() const;

    // A record value standing for the LOB until it is read.
    static QVariant wrap(Reader reader);
    // The deferred LOB a record value stands for, or nullptr when the value is an ordinary one.
    static const DeferredLob* of(const QVariant& value);

private:
    Reader m_reader;
    mutable std::optional<QVariant> m_contents;
};

} // namespace platform::db

Q_DECLARE_METATYPE(std::shared_ptr<const platform::db::DeferredLob>)
