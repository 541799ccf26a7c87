#pragma once

#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/sql/ast.h"
#include "platform/db/embedded/sql/usertypes.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace platform::db::embedded {

// A condition true for each row while the session's call is not cancelled, which keeps a DML statement undoable on
// its own: SQLite keeps a journal of a statement that writes many rows (an INSERT of a query, an UPDATE, a DELETE)
// and may fail part way, which a function call makes it expect. A full disk, want of memory or a cancel (the
// condition's ORA-01013 at the next row) then undoes the statement alone instead of the whole transaction.
inline const QString kKeepsStatementJournal = QStringLiteral("KL_NOT_CANCELLED()");

struct OutputColumn
{
    QString name;
    QString type; // Oracle type when known ("VARCHAR2(30)", "NUMBER", "DATE"), else empty
    // What a stored column allows (ColumnDef): it is left out of "*", or takes no value from INSERT and UPDATE.
    bool hidden = false;
    bool isVirtual = false;
    bool identityAlways = false;
    // A stored column's NOT NULL that its value keeps through the query: selected as it is, not outer-joined.
    bool notNull = false;
};

// An Oracle statement rewritten for SQLite.
struct Translation
{
    QString sql;
    QStringList bindNames; // the name bound to ?1, ?2, ...
    std::vector<OutputColumn> columns;
    bool forUpdate = false;
    bool noWait = false;
    int waitSeconds = -1; // FOR UPDATE WAIT n; -1 without it
    ObjectRef target; // the table a DML statement changes, or the single table of an updatable query
    bool throughView = false; // the DML changes `target` through a view
    // The text whose plan is the statement's when it differs from `sql`: an INSERT of a row of values, planned
    // without the one-row query it runs as.
    QString planSql;
    QSet<qint64> referenced; // the tables, views and functions a query reads
    // MERGE: statements run in order in place of `sql`; a check fails with its error when it returns a row.
    struct Step
    {
        QString sql;
        int errorOnRow = 0;
        bool counted = true; // its changed rows are the statement's rows
    };
    std::vector<Step> steps;
};

// Rewrites parsed queries and DML into SQLite SQL: names resolved to storage tables by the session's schema,
// synonyms and privileges; Oracle operators, pseudo-columns and outer joins turned into SQLite forms.
class Translator
{
public:
    Translator(const Catalog& catalog, const SessionIdentity& who, const QString& sourceText)
        : m_catalog(catalog)
        , m_who(who)
        , m_source(sourceText)
    {
    }

    // Names that no column of the statement has are offered to the binder (the variables of a PL/SQL block): a
    // bind name it gives stands for the name, so columns win over variables as in Oracle.
    // Describes a record or collection type declared in a package ("OWNER.PACKAGE.TYPE") as a user type.
    void setPackageTypes(std::function<std::optional<UserType>(const QString& declaration)> describe)
    {
        m_packageTypes = std::move(describe);
    }
    void setVariableBinder(std::function<QString(const QStringList& parts)> binder)
    {
        m_variableBinder = std::move(binder);
    }
    // Compiles an INVALID view the statement uses (by its object id) and tells whether it stands VALID then.
    void setViewCompiler(std::function<bool(qint64 viewId)> compiler) { m_viewCompiler = std::move(compiler); }
    // The values the statement's binds will take: a collection bound for TABLE() is read as the type it holds.
    void setBindValues(std::function<QVariant(const QString& name)> values) { m_bindValues = std::move(values); }
    // The session's NLS_DATE_FORMAT, which sizes TO_CHAR of a date written without a format.
    void setNlsDateFormat(const QString& format) { m_nlsDateFormat = format; }
    // The engine's own statement writing the rows of a checked one (a trigger may set any column of its row): the
    // privileges on single columns are not checked again.
    void skipColumnPrivileges() { m_checksColumnPrivileges = false; }
    // A view's query: the stored functions it calls run with the view owner's rights, not its reader's.
    void runCodeAs(const QString& owner) { m_codeOwner = owner; }

    Translation translate(const Select& select);
    Translation translate(const InsertStmt& insert);
    Translation translate(const UpdateStmt& update);
    Translation translate(const DeleteStmt& del);
    Translation translate(const MergeStmt& merge);

