#include "securityeditors/java/fjavac.h"

#include "controls/klstdctl.h"
#include "platform/db/query.h"

#include <QFormLayout>
#include <QScopeGuard>

namespace {

namespace fjavacsql {
// A class loaded from a file is named after it, with the case the class file gives it.
const QString JavaClass = QStringLiteral("SELECT OBJECT_NAME || '.class' FROM ALL_OBJECTS WHERE OWNER = :OWNER AND "
                                         "OBJECT_NAME = :NAME AND OBJECT_TYPE = 'JAVA CLASS'");
// The classes of the schema so far, and the class a load made after them: the class file names it ("demo/Third"),
// whatever the file is called.
const QString LastClassId = QStringLiteral("SELECT NVL(MAX(OBJECT_ID), 0) FROM ALL_OBJECTS WHERE OWNER = NVL(:OWNER, "
                                           "USER) AND OBJECT_TYPE = 'JAVA CLASS'");
const QString LoadedClass = QStringLiteral(
    "SELECT OWNER, OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = NVL(:OWNER, USER) AND OBJECT_TYPE = 'JAVA CLASS' AND "
    "OBJECT_ID > :LAST ORDER BY OBJECT_ID");
} // namespace fjavacsql

namespace fjavacmsg {
const QString Compile = QStringLiteral("ロードと同時にコンパイルする");
} // namespace fjavacmsg

} // namespace

const TEditorKind& TfrmJavaC::Kind()
{
    static const TEditorKind kind { QStringLiteral("JAVA CLASS"), 49, QStringLiteral("JAVAC"), true };
    return kind;
}

QWidget* TfrmJavaC::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmJavaC>(AOwner, args);
}

TfrmJavaC::TfrmJavaC(QWidget* AOwner, const TOpenArgs& args)
    : TfrmJavaFile(AOwner, Kind(), args)
{
    setObjectName(QStringLiteral("frmJavaC"));
    chkCompile = new TklCheckBox(fjavacmsg::Compile, tabDefine);
    chkCompile->setObjectName(QStringLiteral("chkCompile"));
    static_cast<QFormLayout*>(tabDefine->layout())->addRow(QString(), chkCompile);
    WatchChanges({ chkCompile });
}

std::optional<QString> TfrmJavaC::ReadFileName()
{
    platform::db::Query& query = Connection().OpenSQL(fjavacsql::JavaClass, { SchemaText(), NameText() });
    const auto closer = qScopeGuard([&] { query.close(); });
    if (query.eof())
        return std::nullopt;
    return query.field(0).asString();
}

bool TfrmJavaC::CheckInput()
{
    // an empty schema box is the user's own schema
    if (cmbSchema && SchemaText().isEmpty())
        cmbSchema->setCurrentText(Connection().LoginUserName());
    return TfrmJavaFile::CheckInput();
}

bool TfrmJavaC::CompleteScript(QStringList& script)
{
    if (IsNew()) {
        platform::db::Query& query = Connection().OpenSQL(fjavacsql::LastClassId, { SchemaText() });
        const auto closer = qScopeGuard([&] { query.close(); });
        FLastClassId = query.field(0).asString();
    }
    return TfrmJavaFile::CompleteScript(script);
}

bool TfrmJavaC::AfterRun()
{
    if (!IsNew())
        return TfrmJavaFile::AfterRun();
    {
        platform::db::Query& query = Connection().OpenSQL(fjavacsql::LoadedClass, { SchemaText(), FLastClassId });
        const auto closer = qScopeGuard([&] { query.close(); });
        if (!query.eof()) {
            cmbSchema->setCurrentText(query.field(0).asString());
            txtName->setText(query.field(1).asString());
            txtName->Save();
        }
    }
    return TfrmJavaFile::AfterRun();
}

QStringList TfrmJavaC::BuildCreateScript() const
{
    if (!SourceKnown())
        return UnknownSource(QStringLiteral("JAVA CLASS"));
    return JavaClassCreateScript(SchemaText(), DirectoryName(), txtFileName->text(), !IsNew(), chkCompile->isChecked());
}
