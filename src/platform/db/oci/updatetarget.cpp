#include "platform/db/oci/updatetarget.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/lexer.h"

#include <algorithm>

namespace platform::db::oci {

namespace {

using embedded::Token;
using embedded::TokenType;

bool endsFromClause(const Token& token)
{
    if (token.type == TokenType::End)
        return true;
    static const QStringView words[] = { u"WHERE", u"ORDER", u"FOR", u"CONNECT", u"START" };
    return std::any_of(std::begin(words), std::end(words), [&](QStringView word) { return token.isWord(word); });
}

bool spoilsOneForOne(const Token& token)
{
    static const QStringView words[]
        = { u"DISTINCT", u"UNIQUE", u"GROUP", u"UNION", u"INTERSECT", u"MINUS", u"EXCEPT" };
    return std::any_of(std::begin(words), std::end(words), [&](QStringView word) { return token.isWord(word); });
}

// The table named right after the top-level FROM at index from, when it is the only source.
UpdateTarget tableAfterFrom(const std::vector<Token>& tokens, size_t from)
{
    size_t i = from + 1;
    if (!tokens[i].isName())
        return {};
    UpdateTarget target;
    target.table = tokens[i++].text;
    if (tokens[i].isSymbol(u".") && tokens[i + 1].isName()) {
        target.owner = target.table;
        target.table = tokens[i + 1].text;
        i += 2;
    }
    if (tokens[i].isName() && !endsFromClause(tokens[i]))
        ++i; // an alias
    return endsFromClause(tokens[i]) ? target : UpdateTarget {};
}

} // namespace

UpdateTarget updateTargetOf(const QString& sql, const std::vector<ColumnInfo>& columns)
{
    std::vector<Token> tokens;
    try {
        tokens = embedded::tokenize(sql);
    } catch (const DatabaseError&) {
        return {};
    }
    if (tokens.empty() || !tokens.front().isWord(u"SELECT"))
        return {};
    if (tokens.back().type != TokenType::End)
        tokens.push_back(Token {});
    UpdateTarget target;
    int depth = 0;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.isSymbol(u"("))
            ++depth;
        else if (token.isSymbol(u")"))
            --depth;
        else if (depth == 0 && spoilsOneForOne(token))
            return {};
        else if (depth == 0 && token.isWord(u"FROM") && !target.isValid())
            target = tableAfterFrom(tokens, i);
    }
    if (!target.isValid())
        return {};
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].type == FieldType::RowId) {
            target.rowIdColumn = int(i);
            break;
        }
    }
    return target;
}

} // namespace platform::db::oci
