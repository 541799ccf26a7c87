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
// The class a file just loaded made: the class file names it, "package/Name", whose last part is normally the file's
// base name; the latest of those.
const QString LoadedClass
    = QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = NVL(:OWNER, USER) AND OBJECT_TYPE = 'JAVA "
                     "CLASS' AND (OBJECT_NAME = "
                     ":BASE OR OBJECT_NAME LIKE '%/' || :BASE) ORDER BY LAST_DDL_TIME DESC, OBJECT_ID DESC");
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

bool TfrmJavaC::AfterRun()
{
    if (!IsNew())
        return TfrmJavaFile::AfterRun();
    QString base = txtFileName->text().trimmed().section(u'/', -1);
    if (base.endsWith(QStringLiteral(".class"), Qt::CaseInsensitive))
        base.chop(6);
    platform::db::Query& query = Connection().OpenSQL(fjavacsql::LoadedClass, { SchemaText(), base });
    const auto closer = qScopeGuard([&] { query.close(); });
    if (!query.eof()) {
        txtName->setText(query.field(0).asString());
        txtName->Save();
    }
    return TfrmJavaFile::AfterRun();
}

QStringList TfrmJavaC::BuildCreateScript() const
{
    if (!SourceKnown())
        return UnknownSource(QStringLiteral("JAVA CLASS"));
    return JavaClassCreateScript(SchemaText(), DirectoryName(), txtFileName->text(), !IsNew(), chkCompile->isChecked());
}
