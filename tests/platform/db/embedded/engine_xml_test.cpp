/*
 * Checks how the embedded engine stores, queries and generates XML through SQL, comparing results
 * as text and failures by ORA number. Each test logs on, creates the tables it needs and fills
 * them, so it expects none of those names to exist yet. The first three tests load the same order
 * document through a bind variable, and the last builds XML from plain relational rows.
 * Expressions and row sources are mostly kept in lists and spliced into a fixed SELECT, so a new
 * case is usually one more entry. Code 3001 marks constructs the engine reports as unimplemented.
 */
#include "embeddedfixture.h"

#include "platform/db/query.h"

using namespace platform::db;

namespace {

// The expected values below depend on this exact text: two items for positions and repeated nodes,
// an escaped ampersand to tell text from markup, and a trailing comment node. It has no whitespace
// between elements, and one test compares the stored document with it character for character.
const char* const kOrder = "<po id=\"7\"><item no=\"1\"><name>Pen</name><qty>2</qty></item>"
                           "<item no=\"2\"><name>Ink &amp; nib</name><qty>5</qty></item><!--end--></po>";

} // namespace

// Follows XMLTYPE values from column declaration through insert and update to reading, both by SQL
// methods and by a Query field.
TEST_F(EmbeddedTest, XmlTypeColumnsKeepWellFormedDocuments)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE PO (ID NUMBER, DOC XMLTYPE, COPY SYS.XMLTYPE)");
    // The bare and the SYS-qualified spelling must be described alike, both with owner SYS, while
    // a built-in type such as NUMBER has a null owner.
    EXPECT_EQ(rows(*c,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_TYPE_OWNER, DATA_LENGTH FROM USER_TAB_COLUMNS "
                  "WHERE TABLE_NAME = 'PO' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "ID", "NUMBER", "<null>", "22" }, { "DOC", "XMLTYPE", "SYS", "2000" },
            { "COPY", "XMLTYPE", "SYS", "2000" } }));
    exec(*c, "INSERT INTO PO VALUES (1, XMLTYPE(:d), XMLTYPE.CREATEXML('<a>x</a>'))", { QString(kOrder) });
    // The second value is a plain string with no constructor, so the column itself has to turn it
    // into XML.
    exec(*c, "INSERT INTO PO VALUES (2, SYS.XMLTYPE.CREATEXML('<?xml version=\"1.0\"?><b/>'), '<c>text</c>')");
    exec(*c, "INSERT INTO PO (ID) VALUES (3)");
    // Text that is not a well-formed document is refused by the constructor and by the column.
    for (const char* bad : { "<a>", "plain text", "<a/><b/>", "<a></b>", "<a x=1/>" }) {
        // Every attempt can reuse ID 4 because none may leave a row; the SELECT further down would
        // show one that did.
        EXPECT_EQ(
            oraCode([&] { exec(*c, "INSERT INTO PO (ID, DOC) VALUES (4, XMLTYPE(:t))", { QString(bad) }); }), 31011)
            << bad;
    }
    // Assignment in an UPDATE is held to the same rule as an INSERT, and row 1 must still read
    // <a>x</a> afterwards.
    EXPECT_EQ(oraCode([&] { exec(*c, "UPDATE PO SET COPY = 'no markup' WHERE ID = 1"); }), 31011);
    // Documents come back as written, with the XML declaration, the &amp; escape and the comment
    // intact. Row 3 shows that the methods give null on a null value instead of raising an error.
    EXPECT_EQ(rows(*c, "SELECT P.ID, P.DOC.GETCLOBVAL(), P.COPY.GETSTRINGVAL() FROM PO P ORDER BY ID"),
        (QList<QStringList> { { "1", kOrder, "<a>x</a>" }, { "2", "<?xml version=\"1.0\"?><b/>", "<c>text</c>" },
            { "3", "<null>", "<null>" } }));

    // The data layer shows the value as its text.
    Query q(c.get());
    // The query only borrows the connection through a raw pointer; being declared after c, it is
    // destroyed before it.
    q.setSql("SELECT COPY FROM PO WHERE ID = 1");
    q.open();
    EXPECT_EQ(q.field(0).info().typeName, "XMLTYPE");
    EXPECT_EQ(q.field(0).asString(), "<a>x</a>");
}

