#include "securityeditors/java/fjavac.h"

#include "controls/klstdctl.h"
#include "platform/db/query.h"

#include <QFormLayout>
#include <QScopeGuard>

namespace {

namespace fjavacsql {
// A class loaded from a file is named after it. Its name keeps the case the class file gives it, while the name box
// holds upper case only.
const QString JavaClass = QStringLiteral("SELECT OBJECT_NAME || '.class' FROM ALL_OBJECTS WHERE OWNER = :OWNER AND "
                                         "UPPER(OBJECT_NAME) = UPPER(:NAME) AND OBJECT_TYPE = 'JAVA CLASS' ORDER BY "
                                         "DECODE(OBJECT_NAME, :NAME, 0, 1)");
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

QStringList TfrmJavaC::BuildCreateScript() const
{
    return JavaClassCreateScript(
        SchemaText(), cmbDirectory->currentText().trimmed(), txtFileName->text(), !IsNew(), chkCompile->isChecked());
}
