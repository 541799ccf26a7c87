#include "platform/db/records/rowidselect.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/sql/lexer.h"

#include <algorithm>

namespace platform::db {

using embedded::Token;
using embedded::TokenType;

bool endsFromClause(const Token& token)
{
    if (token.type == TokenType::End)
        return true;
    static const QStringView words[] = { u"WHERE", u"ORDER", u"FOR", u"CONNECT", u"START" };
    return std::any_of(std::begin(words), std::end(words), [&](QStringView word) { return token.isWord(word); });
}

bool mergesRows(const Token& token)
{
    static const QStringView words[]
        = { u"DISTINCT", u"UNIQUE", u"GROUP", u"UNION", u"INTERSECT", u"MINUS", u"EXCEPT" };
    return std::any_of(std::begin(words), std::end(words), [&](QStringView word) { return token.isWord(word); });
}

QString selectWithRowId(const QString& sql)
{
    std::vector<Token> tokens;
    try {
        tokens = embedded::tokenize(sql);
    } catch (const DatabaseError&) {
        return {};
    }
    if (tokens.size() < 5 || !tokens[0].isWord(u"SELECT") || !tokens[1].isSymbol(u"*") || !tokens[2].isWord(u"FROM")
        || !tokens[3].isName())
        return {};
    size_t i = 4;
    qsizetype nameEnd = tokens[3].end;
    if (tokens[i].isSymbol(u".") && i + 1 < tokens.size() && tokens[i + 1].isName()) {
        nameEnd = tokens[i + 1].end;
        i += 2;
    }
    QString qualifier = sql.mid(tokens[3].pos, nameEnd - tokens[3].pos);
    if (!endsFromClause(tokens[i]) && tokens[i].isName()) {
        qualifier = sql.mid(tokens[i].pos, tokens[i].end - tokens[i].pos);
        ++i;
    }
    if (!endsFromClause(tokens[i]))
        return {};
    int depth = 0;
    for (; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol(u"("))
            ++depth;
        else if (tokens[i].isSymbol(u")"))
            --depth;
        else if (depth == 0 && mergesRows(tokens[i]))
            return {};
    }
    return sql.left(tokens[1].pos) + qualifier + QStringLiteral(".*, ROWID") + sql.mid(tokens[1].end);
}

} // namespace platform::db