// Runs XPath through the SQL functions, the XMLTYPE methods and the XMLQUERY family against a
// single stored order.
TEST_F(EmbeddedTest, XPathFunctionsReadIntoXmlValues)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE PO (DOC XMLTYPE)");
    exec(*c, "INSERT INTO PO VALUES (XMLTYPE(:d))", { QString(kOrder) });
    // EXTRACTVALUE gives the unescaped value of one node (Ink & nib), while EXTRACT and XMLQUERY
    // give XML, where the escape stays. Several matched text nodes are joined without a separator:
    // the quantities 2 and 5 become "25", which GETNUMBERVAL reads as one number. No match gives
    // null.
    const QList<QPair<QString, QString>> cases = {
        { "EXTRACTVALUE(DOC, '/po/@id')", "7" },
        { "EXTRACTVALUE(DOC, '/po/item[2]/name')", "Ink & nib" },
        { "EXTRACTVALUE(DOC, '/po/item[@no=\"2\"]/qty')", "5" },
        { "EXTRACTVALUE(DOC, '//item[name=''Pen'']/@no')", "1" },
        { "EXTRACTVALUE(DOC, '/po/missing')", "<null>" },
        { "EXTRACT(DOC, '/po/item[1]/name').GETSTRINGVAL()", "<name>Pen</name>" },
        { "EXTRACT(DOC, '//name/text()').GETSTRINGVAL()", "PenInk &amp; nib" },
        { "EXTRACT(DOC, '/po/item[last()]/*[1]')", "<name>Ink &amp; nib</name>" },
        { "EXTRACT(DOC, '/po/comment()')", "<!--end-->" },
        { "P.DOC.EXTRACT('/po/item/qty/text()').GETNUMBERVAL()", "25" },
        { "EXISTSNODE(DOC, '/po/item[qty > 3 and @no = 2]')", "1" },
        { "EXISTSNODE(DOC, '/po/item[qty > 9]')", "0" },
        { "P.DOC.EXISTSNODE('//qty/parent::item[@no = 1]')", "1" },
        { "XMLQUERY('/po/item[2]/qty' PASSING DOC RETURNING CONTENT)", "<qty>5</qty>" },
        { "XMLQUERY('$d/po/item/name/text()' PASSING BY VALUE P.DOC AS \"d\" RETURNING CONTENT)", "PenInk &amp; nib" },
        { "XMLCAST(XMLQUERY('/po/item[1]/qty' PASSING DOC RETURNING CONTENT) AS NUMBER) + 1", "3" },
        { "CASE WHEN XMLEXISTS('/po[@id=\"7\"]' PASSING DOC) THEN 'Y' ELSE 'N' END", "Y" },
    };
    // The table is aliased P because method calls such as P.DOC.EXTRACT go through the alias,
    // while the functions name DOC directly.
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(value(*c, "SELECT " + expression + " FROM PO P"), expected) << expression.toStdString();
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM PO WHERE EXTRACTVALUE(DOC, '/po/item[1]/qty') = '2'"), "1");

    // EXTRACTVALUE needs a single node holding only text: two names, or an item with child
    // elements, give 19025. A path that does not parse, or one that yields a number instead of
    // nodes as count() does, gives 31013.
    const QList<QPair<QString, int>> errors = {
        { "EXTRACTVALUE(DOC, '/po/item/name')", 19025 },
        { "EXTRACTVALUE(DOC, '/po/item[1]')", 19025 },
        { "EXTRACT(DOC, '/po[')", 31013 },
        { "EXTRACT(DOC, 'count(/po)')", 31013 },
        { "XMLQUERY('for $i in /po/item return $i' PASSING DOC RETURNING CONTENT)", 3001 },
        { "P.DOC.TRANSFORM(NULL)", 3001 },
        { "UPDATEXML(DOC, '/po/@id', '8')", 3001 },
    };
    // The init-capture gives the lambda an ordinary reference, since capturing a structured
    // binding directly is not allowed before C++20.
    for (const auto& [expression, code] : errors)
        EXPECT_EQ(oraCode([&, &expression = expression] { value(*c, "SELECT " + expression + " FROM PO P"); }), code)
            << expression.toStdString();
    EXPECT_TRUE(errorText([&] {
        exec(*c, "BEGIN DBMS_XDB.CREATEFOLDER('/public/po'); END;");
    }).contains("unimplemented feature: the XML DB repository (DBMS_XDB.CREATEFOLDER)"));
    // The same FLWOR expression refused in XMLQUERY above must also be refused as the row source
    // of XMLTABLE.
    EXPECT_EQ(oraCode([&] {
        rows(*c,
            "SELECT X.N FROM PO P, XMLTABLE('for $i in /po/item return $i' PASSING P.DOC "
            "COLUMNS N VARCHAR2(9) PATH 'name') X");
    }),
        3001);
}

