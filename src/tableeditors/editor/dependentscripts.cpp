/*
 * Collects the scripts of dependent objects, such as indexes and triggers, as one list of lines.
 * Each object is scripted on its own, so one that fails is named in failures with its reason and
 * the others still come through.
 */
#include "tableeditors/editor/dependentscripts.h"
#include "tableeditors/editor/editortexts.h"

#include "connections/fobject.h"

#include <QBuffer>

namespace {

namespace dependentscriptsmsg {
constexpr int kIndexKind = 46;
constexpr int kTriggerKind = 57;

QString kindWord(int kind)
{
    return kind == kIndexKind  ? QStringLiteral("INDEX")
        : kind == kTriggerKind ? QStringLiteral("TRIGGER")
                               : QStringLiteral("CONSTRAINT");
}
} // namespace dependentscriptsmsg

} // namespace

QStringList DependentScripts(TfrmObject& connection, const QList<TDependent>& dependents, QStringList& failures)
{
    QStringList lines;
    for (const TDependent& dependent : dependents) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString reason;
        try {
            connection.OutputScript(dependent.Kind, dependent.Owner, dependent.Name, buffer);
        } catch (const std::exception& error) {
            reason = QString::fromUtf8(error.what());
        }
        // The buffer is read as UTF-16, two bytes per code unit, so its size is halved.
        const QByteArray bytes = buffer.data();
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        if (reason.isEmpty() && text.trimmed().isEmpty())
            reason = editortexts::NotLoaded;
        // Output written before an exception is dropped here too, so no partial script reaches the
        // result.
        if (!reason.isEmpty()) {
            failures.append(dependentscriptsmsg::kindWord(dependent.Kind) + u' ' + dependent.Owner + u'.'
                + dependent.Name + QStringLiteral(": ") + reason);
            continue;
        }
        // A closing line break leaves an empty last part, removed below; blank lines inside the
        // script stay.
        QStringList script = text.split(QStringLiteral("\r\n"));
        while (!script.isEmpty() && script.last().isEmpty())
            script.removeLast();
        lines += script;
    }
    return lines;
}
