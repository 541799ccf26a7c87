#pragma once

#include "platform/db/embedded/sql/ast.h"
#include "platform/db/embedded/sql/tokenstream.h"

namespace platform::db::embedded {

// Recursive-descent parser of Oracle queries, expressions and DML.
class QueryParser
{
public:
    explicit QueryParser(TokenStream& in)
        : m_in(in)
    {
    }

    std::unique_ptr<Select> parseSelect();
    ExprPtr parseExpr();
    std::unique_ptr<InsertStmt> parseInsert(); // after INSERT
    std::unique_ptr<UpdateStmt> parseUpdate(); // after UPDATE
    std::unique_ptr<DeleteStmt> parseDelete(); // after DELETE
    QStringList parseDottedName();
    // A data type as written, normalised ("VARCHAR2(20 CHAR)", "NUMBER(10,2)", "TIMESTAMP(6) WITH TIME ZONE").
    QString parseTypeName();

    static bool isReserved(const QString& word);

private:
    QueryTerm parseTerm();
    std::unique_ptr<SelectCore> parseCore();
    void parseFrom(SelectCore& core);
    TableRef parseTableRef(TableRef::Join join);
    QString parseOptionalAlias(bool allowAs);
    std::vector<OrderItem> parseOrderList();
    TargetTable parseTarget();

    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parseComparison();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parsePrimary();
    ExprPtr parseNameOrCall();
    ExprPtr parseCase();
    void parseCallArgs(Expr& call);
    void parseOver(Expr& call);
    ExprPtr finish(ExprPtr e, qsizetype start);

    TokenStream& m_in;
};

} // namespace platform::db::embedded