// Here XML becomes relational rows: the row path yields one row per matched node, and each column
// path is then evaluated from that node.
TEST_F(EmbeddedTest, XmlTableAndXmlSequenceMakeRowsOfNodes)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE PO (ID NUMBER, DOC XMLTYPE)");
    exec(*c, "INSERT INTO PO VALUES (1, XMLTYPE(:d))", { QString(kOrder) });
    // Rows 2 and 3, an order without items and a null document, must add no rows to a join with
    // XMLTABLE; the count over P.ID > 1 expects 0.
    exec(*c, "INSERT INTO PO VALUES (2, XMLTYPE('<po id=\"8\"/>'))");
    exec(*c, "INSERT INTO PO VALUES (3, NULL)");
    // XMLTABLE and XMLSEQUENCE read P.DOC from the table to their left, so they run once per
    // order. Queries without ORDER BY expect nodes in document order. Column values are converted
    // to the declared type, so 12.50 as NUMBER plus 1 gives 13.5.
    const QList<QPair<QString, QList<QStringList>>> cases = {
        // columns by relative paths, one without PATH reading the element of its own name, one reaching the parent
        { "SELECT P.ID, X.* FROM PO P, XMLTABLE('/po/item' PASSING P.DOC COLUMNS NO NUMBER PATH '@no', "
          "\"name\" VARCHAR2(20), QTY NUMBER PATH 'qty', PO_ID NUMBER PATH '../@id') X ORDER BY P.ID, X.NO",
            { { "1", "1", "Pen", "2", "7" }, { "1", "2", "Ink & nib", "5", "7" } } },
        { "SELECT X.SEQ, X.COLOR, X.ITEM FROM PO P, XMLTABLE('/po/item' PASSING P.DOC COLUMNS SEQ FOR ORDINALITY, "
          "COLOR VARCHAR2(9) PATH 'color' DEFAULT 'none', ITEM XMLTYPE PATH 'name') X WHERE P.ID = 1",
            { { "1", "none", "<name>Pen</name>" }, { "2", "none", "<name>Ink &amp; nib</name>" } } },
        // without COLUMNS: each node as the XMLTYPE COLUMN_VALUE
        { "SELECT X.COLUMN_VALUE FROM PO P, XMLTABLE('/po/item/qty' PASSING P.DOC) X",
            { { "<qty>2</qty>" }, { "<qty>5</qty>" } } },
        { "SELECT X.N FROM PO P, XMLTABLE('$d/po/item[qty > 3]' PASSING P.DOC AS \"d\" "
          "COLUMNS N VARCHAR2(20) PATH 'name') X",
            { { "Ink & nib" } } },
        { "SELECT COUNT(*) FROM PO P, XMLTABLE('/po/item' PASSING P.DOC) X WHERE P.ID > 1", { { "0" } } },
        { "SELECT TO_CHAR(X.D, 'YYYY-MM-DD'), X.N + 1 FROM XMLTABLE('/r' PASSING "
          "XMLTYPE('<r><d>2024-02-29</d><n>12.50</n></r>') COLUMNS D DATE PATH 'd', N NUMBER PATH 'n') X",
            { { "2024-02-29", "13.5" } } },
        // names in namespaces match by URI whatever their prefix in the document
        { "SELECT X.V, X.K FROM XMLTABLE(XMLNAMESPACES(DEFAULT 'urn:a', 'urn:b' AS \"p\"), '/r/e' PASSING "
          "XMLTYPE('<r xmlns=\"urn:a\" xmlns:b=\"urn:b\"><e b:k=\"1\">x</e><b:e>y</b:e></r>') "
          "COLUMNS V VARCHAR2(5) PATH '.', K NUMBER PATH '@p:k') X",
            { { "x", "1" } } },
        { "SELECT X.COLUMN_VALUE FROM XMLTABLE(XMLNAMESPACES('urn:b' AS \"q\"), '//q:e' PASSING "
          "XMLTYPE('<r xmlns=\"urn:a\" xmlns:b=\"urn:b\"><e>x</e><b:e>y</b:e></r>')) X",
            { { "<b:e>y</b:e>" } } },
        // XMLSEQUENCE: the top-level nodes of a value, as rows of TABLE()
        { "SELECT EXTRACTVALUE(VALUE(T), '/item/name') FROM PO P, TABLE(XMLSEQUENCE(EXTRACT(P.DOC, '/po/item'))) T",
            { { "Pen" }, { "Ink & nib" } } },
        { "SELECT T.COLUMN_VALUE FROM TABLE(XMLSEQUENCE(EXTRACT(XMLTYPE('<a><b>1</b><b>2</b></a>'), '/a/b'))) T",
            { { "<b>1</b>" }, { "<b>2</b>" } } },
        { "SELECT COUNT(*) FROM PO P, TABLE(XMLSEQUENCE(EXTRACT(P.DOC, '/po/none'))) T", { { "0" } } },
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(rows(*c, query), expected) << query.toStdString();

    // A scalar column takes at most one node: the single /po row finds two item/name nodes, hence
    // 19279. A prefix missing from XMLNAMESPACES, like q here, is reported as a bad path.
    const QList<QPair<QString, int>> errors = {
        { "XMLTABLE('/po' PASSING P.DOC COLUMNS N VARCHAR2(20) PATH 'item/name') X", 19279 },
        { "XMLTABLE('/po' PASSING P.DOC COLUMNS N VARCHAR2(20) PATH 'item[') X", 31013 },
        { "XMLTABLE(XMLNAMESPACES('urn:b' AS \"p\"), '/po' PASSING P.DOC COLUMNS N VARCHAR2(20) PATH 'q:name') X",
            31013 },
        { "XMLTABLE('/po' PASSING P.DOC COLUMNS N INTERVAL DAY TO SECOND PATH '@id') X", 3001 },
    };
    // Restricting to P.ID = 1 picks the order with two items, which the 19279 case needs.
    for (const auto& [source, code] : errors)
        EXPECT_EQ(
            oraCode([&, &source = source] { rows(*c, "SELECT COUNT(*) FROM PO P, " + source + " WHERE P.ID = 1"); }),
            code)
            << source.toStdString();
    // Outside TABLE() the sequence has no supported form as a plain select value.
    EXPECT_EQ(oraCode([&] { rows(*c, "SELECT XMLSEQUENCE(DOC) FROM PO"); }), 3001);
}