    // An expression over the columns of one table (defaults, check conditions), or over columns that
    // `columnSql` reads (of a source named `alias`).
    QString expression(const Expr& e, const std::vector<OutputColumn>& columns);
    QString expression(
        const Expr& e, const std::vector<OutputColumn>& columns, const QString& alias, const QStringList& columnSql);

    // Oracle's column heading of an unaliased select item: its text upper-cased without blanks.
    static QString heading(const QString& source);

private:
    struct Source
    {
        QString alias;
        bool aliasWritten = false; // the statement names the source by an alias of its own, even the table's name
        ObjectRef object; // id 0 for a subquery
        std::vector<OutputColumn> columns;
        // TABLE (collection): how each column is read from the element's row.
        QStringList columnSql;
        // TABLE (collection) and object tables: the element or row object VALUE (alias) gives, and its type.
        QString elementSql;
        QString elementType;
    };
    struct Scope
    {
        std::vector<Source> sources;
        const Scope* parent = nullptr;
        std::vector<std::pair<QString, std::vector<OutputColumn>>> ctes;
    };

    QString select(const Select& s, const Scope* parent, std::vector<OutputColumn>* out);
    QString term(const QueryTerm& t, Scope& scope, std::vector<OutputColumn>* out, const QString& limit);
    // A recursive WITH query with SEARCH or CYCLE, as two named queries of the WITH list (ORA-32039 without a column
    // list, ORA-32480 for a query that does not read itself).
    QString searchedRecursion(const CommonTable& cte, Scope& scope);
    // A recursive WITH query without SEARCH or CYCLE that runs the same way to find a row repeating an ancestor's
    // values (ORA-32044): one recursive member, and no clause that form cannot carry. ORA-32039 for a query that
    // reads itself without a column list.
    static bool guardedRecursion(const CommonTable& cte);
    // The ORDER BY of a query block, which the block applies itself when it numbers its rows with ROWNUM.
    struct PendingOrder
    {
        const std::vector<OrderItem>* items = nullptr;
        bool applied = false;
        bool siblings = false; // ORDER SIBLINGS BY
    };
    QString core(const SelectCore& c, Scope& scope, std::vector<OutputColumn>* out, const QString& limit,
        PendingOrder* order = nullptr);
    // The LIMIT that conditions on ROWNUM of a query block come to.
    // GROUP BY with ROLLUP, CUBE or GROUPING SETS: its grouping sets, and the query as one grouped query per set.
    std::vector<std::vector<const Expr*>> groupingSets(const SelectCore& c) const;
    QString groupedBySets(const SelectCore& c, Scope& scope, std::vector<OutputColumn>* out,
        const std::vector<std::vector<const Expr*>>& sets, PendingOrder* order);
    // ORA-00934, ORA-00937, ORA-00979 ... for expressions the block's grouping does not allow; how deep its aggregates
    // nest (grouping/).
    int checkGrouping(const SelectCore& c, const Scope& scope, const std::vector<OrderItem>* orderBy) const;
    // A block whose aggregates read aggregates of its groups: a query over the grouped query.
    QString aggregatesOfGroups(const SelectCore& c, const Scope& scope, std::vector<OutputColumn>* out);
    QString groupingKey(const Expr& e) const;
    QString rowNumLimit(const std::vector<const Expr*>& conditions, const Scope& scope);
    // The ORDER BY keys over the numbered inner query's columns; keys that are no select item join its items.
    QStringList numberedOrder(const std::vector<OrderItem>& orderBy, const std::vector<OutputColumn>& columns,
        const Scope& scope, QStringList& items);
    QString from(const SelectCore& c, Scope& scope, std::vector<const Expr*>& outerConds, QString& joinedWhere);
    // The columns "*" stands for over joined sources, each with the SQLite expression that reads it.
    std::vector<std::pair<QString, OutputColumn>> joinedColumns(const SelectCore& c, const Scope& scope) const;
    QString tableSource(const TableRef& ref, Scope& scope, const QString& privilege);
    // PIVOT as a grouped query with one conditional aggregate per value, UNPIVOT as a union of one query per column.
    QString pivotSource(const TableRef& ref, Scope& scope);
    QString pivotAggregate(const Expr& e, const QString& when) const;
    QString pivotXmlText(const PivotClause& p, const QStringList& groups, Scope& outer);
    // LATERAL (subquery), CROSS APPLY and OUTER APPLY: a subquery that reads the sources before it
    // (translatorcollections.cpp).
    QString lateralSource(const TableRef& ref, Scope& scope);
    // TABLE (collection): a row per element, with COLUMN_VALUE or the element's attributes as its columns.
    QString collectionSource(const TableRef& ref, Scope& scope);
    // The rows of the elements of the JSON array at `path` in the value of `sql`, elements of that type.
    QString elementSource(
        const TableRef& ref, Scope& scope, const QString& sql, const QString& path, const QString& elementType);
    // XMLTABLE: a row per node, read from a JSON array the XML functions build; XMLSEQUENCE (value) inside TABLE():
    // the JSON array of the value's top-level nodes (xmltranslation.cpp).
    QString xmlTableSource(const TableRef& ref, Scope& scope);
    QString xmlSequence(const Expr& call, const Scope& scope);
    // The declaration "OWNER.NAME" of the object or collection a translated expression gives, when the expression
    // alone does not tell: a stored function's result, or the value of a bind.
    QString storedTypeOf(const Expr& e, const QString& sql) const;
    // The rows of an object table are objects of its type, which VALUE (alias) and alias.method() read.
    void describeObjectRows(Source& source) const;
    // The object of a row of an object table or object view with these columns, read through the alias.
    static QString rowObjectSql(const UserType& type, const std::vector<OutputColumn>& columns, const QString& alias);
    // The source of the alias whose rows are objects (object tables, TABLE() of objects), or nullptr.
    const Source* objectRowSource(const QString& alias, const Scope& scope) const;
    // How a column of a source is read: by its name, or from a TABLE() source's element.
    static QString sourceColumn(const Source& source, size_t column);
    // A stored table's TIMESTAMP WITH LOCAL TIME ZONE column keeps the computer's wall clock; what reads it sees the
    // session's.
    static bool keepsOnComputerClock(const Source& source, const OutputColumn& column);
    static QString shownOnSessionClock(const Source& source, const OutputColumn& column, const QString& sql);
    // The rows of an object table or object view as REFs point to them: their type and the key columns that
    // identify them, none for a table whose rows have system-generated identifiers (translatorrefs.cpp).
    struct ReferencedRows
    {
        ObjectRef object;
        QString type;
        QStringList keyColumns;
    };
    ReferencedRows referencedRows(const ObjectRef& object) const;
    // The REF of the row the alias reads.
    static QString rowReference(const ReferencedRows& rows, const QString& alias);
    // The object a REF points to, NULL for a dangling REF; a REF declared "REF OWNER.NAME" is looked for only in
    // the object tables and views of the type and its subtypes.
    QString dereference(const QString& reference, const QString& declaration) const;
    // REF, DEREF, MAKE_REF and REFTOHEX: the SQL of the call, nullopt for any other call; and the type of its value.
    std::optional<QString> referenceFunction(const Expr& e, const Scope& scope);
    QString referenceType(const Expr& e, const Scope& scope) const;
    // ref IS [NOT] DANGLING.
    QString danglingTest(const Expr& e, const Scope& scope);
    // A type of the schema, or one declared in a package, that TABLE() reads.
    std::optional<UserType> rowsType(const QString& declaration) const;
    // CAST (MULTISET (query) AS type): the query's rows as the elements of a collection.
    QString multiset(const Expr& query, const UserType& type, const Scope& scope);
    // INSERT INTO TABLE(subquery): an element added to the nested table of the one row the subquery selects.
    Translation nestedTableInsert(const InsertStmt& insert);
    // The declaration a CAST names: "OWNER.NAME" for an object or collection type, else as written.
    QString castType(const QString& written) const;
    // TREAT (object AS type) and object IS OF (types): the test that an object is of the types or their subtypes.
    QString isOfTypes(const QString& object, const QStringList& types) const;
    // VALUE (alias): the element of a TABLE() source; nullopt for any other call.
    std::optional<std::pair<QString, QString>> elementValue(const Expr& e, const Scope& scope) const;
    // A query written here in Oracle's SQL, translated in place of a clause of the statement; it may call the
    // engine's functions named in `ownCalls`.
    QString translateText(
        const QString& text, const Scope* parent, std::vector<OutputColumn>* out, const QStringList& ownCalls = {});
    QString expr(const Expr& e, const Scope& scope);
    QString function(const Expr& e, const Scope& scope);
    QString column(const Expr& e, const Scope& scope);
    // The name a call that names a stored PL/SQL function (standalone or in a package) runs it by, qualified by
    // the schema it was found in; nullopt for any other call.
    std::optional<QStringList> storedFunction(const QStringList& parts) const;
    bool isStoredFunction(const QStringList& parts) const { return storedFunction(parts).has_value(); }
    // A call the statement's writer made of one of the engine's own functions: the call of a stored function of
    // that name, else ORA-00904.
    QString storedFunctionOfEngineName(const Expr& e, const Scope& scope);
    void refuseUnknownSchemaFunction(const QStringList& parts, const QString& sqlName) const;
    // alias.column[.attribute...].method(...) or type.method(...): the call of a member method with the object as
    // SELF, or of a static method; nullopt for any other call (ORA-00904 for a method the type does not have).
    std::optional<QString> typeMethodCall(const Expr& e, const Scope& scope);
    // An object comparison through the type's MAP or ORDER method; nullopt for = and <> of objects without one
    // (ORA-22950 for the other comparisons).
    std::optional<QString> objectComparison(
        const QString& op, const QString& type, const QString& left, const QString& right) const;
    // What ORDER BY sorts objects by: their MAP method's value (ORA-22950 without one).
    QString objectOrderKey(const QString& type, const QString& value) const;
    // The call of a method of an object type: a member method runs the body of the object's own type (a subtype's
    // overriding method) or of the nearest supertype that has it.
    QString methodCall(const QString& type, const QString& method, const QString& self, const QString& arguments) const;
    // The object or collection type a call names, whose constructor it is.
    std::optional<UserType> constructedType(const QStringList& parts) const;
    QString constructor(const UserType& type, const Expr& e, const Scope& scope);
    // alias.column.attribute[.attribute...]: the attribute of an object column, as SQL and as its declared type.
    std::optional<std::pair<QString, QString>> attribute(const QStringList& parts, const Scope& scope) const;
    // The attributes parts[first..] of an object of the type, read through REFs on the way: their SQL and type.
    std::pair<QString, QString> attributePath(
        QString sql, QString type, const QStringList& parts, qsizetype first) const;
    QString storedFunctionCall(const QStringList& name, const QString& arguments) const;
    // XMLTYPE values and the SQL/XML functions (xmltranslation.cpp): the SQL of a call, nullopt for a call that is
    // none of them; and the type of its value, empty likewise.
    std::optional<QString> xmlFunction(const Expr& e, const Scope& scope);
    // The functions of the library (functions/librarytranslation.cpp): the SQL of a call, nullopt for any other.
    std::optional<QString> libraryFunction(const Expr& e, const Scope& scope);
    // CAST (COLLECT (value) AS type): the group's values as the elements of a collection.
    QString collect(const Expr& call, const UserType& type, const Scope& scope);
    QString xmlType(const Expr& e, const Scope& scope) const;
    // The SQL/JSON functions and IS JSON (jsontranslation.cpp): the SQL of a call, nullopt for any other call; and
    // the type of its value, empty for a condition or another call.
    std::optional<QString> jsonFunction(const Expr& e, const Scope& scope);
    QString jsonType(const Expr& e) const;
    // alias.column.field... on a column checked IS JSON (jsontranslation.cpp): the SQL of the value the fields lead
    // to, nullopt for any other name.
    std::optional<QString> jsonFieldValue(const Expr& e, const Scope& scope);
    bool isJsonFieldValue(const Expr& e, const Scope& scope) const;
    // JSON_TABLE: a row per value its row path selects, with a column per path.
    QString jsonTableSource(const TableRef& ref, Scope& scope);
    // alias.column.method(...) on an XMLTYPE column.
    bool isXmlColumnMethod(const Expr& e, const Scope& scope) const;
    // A value as the text XML holds it (dates in the XML Schema form), and as XML content (text escaped).
    QString xmlText(const Expr& e, const Scope& scope);
    QString xmlContent(const Expr& e, const Scope& scope);
    // The 'name', value pairs of XMLFOREST or XMLATTRIBUTES (ORA-19208 for a value without a name).
    QString xmlNamedItems(const Expr& e, const Scope& scope, bool asText);
    QString orderList(const std::vector<OrderItem>& items, const Scope& scope);
    // The ORDER BY of a compound query, which names its columns by name or position: intervals in the order of
    // their lengths.
    QString compoundOrderList(
        const std::vector<OrderItem>& items, const Scope& scope, const std::vector<OutputColumn>& columns);
    // One ORDER BY item over the given key, with its direction and where its NULLs go.
    static QString orderedBy(const OrderItem& item, const QString& key);
    // REPLACE over a run of REPLACE calls nested in its first argument, as one call.
    QString replaceRun(const Expr& e, const Scope& scope);
    // CAST of a value (the cast's own, or its DEFAULT ... ON CONVERSION ERROR) with the format arguments given.
    QString castValue(const Expr& cast, const Expr& value, const QStringList& format, const Scope& scope);
    // TO_NUMBER, TO_DATE and their kind with DEFAULT ... ON CONVERSION ERROR.
    QString conversionWithDefault(const Expr& e, const Scope& scope);
    // NTH_VALUE, FIRST_VALUE, LAST_VALUE, LAG and LEAD with FROM LAST or IGNORE NULLS.
    QString navigationOverValues(const Expr& e, const Scope& scope);
    QString overClause(const WindowSpec& window, const Scope& scope);
    // The OVER clause of LISTAGG and of KEEP (DENSE_RANK ...), analytic over their whole partition: ORA-30487 for
    // an ORDER BY or a window in it; empty for the aggregate.
    QString partitionWindow(const Expr& e, const Scope& scope);
    QString orderKeys(const std::vector<OrderItem>& items, const Scope& scope);
    QString bind(const QString& name);
    QString args(const Expr& e, const Scope& scope, size_t from = 0);
    // A value a character function, LIKE or CAST to a text reads as a text: a number as Oracle converts it (TO_CHAR),
    // which neither SQLite's text of a REAL (0.5) nor the stored bytes of a long number are.
    QString characterArgument(const Expr& e, const Scope& scope);
    QString typeOf(const Expr& e, const Scope& scope) const;
    QString toCharType(const Expr& e, const Scope& scope) const;
    QString caseType(const Expr& e, const Scope& scope) const;
    QStringList typesOf(const std::vector<const Expr*>& exprs, const Scope& scope) const;
    // The SQL of NVL, NVL2, COALESCE, DECODE or CASE over intervals of several precisions with its values written at
    // the widest, which is its type; any other expression's SQL as it is.
    QString fittedChoice(const Expr& e, const Scope& scope, const QString& sql) const;
    // The most bytes an expression's value takes as text, where its type tells; and the sized VARCHAR2 of a
    // concatenation or of a function whose result is no longer than its text argument.
    std::optional<int> textLengthOf(const Expr& e, const Scope& scope) const;
    QString sizedTextType(const Expr& e, const Scope& scope) const;
    // A long run of "+" and "-" over numbers, or empty when the run is short or holds a date.
    QString numberSum(const Expr& e, const Scope& scope);
    // A comparison of two operands, with the conversions Oracle makes between their types.
    QString operation(const QString& op, const Expr& l, const Expr& r, const Scope& scope);
    // Whether an expression's value may be a number in the exact stored form of long numbers, which SQLite's own
    // ordering puts after all others; whether it is a whole number of 64 bits, which SQLite adds as it is.
    bool mayBeWideNumber(const Expr& e, const Scope& scope) const;
    bool isWholeNumber(const Expr& e, const Scope& scope) const;
    // Whether two dates or timestamps compare one with a time zone, one without.
    bool mixesZones(const Expr& a, const Expr& b, const Scope& scope) const;
    // Two texts compared as Oracle compares them: blank-padded when both are fixed-length (CHAR values and text
    // literals), as they are otherwise. A literal met with a stored CHAR column takes the column's length, which keeps
    // an index of the column of use; true for other padded pairs, which compare without their trailing blanks.
    struct TextOperand
    {
        const Expr& expr;
        QString type;
    };
    bool padComparedTexts(
        const TextOperand& l, QString& left, const TextOperand& r, QString& right, const Scope& scope) const;
    // A subject compared with each of several values (IN, DECODE, a CASE operand): the subject's SQL, without its
    // trailing blanks where a pair needs it, and the values' SQL in `valueSql`.
    QString comparedWithEach(
        const Expr& subject, const std::vector<const Expr*>& values, QStringList& valueSql, const Scope& scope);
    std::optional<QString> literalOfColumnLength(const Expr& literal, const Expr& column, const Scope& scope) const;
    // op ANY|ALL over a list or a subquery.
    QString quantified(const Expr& e, const Scope& scope);
    // A run of "*" and "/" that gives an interval, or empty; and the type of such a run.
    QString product(const Expr& e, const Scope& scope);
    QString productType(const Expr& e, const Scope& scope) const;
    const OutputColumn* findColumn(const QStringList& parts, const Scope& scope, const Source** owner = nullptr) const;
    // The source whose ROWID a name ([alias.]ROWID) gives: the one of that alias, or the only one of its query.
    static const Source* rowidOwner(const QStringList& parts, const Scope& scope);
    // An INVALID view compiles again on its first use; ORA-04063 for one that still has errors.
    void compileInvalidView(ObjectRef& object) const;
    // The object a name in the statement's text at that position stands for; a missing one's error points there.
    ObjectRef resolveAt(const QStringList& name, qsizetype position, const QString& privilege,
        Catalog::ColumnGrants columnGrants = Catalog::ColumnGrants::Refused);
    ObjectRef dmlTarget(
        const TargetTable& target, const QString& privilege, Scope& scope, const QStringList& written = {});
    // DML through a view changes the table under it and its views: each view's text, whether it has WITH CHECK
    // OPTION and its columns' names, the base table's view first.
    struct ViewLevel
    {
        ObjectRef view;
        QString text;
        bool checkOption = false;
        QStringList columnNames;
        QString joinAlias; // a join view: the name its query gives the table the statement writes
    };
    struct ViewTarget
    {
        ObjectRef base;
        std::vector<ViewLevel> levels;
    };
    // The view read over base columns: its columns, how each is read, the base column each is (empty for an
    // expression), the conditions of the rows it shows and those WITH CHECK OPTION holds a changed row to.
    struct ViewReading
    {
        std::vector<OutputColumn> columns;
        QStringList columnSql;
        QStringList baseColumns;
        QStringList conditions;
        QStringList checks;
    };
    // ORA-42399 for a view WITH READ ONLY, ORA-01732 for one whose rows are not a table's. The view the statement
    // names may join tables: the statement writes the key-preserved table whose columns it names (`written`, all of
    // the view's for an INSERT without a column list), or a DELETE the one key-preserved table (see JoinView).
    ViewTarget viewTarget(const ObjectRef& view, const QString& privilege, const QStringList& written) const;
    // The join view's level over the table it writes, read as `table` is, by a translator of the view's owner.
    ViewReading readJoinView(const ViewLevel& level, const ViewReading& table, Translator& translator) const;
    // The view over the base columns `baseColumn` gives the SQL of (stored columns or the values a change gives).
    ViewReading readView(const ViewTarget& target, const std::function<QString(const QString&)>& baseColumn) const;
    // The base column a DML statement names through its target: ORA-00904 for a name it does not have, ORA-01733
    // for a view's column that is an expression, and the errors of checkWritable.
    const OutputColumn* targetColumn(const QStringList& name, const Scope& scope, bool inserting) const;
    // ORA-01031 unless the user may insert into or update the column of the DML target as the statement names it.
    void requireColumnPrivilege(const QString& column, bool inserting) const;
    // Whether a view under DML or one under it has WITH CHECK OPTION; the condition that puts on a row whose base
    // columns `value` gives, or empty without one.
    bool hasViewCheck() const;
    QString viewCheck(const std::function<QString(const QString&)>& value) const;
    // The value a column not named by an INSERT takes: its default, else NULL.
    QString columnDefault(const ObjectRef& table, const QString& column);
    static bool isUpdatableQuery(const Select& s);
    // The values of an INSERT ... VALUES as their columns store them.
    QStringList insertValues(
        const std::vector<ExprPtr>& values, const std::vector<const OutputColumn*>& targets, const ObjectRef& table);
    // " WHERE ..." of an UPDATE or DELETE: its own condition and that of a partition-extended target or a view.
    QString targetWhere(const Expr* where, const QString& storage, const Scope& scope);
    // The condition a row of a partition-extended name meets, over the key columns `column` gives (ORA-14501 for a
    // table that is not partitioned, ORA-02149 for a partition it does not have).
    QString partitionCondition(
        const ObjectRef& table, const PartitionName& partition, const std::function<QString(const QString&)>& column);
    // A value as the column stores it (KL_FIT_* for the types that round, pad or limit what they hold).
    QString fitToColumn(const QString& value, const OutputColumn& column, const ObjectRef& table) const;
    // ORA-54013 / ORA-54017 for a virtual column, ORA-32795 / ORA-32796 for an identity column GENERATED ALWAYS.
    static void checkWritable(const OutputColumn& column, bool inserting);
    static OutputColumn storedColumn(const ColumnDef& c);

