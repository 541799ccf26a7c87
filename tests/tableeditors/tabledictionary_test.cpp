#include "editorfixture.h"

#include "tableeditors/table/tabledictionary.h"

namespace {

QStringList entryTexts(const QList<TTableEntry>& entries)
{
    QStringList texts;
    for (const TTableEntry& entry : entries)
        texts.append(QStringList { entry.Name, entry.Type, entry.Parameter, entry.Status, entry.Owner }.join(u'|'));
    return texts;
}

} // namespace

class TableDictionaryTest : public EditorTest
{
};

TEST_F(TableDictionaryTest, ReadsScottEmpAsTheDictionaryHoldsIt)
{
    TfrmObject* window = scott();
    TTableDictionary dictionary(*window);
    const std::optional<TTableDefinition> table = dictionary.Read("SCOTT", "EMP");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Comment, "社員");
    QStringList columns;
    for (const TTableColumn& c : table->Columns) {
        columns.append(QStringList {
            c.Name, c.Type, c.Length, c.NotNull ? "1" : "", c.Default, c.Comment, QString::number(c.LoadPosition) }
                           .join(u'|'));
    }
    EXPECT_EQ(columns,
        QStringList({ "EMPNO|NUMBER|4,0|1||社員番号|1", "ENAME|VARCHAR2|10|||社員名|2", "JOB|VARCHAR2|9||||3",
            "MGR|NUMBER|4,0||||4", "HIREDATE|DATE|||||5", "SAL|NUMBER|7,2|||給与|6", "COMM|NUMBER|7,2||||7",
            "DEPTNO|NUMBER|2,0||||8" }));
    EXPECT_EQ(entryTexts(table->Constraints),
        QStringList({ "PK_EMP|PRIMARY KEY|(EMPNO)|ENABLED|", "CK_EMP_SAL|CHECK|(SAL > 0)|ENABLED|",
            "FK_DEPTNO|FOREIGN KEY|(DEPTNO) REFERENCES SCOTT.DEPT (DEPTNO)|ENABLED|SCOTT" }));
    EXPECT_EQ(entryTexts(table->Indexes),
        QStringList({ "IX_EMP_DEPTNO|NONUNIQUE INDEX|DEPTNO|VISIBLE|SCOTT",
            "IX_EMP_ENAME|NONUNIQUE INDEX|ENAME|VISIBLE|SCOTT" }));
    EXPECT_EQ(entryTexts(table->Triggers), QStringList({ "TRG_EMP_SAL|TRIGGER||ENABLED|SCOTT" }));
    EXPECT_EQ(table->PrimaryKey, QStringList({ "EMPNO" }));
    EXPECT_EQ(table->Storage.Segment.Tablespace, "USERS");
    EXPECT_FALSE(table->Nested);

    EXPECT_FALSE(dictionary.Read("SCOTT", "NO_SUCH_TABLE"));
}

TEST_F(TableDictionaryTest, ShowsEachColumnKindAndListsOnlyUserNamedNotNullChecks)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TABLE T_KINDS (ID NUMBER(10) NOT NULL, CODE VARCHAR2(20 CHAR), NAME NVARCHAR2(10), "
                       "F FLOAT, R RAW(16), N NUMBER, CREATED DATE DEFAULT SYSDATE, NOTE VARCHAR2(10) DEFAULT NULL, "
                       "TS TIMESTAMP(6), Q VARCHAR2(5) CONSTRAINT NN_Q CHECK (Q IS NOT NULL), "
                       "CONSTRAINT UK_KINDS UNIQUE (CODE, NAME))");
    const std::optional<TTableDefinition> table = TTableDictionary(*window).Read("SCOTT", "T_KINDS");
    ASSERT_TRUE(table);
    struct Case
    {
        QString name, type, length, defaultText;
        bool notNull;
    };
    const Case cases[] = {
        { "ID", "NUMBER", "10,0", "", true },
        // SCOTT may not read the parameters: his session's length semantics (BYTE) gives the suffix
        { "CODE", "VARCHAR2", "20 CHAR", "", false },
        { "NAME", "NVARCHAR2", "10", "", false },
        { "F", "FLOAT", "126", "", false },
        { "R", "RAW", "16", "", false },
        { "N", "NUMBER", "", "", false },
        { "CREATED", "DATE", "", "SYSDATE", false },
        { "NOTE", "VARCHAR2", "10", "", false },
        { "TS", "TIMESTAMP(6)", "", "", false },
        { "Q", "VARCHAR2", "5", "", false },
    };
    ASSERT_EQ(table->Columns.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TTableColumn& column = table->Columns[int(i)];
        SCOPED_TRACE(cases[i].name.toStdString());
        EXPECT_EQ(column.Name, cases[i].name);
        EXPECT_EQ(column.Type, cases[i].type);
        EXPECT_EQ(column.Length, cases[i].length);
        EXPECT_EQ(column.Default, cases[i].defaultText);
        EXPECT_EQ(column.NotNull, cases[i].notNull);
    }
    EXPECT_EQ(entryTexts(table->Constraints),
        QStringList({ "NN_Q|CHECK|(Q IS NOT NULL)|ENABLED|", "UK_KINDS|UNIQUE|(CODE, NAME)|ENABLED|" }));
    EXPECT_TRUE(table->Indexes.isEmpty());
    EXPECT_TRUE(table->PrimaryKey.isEmpty());

    // a session that reads BYTE semantics marks the character-semantics column
    const std::optional<TTableDefinition> seenByDba = TTableDictionary(*kladmin()).Read("SCOTT", "T_KINDS");
    ASSERT_TRUE(seenByDba);
    EXPECT_EQ(seenByDba->Columns[1].Length, "20 CHAR");
    EXPECT_EQ(seenByDba->Columns[7].Length, "10");
}

