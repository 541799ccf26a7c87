#include "statementcases.h"

#include <QRegularExpression>

void StatementCasesTest::expectCases(platform::db::Connection& c, const std::vector<Case>& cases)
{
    for (const Case& g : cases) {
        QStringList got;
        const int code = oraCode([&] {
            const QString sql = QString::fromUtf8(g.sql);
            // a case with a bind marker (outside its text literals) gets 1000 for it
            static const QRegularExpression literals(QStringLiteral("'[^']*'"));
            const bool bound = QString(sql).remove(literals).contains(u':');
            const QVariantList binds = bound ? QVariantList { 1000 } : QVariantList {};
            if (!sql.startsWith(u"SELECT") && !sql.startsWith(u"WITH")) {
                exec(c, sql, binds);
                return;
            }
            for (const QStringList& row : rows(c, sql, binds))
                got.append(row.join(u'|'));
        });
        EXPECT_EQ(code, g.code) << g.sql;
        if (g.code == 0)
            EXPECT_EQ(got, g.rows) << g.sql;
    }
}
