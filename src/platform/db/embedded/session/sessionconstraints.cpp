#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

// SET CONSTRAINT[S] {ALL | name [, name ...]} {IMMEDIATE | DEFERRED}. A deferrable constraint is checked when its
// table's definition says; the statement is taken where it leaves every constraint it names checked as now.

namespace platform::db::embedded {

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
    // Whether each constraint named is deferrable, and when it is checked.
    std::vector<std::pair<bool, bool>> modes;
    if (all) {
        Statement s(m_db,
            QStringLiteral("SELECT 1, DEFERRED = 'DEFERRED' FROM KL$CONSTRAINTS WHERE IS_DEFERRABLE = 'DEFERRABLE' "
                           "AND STATUS = 'ENABLED'"));
        while (s.step())
            modes.emplace_back(true, s.integer(1) != 0);
    }
    for (const QStringList& name : names) {
        Statement s(m_db,
            QStringLiteral("SELECT IS_DEFERRABLE = 'DEFERRABLE', DEFERRED = 'DEFERRED' FROM KL$CONSTRAINTS WHERE "
                           "OWNER = ?1 AND CONSTRAINT_NAME = ?2"));
        s.bindAll(name.size() > 1 ? name.front() : m_state.who.schema, name.last());
        if (!s.step())
            raise(ora::kConstraintDoesNotExist);
        modes.emplace_back(s.integer(0) != 0, s.integer(1) != 0);
    }
    for (const auto& [deferrable, checkedAtCommit] : modes) {
        if (deferred && !deferrable)
            raise(ora::kCannotDeferConstraint);
        if (deferrable && checkedAtCommit != deferred)
            raiseUnimplemented(QStringLiteral("SET CONSTRAINTS that changes when a deferrable constraint is checked"));
    }
}

} // namespace platform::db::embedded