// Goes the other way, from rows and scalars to XML, then stores the result and reads it back by
// XPath.
TEST_F(EmbeddedTest, XmlIsBuiltFromRows)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE STAFF (ID NUMBER, NAME VARCHAR2(20), DEPT NUMBER, HIRED DATE, RATE NUMBER)");
    exec(*c, "INSERT INTO STAFF VALUES (1, 'Ann', 10, DATE '2024-01-15', 0.5)");
    exec(*c, "INSERT INTO STAFF VALUES (2, 'Bob & Co', 10, NULL, NULL)");
    exec(*c, "INSERT INTO STAFF VALUES (3, 'Cy', 20, NULL, 2)");
    // Null values leave out their attribute or element altogether, as rows 2 and 3 show. A column
    // without an alias lends its upper-case name, dates are written as YYYY-MM-DD, and 0.5 appears
    // as .5.
    EXPECT_EQ(rows(*c,
                  "SELECT XMLELEMENT(\"Emp\", XMLATTRIBUTES(S.ID AS \"id\", S.NAME, S.RATE), "
                  "XMLFOREST(S.NAME AS \"name\", S.HIRED AS \"hired\", S.RATE)) FROM STAFF S ORDER BY ID"),
        (QList<QStringList> {
            { "<Emp id=\"1\" NAME=\"Ann\" RATE=\".5\"><name>Ann</name><hired>2024-01-15</hired><RATE>.5</RATE></Emp>" },
            { "<Emp id=\"2\" NAME=\"Bob &amp; Co\"><name>Bob &amp; Co</name></Emp>" },
            { "<Emp id=\"3\" NAME=\"Cy\" RATE=\"2\"><name>Cy</name><RATE>2</RATE></Emp>" } }));
    // The descending order inside XMLAGG puts Bob & Co before Ann within department 10; the outer
    // ORDER BY only arranges the departments.
    EXPECT_EQ(rows(*c,
                  "SELECT XMLELEMENT(\"Dept\", XMLATTRIBUTES(DEPT AS \"no\"), XMLAGG(XMLELEMENT(\"E\", NAME) "
                  "ORDER BY NAME DESC)).GETCLOBVAL() FROM STAFF GROUP BY DEPT ORDER BY DEPT"),
        (QList<QStringList> {
            { "<Dept no=\"10\"><E>Bob &amp; Co</E><E>Ann</E></Dept>" }, { "<Dept no=\"20\"><E>Cy</E></Dept>" } }));
    // Strings are escaped as text while nested XML is inserted as markup, so 'x<y' and the b
    // element differ within one call. An unquoted element name folds to upper case (e gives E).
    // XMLCONCAT skips nulls, and a forest of only nulls is itself null.
    const QList<QPair<QString, QString>> cases = {
        { "XMLELEMENT(NAME \"a\")", "<a></a>" },
        { "XMLELEMENT(e, 'x<y', XMLELEMENT(\"b\", 1))", "<E>x&lt;y<b>1</b></E>" },
        { "XMLELEMENT(EVALNAME 'n' || 2, 'v')", "<n2>v</n2>" },
        { "XMLCONCAT(XMLELEMENT(\"a\", 1), NULL, XMLELEMENT(\"b\", 2))", "<a>1</a><b>2</b>" },
        { "XMLFOREST(NULL AS \"a\", NULL AS \"b\")", "<null>" },
        { "XMLSERIALIZE(CONTENT XMLELEMENT(\"a\", 'x') AS VARCHAR2(20))", "<a>x</a>" },
        { "XMLSERIALIZE(DOCUMENT XMLTYPE('<a><b>1</b><c/></a>') AS CLOB INDENT SIZE = 2)",
            "<a>\n  <b>1</b>\n  <c/>\n</a>" },
        { "XMLPARSE(CONTENT '<a/><b/>')", "<a/><b/>" },
        { "XMLCOMMENT('note')", "<!--note-->" },
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(value(*c, "SELECT " + expression + " FROM DUAL"), expected) << expression.toStdString();

    // An expression that is not a plain column needs an alias to name its element or attribute,
    // hence 19208. <a>x</a> has 8 characters and cannot fit VARCHAR2(5), which gives 19011.
    // DOCUMENT demands a single root, although CONTENT accepts the same two elements above.
    const QList<QPair<QString, int>> errors = {
        { "XMLFOREST(1 + 1)", 19208 },
        { "XMLELEMENT(\"a\", XMLATTRIBUTES(UPPER('x')))", 19208 },
        { "XMLSERIALIZE(CONTENT XMLELEMENT(\"a\", 'x') AS VARCHAR2(5))", 19011 },
        { "XMLSERIALIZE(DOCUMENT XMLPARSE(CONTENT '<a/><b/>'))", 31011 },
        { "XMLPARSE(DOCUMENT '<a/><b/>')", 31011 },
        { "XMLROOT(XMLTYPE('<a/>'), VERSION '1.0')", 3001 },
    };
    for (const auto& [expression, code] : errors)
        EXPECT_EQ(oraCode([&, &expression = expression] { value(*c, "SELECT " + expression + " FROM DUAL"); }), code)
            << expression.toStdString();
    // Generated XML goes into an XMLTYPE column as it is.
    exec(*c, "CREATE TABLE DOCS (DOC XMLTYPE)");
    exec(*c, "INSERT INTO DOCS SELECT XMLELEMENT(\"s\", XMLFOREST(NAME AS \"n\")) FROM STAFF WHERE ID = 1");
    EXPECT_EQ(value(*c, "SELECT EXTRACTVALUE(DOC, '/s/n') FROM DOCS"), "Ann");
}
