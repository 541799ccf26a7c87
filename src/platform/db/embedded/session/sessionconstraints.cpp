#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

// SET CONSTRAINT[S] {ALL | name [, name ...]} {IMMEDIATE | DEFERRED}, till the transaction ends. A constraint its
// definition checks at COMMIT is checked when it is made IMMEDIATE (the statement fails, leaving it deferred, when
// the rows break it) and after each statement from then on; DEFERRED makes it wait for COMMIT again. One checked
// immediately by its definition keeps that.

namespace platform::db::embedded {

namespace {

struct ConstraintMode
{
    qint64 conId;
    bool deferrable;
    bool initiallyDeferred;
};

} // namespace

void EmbeddedSession::runSetConstraints(TokenStream& in)
{
    in.take();
    in.take();
    QueryParser parser(in);
    std::vector<QStringList> names;
    const bool all = in.acceptWord(u"ALL");
    if (!all) {
        do
            names.push_back(parser.parseDottedName());
        while (in.acceptSymbol(u","));
    }
    bool deferred = false;
    if (in.acceptWord(u"DEFERRED"))
        deferred = true;
    else if (!in.acceptWord(u"IMMEDIATE"))
        raise(ora::kMissingKeyword);
    in.expectEnd();
    std::vector<ConstraintMode> modes;
    if (all) {
        Statement s(m_db,
            QStringLiteral("SELECT CON_ID, DEFERRED = 'DEFERRED' FROM KL$CONSTRAINTS WHERE IS_DEFERRABLE = "
                           "'DEFERRABLE' AND STATUS = 'ENABLED'"));
        while (s.step())
            modes.push_back({ s.integer(0), true, s.integer(1) != 0 });
    }
    for (const QStringList& name : names) {
        Statement s(m_db,
            QStringLiteral("SELECT CON_ID, IS_DEFERRABLE = 'DEFERRABLE', DEFERRED = 'DEFERRED' FROM KL$CONSTRAINTS "
                           "WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2"));
        s.bindAll(name.size() > 1 ? name.front() : m_state.who.schema, name.last());
        if (!s.step())
            raise(ora::kConstraintDoesNotExist);
        modes.push_back({ s.integer(0), s.integer(1) != 0, s.integer(2) != 0 });
    }
    QList<qint64> switched;
    for (const ConstraintMode& mode : modes) {
        if (deferred && !mode.deferrable)
            raise(ora::kCannotDeferConstraint);
        if (deferred && mode.deferrable && !mode.initiallyDeferred)
            raiseUnimplemented(QStringLiteral("SET CONSTRAINTS that defers a constraint checked immediately"));
        if (mode.initiallyDeferred)
            switched.append(mode.conId);
    }
    if (deferred) {
        m_immediateConstraints.removeIf([&](qint64 conId) { return switched.contains(conId); });
        return;
    }
    DdlExecutor::checkConstraints(m_db, m_state.who, switched);
    for (const qint64 conId : switched) {
        if (!m_immediateConstraints.contains(conId))
            m_immediateConstraints.append(conId);
    }
}

} // namespace platform::db::embedded
