#include "platform/db/oci/updatetarget.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/records/rowidselect.h"

#include <algorithm>
#include <optional>

namespace platform::db::oci {

namespace {

using embedded::Token;
using embedded::TokenType;

bool endsFromClause(const std::vector<Token>& tokens, size_t i, size_t end)
{
    return i >= end || db::endsFromClause(tokens[i]);
}

// The index of the ")" that closes the "(" at index open, or end when it is not closed before end.
size_t closingParenthesis(const std::vector<Token>& tokens, size_t open, size_t end)
{
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
        if (tokens[i].isSymbol(u"("))
            ++depth;
        else if (tokens[i].isSymbol(u")") && --depth == 0)
            return i;
    }
    return end;
}

UpdateTarget queryTarget(const std::vector<Token>& tokens, size_t begin, size_t end);

// The table named right after the top-level FROM at index from, when it is the only source; an inline view in its
// place counts when the query takes all its columns (SELECT * FROM (query) WHERE ..., as a row limit wraps a
// statement) and it has a target of its own.
UpdateTarget tableAfterFrom(const std::vector<Token>& tokens, size_t from, size_t end, bool allColumns)
{
    size_t i = from + 1;
    UpdateTarget target;
    if (tokens[i].isSymbol(u"(") && allColumns) {
        const size_t close = closingParenthesis(tokens, i, end);
        if (close == end)
            return {};
        target = queryTarget(tokens, i + 1, close);
        i = close + 1;
    } else if (tokens[i].isName()) {
        target.table = tokens[i++].text;
        if (tokens[i].isSymbol(u".") && tokens[i + 1].isName()) {
            target.owner = target.table;
            target.table = tokens[i + 1].text;
            i += 2;
        }
    } else {
        return {};
    }
    if (!endsFromClause(tokens, i, end) && tokens[i].isName())
        ++i; // an alias
    return endsFromClause(tokens, i, end) ? target : UpdateTarget {};
}

// The target of the query in tokens [begin, end), which starts with SELECT.
UpdateTarget queryTarget(const std::vector<Token>& tokens, size_t begin, size_t end)
{
    if (begin >= end || !tokens[begin].isWord(u"SELECT"))
        return {};
    const bool allColumns = begin + 2 < end && tokens[begin + 1].isSymbol(u"*") && tokens[begin + 2].isWord(u"FROM");
    UpdateTarget target;
    bool fromSeen = false;
    int depth = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        const Token& token = tokens[i];
        if (token.isSymbol(u"("))
            ++depth;
        else if (token.isSymbol(u")"))
            --depth;
        else if (depth == 0 && mergesRows(token))
            return {};
        else if (depth == 0 && token.isWord(u"FROM") && !fromSeen) {
            fromSeen = true;
            target = tableAfterFrom(tokens, i, end, allColumns);
        }
    }
    return target;
}

// Longer chains than this are refused by the server as looping.
constexpr int kMaxSynonymChain = 16;

struct NamedObject
{
    QString owner;
    QString name;
    QString dbLink;
};

std::optional<std::vector<QVariant>> firstRow(
    const DictionaryQuery& query, const QString& sql, const std::vector<BindValue>& binds = {})
{
    const auto cursor = query(sql, binds);
    std::vector<QVariant> row;
    if (!cursor->fetch(row))
        return std::nullopt;
    return row;
}

std::vector<BindValue> ownerAndName(const QString& owner, const QString& name)
{
    return { { QStringLiteral("OWNER"), owner, FieldType::WideString },
        { QStringLiteral("NAME"), name, FieldType::WideString } };
}

std::optional<NamedObject> synonym(const DictionaryQuery& query, const QString& owner, const QString& name)
{
    const auto row = firstRow(query,
        QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS WHERE OWNER = :OWNER AND "
                       "SYNONYM_NAME = :NAME"),
        ownerAndName(owner, name));
    if (!row)
        return std::nullopt;
    return NamedObject { row->at(0).toString(), row->at(1).toString(), row->at(2).toString() };
}

bool hasObject(const DictionaryQuery& query, const QString& owner, const QString& name)
{
    return firstRow(query,
        QStringLiteral("SELECT 1 FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND ROWNUM = 1"),
        ownerAndName(owner, name))
        .has_value();
}

} // namespace

UpdateTarget resolveUpdateTarget(const UpdateTarget& target, const DictionaryQuery& query)
{
    if (!target.isValid())
        return target;
    NamedObject object { target.owner, target.table, {} };
    bool qualified = !object.owner.isEmpty();
    if (!qualified) {
        const auto schema
            = firstRow(query, QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM DUAL"));
        object.owner = schema ? schema->at(0).toString() : QString();
    }
    for (int step = 0; step < kMaxSynonymChain; ++step) {
        std::optional<NamedObject> named = synonym(query, object.owner, object.name);
        if (!named && !qualified && !hasObject(query, object.owner, object.name))
            named = synonym(query, QStringLiteral("PUBLIC"), object.name);
        if (!named)
            break;
        if (!named->dbLink.isEmpty())
            return {};
        object = *named;
        qualified = true;
    }
    UpdateTarget resolved = target;
    resolved.owner = object.owner;
    resolved.table = object.name;
    return resolved;
}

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
    UpdateTarget target = queryTarget(tokens, 0, tokens.size() - 1);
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
