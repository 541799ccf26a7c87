#include "shell/help/klhhelp.h"

#include "shell/forms/klmessage.h"
#include "shell/help/fhelp.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QWidget>

namespace {

namespace klhhelpmsg {
const QString NoTopic = QStringLiteral("ヘルプに該当するトピックがありません。(コンテキスト番号 %1)");
} // namespace klhhelpmsg

constexpr const char* kContextProperty = "helpContext";
// A control that uses F1 as a key of its own says so with this property.
constexpr const char* kF1IsKeyProperty = "kl_f1IsKey";

} // namespace

const QHash<QString, int>& HelpContextsOfWindowClasses()
{
    static const QHash<QString, int> contexts {
        { QStringLiteral("TfrmMain"), 100 },
        { QStringLiteral("TfrmLogon"), 200 },
        { QStringLiteral("TfrmObject"), 300 },
        { QStringLiteral("TfrmTable"), 10200 },
        { QStringLiteral("TfrmIndex"), 10300 },
        { QStringLiteral("TfrmTrigger"), 11200 },
        { QStringLiteral("TfrmDBLink"), 11900 },
        { QStringLiteral("TfrmConst"), 12100 },
        { QStringLiteral("TfrmExecProc"), 20100 },
        { QStringLiteral("TfrmPrint"), 20400 },
        { QStringLiteral("TfrmPreview"), 20500 },
        { QStringLiteral("TfrmGrep"), 21100 },
        { QStringLiteral("TfrmXlsSQL"), 21400 },
        { QStringLiteral("TfrmSQL"), 30100 },
        { QStringLiteral("TfrmExecScript"), 30200 },
        { QStringLiteral("TfrmFieldList"), 30300 },
        { QStringLiteral("TfrmStorage"), 40500 },
        { QStringLiteral("TfrmSession"), 40900 },
        { QStringLiteral("TfrmLock"), 41100 },
        { QStringLiteral("TfrmInMemoryMng"), 41900 },
        { QStringLiteral("TfrmOption"), 50100 },
        { QStringLiteral("TfrmEditorOption"), 50200 },
        { QStringLiteral("TfrmScriptOption"), 50300 },
        { QStringLiteral("TfrmSupport"), 50400 },
        { QStringLiteral("TfrmLob"), 50900 },
        { QStringLiteral("TfrmSQLBldConnect"), 51100 },
        { QStringLiteral("TfrmXLSSetup"), 50500 },
        { QStringLiteral("TfrmTraceExec"), 51400 },
        { QStringLiteral("TfrmView"), 10400 },
        { QStringLiteral("TfrmCluster"), 11400 },
        { QStringLiteral("TfrmSynonym"), 11500 },
        { QStringLiteral("TfrmMView"), 11600 },
        { QStringLiteral("TfrmMViewlog"), 11700 },
        { QStringLiteral("TfrmRefresh"), 11800 },
        { QStringLiteral("TfrmMatrix"), 20700 },
        { QStringLiteral("TfrmTrace"), 41000 },
        { QStringLiteral("TfrmExp"), 41400 },
        { QStringLiteral("TfrmExpdp"), 42400 },
        { QStringLiteral("TfrmDustBox"), 51500 },
        { QStringLiteral("TfrmAnalyze"), 20900 },
        { QStringLiteral("TfrmDataGenerate"), 21200 },
        { QStringLiteral("TfrmUserList"), 40100 },
        { QStringLiteral("TfrmImp"), 41500 },
        { QStringLiteral("TfrmImpdp"), 42500 },
        { QStringLiteral("TfrmJavaC"), 10600 },
        { QStringLiteral("TfrmJavaR"), 10700 },
        { QStringLiteral("TfrmLibrary"), 12000 },
        { QStringLiteral("TfrmGrant"), 20800 },
        { QStringLiteral("TfrmRBS"), 40700 },
        { QStringLiteral("TfrmDir"), 40800 },
        { QStringLiteral("TfrmSeq"), 11100 },
        { QStringLiteral("TfrmDebug"), 20200 },
        { QStringLiteral("TfrmTemplate"), 30400 },
        { QStringLiteral("TfrmUserCommand"), 30500 },
        { QStringLiteral("TfrmComment"), 30600 },
        { QStringLiteral("TfrmSQLLog"), 30700 },
        { QStringLiteral("TfrmUser"), 40200 },
        { QStringLiteral("TfrmProfile"), 40300 },
        { QStringLiteral("TfrmRole"), 40400 },
        { QStringLiteral("TfrmTBS"), 40600 },
        { QStringLiteral("TfrmDB"), 41200 },
        { QStringLiteral("TfrmJobList"), 41300 },
        { QStringLiteral("TfrmImpList"), 41500 },
        { QStringLiteral("TfrmLoader"), 41600 },
        { QStringLiteral("TfrmContainer"), 41700 },
        { QStringLiteral("TfrmPdb"), 41800 },
        { QStringLiteral("TfrmJob"), 42100 },
        { QStringLiteral("TfrmImpdpList"), 42500 },
        { QStringLiteral("TfrmComp"), 50600 },
        { QStringLiteral("TfrmPerform"), 51000 },
        { QStringLiteral("TfrmSQLCatch"), 51200 },
        { QStringLiteral("TfrmSQLCRUD"), 51300 },
        { QStringLiteral("TfrmDBTest"), 51502 },
        { QStringLiteral("TfrmStatsPack"), 51503 },
        { QStringLiteral("TfrmIndexAdviser"), 51600 },
    };
    return contexts;
}

THTMLHelp::THTMLHelp(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("hlpMain"));
    qApp->installEventFilter(this);
}

THTMLHelp::~THTMLHelp()
{
    qApp->removeEventFilter(this);
}

bool THTMLHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // only the key's first receiver asks: a control that keeps F1 passes it on to its parents unused
    QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget != receiver || widget->property(kF1IsKeyProperty).toBool())
        return false;
    ShowHelpContext(HelpContextOf(widget));
    return true;
}

QString HelpPageAddress(int context)
{
    return QStringLiteral(":/help/%1.html").arg(context);
}

bool HasHelpPage(int context)
{
    return QFile::exists(HelpPageAddress(context));
}

bool ShowHelpContext(int context)
{
    if (!HasHelpPage(context)) {
        ShowMessageBox(klhhelpmsg::NoTopic.arg(context), MB_ICONERROR);
        return false;
    }
    TfrmHelp::ShowPage(HelpPageAddress(context));
    return true;
}

void ShowHelpContents()
{
    TfrmHelp::ShowPage(QStringLiteral(":/help/index.html"));
}

void SetHelpContext(QWidget* window, int context)
{
    window->setProperty(kContextProperty, context);
}

int HelpContextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant own = w->property(kContextProperty);
        if (own.isValid())
            return own.toInt();
        const auto found = HelpContextsOfWindowClasses().constFind(QString::fromLatin1(w->metaObject()->className()));
        if (found != HelpContextsOfWindowClasses().cend())
            return *found;
    }
    return HelpContextMainWindow;
}