    const Catalog& m_catalog;
    const SessionIdentity& m_who;
    QString hierarchical(
        const SelectCore& c, Scope& scope, std::vector<OutputColumn>* out, const QString& limit, PendingOrder* order);
    // CONNECT BY over a join walks the joined rows, each source's columns under names of their own: the join as one
    // source, and in `filters` the WHERE conditions that filter the walked rows rather than join.
    QString joinedHierarchySource(const SelectCore& c, Scope& scope, std::vector<const Expr*>& filters);
    // Whether a source's columns are those of the rows a hierarchical query walks, and the name a walked row gives
    // such a column.
    bool isHierarchySource(const Source* owner, const Scope& scope) const;
    QString hierarchyColumnName(const Source& owner, const QString& column) const;

    QString m_source;
    QString m_nlsDateFormat;
    QHash<QString, QString>
        m_cteStorage; // WITH queries named otherwise in SQLite (recursive WITH with SEARCH or CYCLE)
    QString m_levelSql; // what LEVEL reads while a hierarchical query is translated
    bool m_inPrior = false;
    // While CONNECT BY is translated: the names of the parent and child rows when they are not the usual ones, the
    // tests of CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE, and the columns that carry path expressions.
    QString m_parentName;
    QString m_childName;
    QString m_leafSql;
    QString m_cycleSql;
    QHash<const Expr*, QString> m_hierarchyColumns;
    const Scope* m_joinedScope = nullptr; // CONNECT BY over a join: the scope of its sources
    // While one grouping set of ROLLUP, CUBE or GROUPING SETS is translated: its expressions and the grouping
    // expressions outside it (by their text).
    const std::vector<const Expr*>* m_groupingSet = nullptr;
    QStringList m_groupedAway;
    // GROUP_ID() of the grouping set being translated: how many sets before it group by the same expressions
    int m_groupId = 0;
    // An ORDER BY over grouping sets with keys no select item gives (GROUPING(), an aggregate): each set's query
    // computes them as extra columns, and the keys that order the sets' rows name those columns.
    const std::vector<OrderItem>* m_setOrder = nullptr;
    QStringList m_setOrderKeys;
    QStringList m_binds;
    QSet<qint64> m_referenced;
    QHash<qint64, const Expr*>
        m_nextValues; // by sequence: the NEXTVAL that takes a row's number, the others reading it
    int m_queryDepth = 0; // queries being translated, one inside another: NEXTVAL stays in the outermost
    bool m_distinctQuery = false; // ... and out of a SELECT DISTINCT
    std::function<QString(const QStringList& parts)> m_variableBinder;
    std::function<std::optional<UserType>(const QString& declaration)> m_packageTypes;
    std::function<bool(qint64 viewId)> m_viewCompiler;
    std::function<QVariant(const QString& name)> m_bindValues;
    bool m_changesRows = false; // the statement is DML, not a query
    QString m_targetPartition; // UPDATE and DELETE of a partition-extended name: the rows it takes
    std::optional<ViewTarget> m_targetView; // DML through a view
    ObjectRef m_privilegeTarget; // the table or view a DML statement names, which its privileges are granted on
    bool m_checksColumnPrivileges = true;
    QString m_codeOwner; // whose rights the stored functions run with; empty: the session's
    std::vector<OutputColumn> m_targetBaseColumns; // ... the columns of the table under it
    QStringList m_targetViewColumns; // ... and the base column each of the view's is (empty for an expression)
    QStringList m_targetRows; // ... the conditions of the rows it shows
    QSet<const Expr*> m_plainProducts; // runs of "*" and "/" known to give a number
};

} // namespace platform::db::embedded
