#include "schemafixture.h"

#include "tableeditors/editor/scriptgenerators.h"

#include <QBuffer>
#include <QRegularExpression>

namespace {

// The statement heads of a script (CREATE, ON, INSERT INTO, GRANT, COMMENT, ALTER lines): the lines that name
// the scripted object or its table.
QStringList statementHeads(const QString& script)
{
    static const QRegularExpression head(QStringLiteral("^(CREATE|ON|INSERT INTO|GRANT|COMMENT ON|ALTER)\\b"));
    QStringList heads;
    for (const QString& line : script.split(QStringLiteral("\r\n"))) {
        if (head.match(line).hasMatch())
            heads.append(line);
    }
    return heads;
}

QString scriptOf(TfrmObject& window, int kind, const QString& name)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (kind == 0)
        window.OutputGrant(QStringLiteral("SCOTT"), name, buffer);
    else
        window.OutputScript(kind, QStringLiteral("SCOTT"), name, buffer);
    const QByteArray bytes = buffer.data();
    return kind == 0 ? QString::fromUtf8(bytes)
                     : QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

class ScriptPrefixTest : public SchemaEditorTest
{
protected:
    void SetUp() override
    {
        SchemaEditorTest::SetUp();
        RegisterTableScriptGenerators(connectionsHooks());
    }
};

// Every generator follows one rule for the schema of the scripted object: option 0 always writes it, option 1 only
// when it is not the logon user's schema (however the user name was typed), 2 (the object's own schema) and 3
// never; the table a script names besides its object follows the same rule.
TEST_F(ScriptPrefixTest, EveryKindWritesTheSchemaByTheOwnerOption)
{
    TfrmObject* admin = open(QStringLiteral("kladmin"), QStringLiteral("kladmin"));
    admin->ExecuteSQL("CREATE MATERIALIZED VIEW SCOTT.EMP_MV AS SELECT EMPNO, ENAME FROM SCOTT.EMP");
    admin->ExecuteSQL("GRANT SELECT ON SCOTT.EMP TO SALES");
    TfrmObject* owner = open(QStringLiteral("scott"), QStringLiteral("tiger"));
    GlobalScriptOption.Insert = true;
    GlobalScriptOption.InsertMode = 0;
    GlobalScriptOption.OneScript = true;

    const struct
    {
        int kind;
        QString name;
    } objects[] = { { 45, "DEPT" }, { 46, "IX_EMP_DEPTNO" }, { 47, "EMP_DEPT_V" }, { 58, "EMP_SEQ" },
        { 57, "TRG_EMP_SAL" }, { 61, "EMP_MV" }, { 66, "CK_EMP_SAL" }, { 0, "EMP" } };
    for (TfrmObject* window : { owner, admin }) {
        const bool loggedOnAsOwner = window == owner;
        for (int option = 0; option <= 3; ++option) {
            GlobalScriptOption.Owner = option;
            const bool qualified = option == 0 || (option == 1 && !loggedOnAsOwner);
            for (const auto& object : objects) {
                const QStringList heads = statementHeads(scriptOf(*window, object.kind, object.name));
                SCOPED_TRACE(QString("kind %1 %2, option %3, logged on as %4:\n%5")
                                 .arg(object.kind)
                                 .arg(object.name)
                                 .arg(option)
                                 .arg(loggedOnAsOwner ? "SCOTT" : "KLADMIN")
                                 .arg(heads.join('\n'))
                                 .toStdString());
                ASSERT_FALSE(heads.isEmpty());
                for (const QString& line : heads)
                    EXPECT_EQ(line.contains("SCOTT."), qualified) << line.toStdString();
            }
        }
    }
}