TEST_F(TableDictionaryTest, ReadsGrantsAndReferencesOfExactlyTheNamedTable)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TABLE T_1 (ID NUMBER PRIMARY KEY)");
    window->ExecuteSQL("CREATE TABLE TX1 (ID NUMBER PRIMARY KEY)");
    window->ExecuteSQL("CREATE TABLE T_CHILD (ID NUMBER CONSTRAINT FK_CHILD REFERENCES T_1)");
    window->ExecuteSQL("GRANT SELECT, UPDATE ON T_1 TO SALES WITH GRANT OPTION");
    window->ExecuteSQL("GRANT DELETE ON TX1 TO SALES");
    TTableDictionary dictionary(*window);
    const QList<TTableGrant> grants = dictionary.ReadGrants("SCOTT", "T_1");
    QStringList texts;
    for (const TTableGrant& grant : grants)
        texts.append(grant.Grantee + u' ' + grant.Privilege + (grant.Grantable ? " YES" : " NO"));
    texts.sort();
    EXPECT_EQ(texts, QStringList({ "SALES SELECT YES", "SALES UPDATE YES" }));
    EXPECT_EQ(dictionary.ReadReferencingConstraints("SCOTT", "T_1"),
        QList<TReferencingConstraint>({ { "SCOTT", "FK_CHILD" } }));
    EXPECT_TRUE(dictionary.ReadReferencingConstraints("SCOTT", "TX1").isEmpty());
}

TEST_F(TableDictionaryTest, ReadsTheLobSegmentsOfTheTable)
{
    TfrmObject* window = sales();
    TTableDictionary dictionary(*window);
    const QList<TLobStorage> lobs = dictionary.ReadLobStorage("SALES", "ORDERS");
    ASSERT_EQ(lobs.size(), 1);
    EXPECT_EQ(lobs[0].Column, "NOTE");
    EXPECT_TRUE(lobs[0].Segment.startsWith("SYS_LOB"));
    EXPECT_TRUE(lobs[0].IndexName.startsWith("SYS_IL"));
    EXPECT_EQ(lobs[0].Tablespace, "USERS");
    EXPECT_TRUE(lobs[0].InRow);
    EXPECT_EQ(lobs[0].Initial, "104");
    EXPECT_TRUE(dictionary.ReadLobStorage("SALES", "CUSTOMERS").isEmpty());
    EXPECT_TRUE(dictionary.ReadNestedTables("SALES", "ORDERS").isEmpty());
}

TEST_F(TableDictionaryTest, ReadsAnIndexOrganizedTableWithItsOverflow)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TABLE T_IOT (ID NUMBER, NAME VARCHAR2(30), NOTE VARCHAR2(400), CONSTRAINT PK_T_IOT "
                       "PRIMARY KEY (ID)) ORGANIZATION INDEX PCTFREE 15 PCTTHRESHOLD 20 INCLUDING NAME OVERFLOW "
                       "TABLESPACE SYSTEM PCTFREE 30 PCTUSED 50");
    const std::optional<TTableDefinition> table = TTableDictionary(*window).Read("SCOTT", "T_IOT");
    ASSERT_TRUE(table);
    const TTableStorage& storage = table->Storage;
    EXPECT_EQ(storage.Type, ptIndexOrganized);
    EXPECT_TRUE(storage.OverFlow);
    EXPECT_FALSE(storage.Mapping);
    EXPECT_EQ(storage.PctThreshold, "20");
    EXPECT_EQ(storage.Segment.PctFree, "15");
    EXPECT_EQ(storage.Segment.Tablespace, "USERS");
    EXPECT_EQ(storage.Overflow.Tablespace, "SYSTEM");
    EXPECT_EQ(storage.Overflow.PctFree, "30");
    EXPECT_EQ(storage.OverflowPctUsed, "50");
}
