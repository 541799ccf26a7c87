#include "workbench/runstatement.h"

#include "platform/db/exactnumber.h"
#include "platform/db/param.h"
#include "platform/db/timestampvalue.h"
#include "shell/settings/kldatetimeformats.h"
#include "shell/settings/kloption.h"
#include "shell/sqlquoting.h"

#include <QDateTime>
#include <QLocale>

#include <stdexcept>

namespace {

const QString kBoolean = QStringLiteral("PL/SQL BOOLEAN");
const QString kVarray = QStringLiteral("VARRAY");
const QString kObject = QStringLiteral("OBJECT");
const QString kTable = QStringLiteral("TABLE");
const QString kRefCursor = QStringLiteral("REF CURSOR");
const QString kResult = QStringLiteral("RESULT");

bool isTopLevel(const TRunTree& tree, int node)
{
    return tree[node].Parent < 0;
}

bool isObjectNode(const TRunTree& tree, int node)
{
    return tree[node].Declared == kObject;
}

bool isAttribute(const TRunTree& tree, int node)
{
    return !isTopLevel(tree, node) && isObjectNode(tree, tree[node].Parent);
}

bool parentIsVarray(const TRunTree& tree, int node)
{
    return !isTopLevel(tree, node) && tree[tree[node].Parent].Type == kVarray;
}

bool isNumberType(const QString& type)
{
    return type == u"NUMBER" || type == u"FLOAT";
}

QString bind(int node)
{
    return u':' + QString::number(node);
}

// The local of a node that is no plain bind: P for booleans and composites, A for VARRAYs and objects; empty
// for a node that goes through its bind directly.
QString localPrefix(const TRunTree& tree, int node)
{
    const QString& type = tree[node].Type;
    if (type == kBoolean || IsCompositeType(type))
        return QStringLiteral("P");
    if (type == kVarray || isObjectNode(tree, node))
        return QStringLiteral("A");
    return {};
}

QString localOrBind(const TRunTree& tree, int node)
{
    const QString prefix = localPrefix(tree, node);
    return prefix.isEmpty() ? bind(node) : prefix + ParamVarPath(tree, node);
}

// The path of a table element's field as assigned and read back: always the element at index 1.
QString firstElementPath(const TRunTree& tree, int node)
{
    return ParamVarPath(tree, node).replace(QStringLiteral("(i)"), QStringLiteral("(1)"));
}

QList<int> childrenOf(const TRunTree& tree, int node)
{
    QList<int> children;
    for (int i = node + 1; i < int(tree.size()); ++i) {
        if (tree[i].Parent == node)
            children.append(i);
    }
    return children;
}

QString attributeList(const TRunTree& tree, int object)
{
    QStringList binds;
    for (const int child : childrenOf(tree, object))
        binds.append(bind(child));
    return tree[object].Type + u'(' + binds.join(QStringLiteral(", ")) + u')';
}

QString programName(const TRunProgram& program)
{
    QString name = QuoteIdentifier(program.Name);
    if (!program.SubProgram.isEmpty())
        name += u'.' + QuoteIdentifier(program.SubProgram);
    if (program.Schema != program.LoginUser)
        name = QuoteIdentifier(program.Schema) + u'.' + name;
    return name;
}

bool hasResult(const TRunTree& tree)
{
    return !tree.empty() && tree.front().Text == kResult;
}

// Whether the call can be a query over the rows of a function's nested-table result.
bool isQueryForm(const TRunTree& tree)
{
    bool result = false;
    for (int i = 0; i < int(tree.size()); ++i) {
        const TRunNode& node = tree[i];
        if (!isTopLevel(tree, i))
            continue;
        if (node.Direction == rdResult) {
            if (node.Type != kTable)
                return false;
            result = true;
            continue;
        }
        if (node.Type == kBoolean || IsCompositeType(node.Type) || node.Type == kVarray || node.Type == kRefCursor
            || node.Direction == rdOut || node.Direction == rdInOut)
            return false;
    }
    return result;
}

QStringList queryForm(const TRunTree& tree, const TRunProgram& program)
{
    QStringList items;
    for (int i = hasResult(tree) ? 1 : 0; i < int(tree.size()); ++i) {
        if (isAttribute(tree, i))
            continue;
        items.append(isTopLevel(tree, i) && isObjectNode(tree, i) ? attributeList(tree, i) : bind(i));
    }
    return { QStringLiteral("SELECT * "),
        QStringLiteral("  FROM TABLE(") + programName(program) + u'(' + items.join(QStringLiteral(", "))
            + QStringLiteral("))") };
}

QStringList declarations(const TRunTree& tree)
{
    QStringList lines;
    for (int i = 0; i < int(tree.size()); ++i) {
        if (!isTopLevel(tree, i))
            continue;
        const TRunNode& node = tree[i];
        const QString path = ParamVarPath(tree, i);
        if (node.Type == kBoolean) {
            QString line = QStringLiteral("  P") + path + QStringLiteral(" BOOLEAN");
            if (!node.Value.isEmpty()) {
                const QString value = node.Value.toUpper();
                line += value == u"TRUE" || value == u"1" ? QStringLiteral(" := TRUE") : QStringLiteral(" := FALSE");
            }
            lines.append(line + u';');
        } else if (IsCompositeType(node.Type) && !node.Declared.isEmpty()) {
            lines.append(QStringLiteral("  P") + path + u' ' + node.Declared + u';');
        } else if (IsCompositeType(node.Type)) {
            lines.append(QStringLiteral("  TYPE T") + path + QStringLiteral(" IS RECORD ("));
            const QList<int> children = childrenOf(tree, i);
            for (int c = 0; c < children.size(); ++c) {
                const TRunNode& child = tree[children[c]];
                lines.append(QStringLiteral("    ") + child.Text + u' ' + child.Declared
                    + (c + 1 < children.size() ? QStringLiteral(",") : QString()));
            }
            lines.append(QStringLiteral("  );"));
            lines.append(QStringLiteral("  P") + path + QStringLiteral(" T") + path + u';');
        } else if (node.Type == kVarray) {
            lines.append(
                QStringLiteral("  A") + path + u' ' + node.Declared + QStringLiteral(" := ") + node.Declared + u'(');
            const QList<int> children = childrenOf(tree, i);
            for (int c = 0; c < children.size(); ++c) {
                lines.append(
                    (isNumberType(tree[children[c]].Type) ? QStringLiteral("    0") : QStringLiteral("    null"))
                    + (c + 1 < children.size() ? QStringLiteral(",") : QString()));
            }
            lines.append(QStringLiteral("  );"));
        } else if (isObjectNode(tree, i)) {
            lines.append(QStringLiteral("  A") + path + u' ' + node.Type + u';');
        }
    }
    if (!lines.isEmpty())
        lines.prepend(QStringLiteral("DECLARE"));
    return lines;
}

// A VARRAY element takes its value through its bind; only the plain SYSDATE of a date stays a keyword.
QString varrayElementValue(const TRunNode& node, int index)
{
    if (node.Value.isEmpty())
        return QStringLiteral("NULL");
    if ((node.Type == u"DATE" || node.Type == u"TIMESTAMP") && node.Value.trimmed().toUpper() == u"SYSDATE")
        return QStringLiteral("SYSDATE");
    return bind(index);
}

QStringList assignments(const TRunTree& tree)
{
    QStringList lines;
    for (int i = 0; i < int(tree.size()); ++i) {
        if (isTopLevel(tree, i) || isAttribute(tree, i))
            continue;
        const TRunNode& node = tree[i];
        if (parentIsVarray(tree, i)) {
            lines.append(QStringLiteral("  A") + ParamVarPath(tree, i) + QStringLiteral(" := ")
                + varrayElementValue(node, i) + u';');
        } else if (!node.Value.isEmpty() && !IsCompositeType(node.Type) && node.Type != kVarray) {
            lines.append(QStringLiteral("  P") + firstElementPath(tree, i) + QStringLiteral(" := ") + bind(i) + u';');
        }
    }
    for (int i = 0; i < int(tree.size()); ++i) {
        if (isObjectNode(tree, i) && !childrenOf(tree, i).isEmpty())
            lines.append(
                QStringLiteral("  A") + ParamVarPath(tree, i) + QStringLiteral(" := ") + attributeList(tree, i) + u';');
    }
    return lines;
}

QStringList call(const TRunTree& tree, const TRunProgram& program)
{
    const QString name = programName(program);
    QStringList lines;
    const bool function = hasResult(tree);
    if (function) {
        const QString prefix = localPrefix(tree, 0);
        lines.append(QStringLiteral("  ") + (prefix.isEmpty() ? bind(0) : prefix + ParamVarPath(tree, 0))
            + QStringLiteral(" := ") + name);
    } else {
        lines.append(QStringLiteral("  ") + name);
    }
    QStringList arguments;
    for (int i = function ? 1 : 0; i < int(tree.size()); ++i) {
        if (isTopLevel(tree, i))
            arguments.append(QStringLiteral("    ") + localOrBind(tree, i) + u',');
    }
    if (!arguments.isEmpty()) {
        arguments.last().chop(1);
        lines.append(QStringLiteral("  ("));
        lines.append(arguments);
        lines.append(QStringLiteral("  )"));
    }
    lines.last().append(u';');
    return lines;
}

QStringList readBacks(const TRunTree& tree)
{
    QStringList lines;
    for (int i = 0; i < int(tree.size()); ++i) {
        const TRunNode& node = tree[i];
        if (node.Type == kBoolean) {
            const QString local = QStringLiteral("P") + ParamVarPath(tree, i);
            const QString target = bind(i);
            lines.append(QStringLiteral("  IF ") + local + QStringLiteral(" IS NULL THEN ") + target
                + QStringLiteral(" := NULL;"));
            lines.append(
                QStringLiteral("  ELSIF ") + local + QStringLiteral(" THEN ") + target + QStringLiteral(" := 1;"));
            lines.append(
                QStringLiteral("  ELSIF NOT ") + local + QStringLiteral(" THEN ") + target + QStringLiteral(" := 0;"));
            lines.append(QStringLiteral("  END IF;"));
        } else if (isAttribute(tree, i)) {
            lines.append(QStringLiteral("  ") + bind(i) + QStringLiteral(" := A") + ParamVarPath(tree, i) + u';');
        } else if (!isTopLevel(tree, i) && !IsCompositeType(node.Type) && node.Type != kVarray
            && !parentIsVarray(tree, i)) {
            lines.append(QStringLiteral("  ") + bind(i) + QStringLiteral(" := P") + firstElementPath(tree, i) + u';');
        }
    }
    return lines;
}

QStringList debugTail()
{
    return { QStringLiteral("  DBMS_DEBUG.DEBUG_OFF;"), QStringLiteral("  EXCEPTION"),
        QStringLiteral("    WHEN OTHERS THEN"),
        QStringLiteral("      :") + kDebugErrorParam + QStringLiteral(" := SQLERRM;"),
        QStringLiteral("      DBMS_DEBUG.DEBUG_OFF;") };
}

// A number as typed in the system's form (its decimal point and group separators) or in the C form, with every
// digit; invalid when it is neither.
QVariant numberOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QLocale system = QLocale::system();
    bool ok = false;
    system.toDouble(trimmed, &ok);
    if (!ok)
        return platform::db::numberVariant(trimmed);
    QString plain = trimmed;
    if (const QString group = system.groupSeparator(); !group.isEmpty())
        plain.remove(group);
    plain.replace(system.decimalPoint(), QStringLiteral("."));
    return platform::db::numberVariant(plain);
}

// The forms a date and time is typed in: the system's date with its long or short time, or alone.
QStringList dateTimeFormats()
{
    return { FormatSettings.ShortDateFormat + u' ' + FormatSettings.LongTimeFormat,
        FormatSettings.ShortDateFormat + u' ' + FormatSettings.ShortTimeFormat, FormatSettings.ShortDateFormat };
}

std::runtime_error notDateTime(const QString& text)
{
    return std::runtime_error(QStringLiteral("'%1' is not a valid date and time").arg(text).toStdString());
}

QDateTime dateTimeOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QString& format : dateTimeFormats()) {
        const QDateTime value = QDateTime::fromString(trimmed, format);
        if (value.isValid())
            return value;
    }
    throw notDateTime(text);
}

// A timestamp as typed: the date and time, a fraction of up to nine digits and, for a zoned one, its zone.
QVariant timestampOf(const QString& text)
{
    const std::optional<platform::db::TimestampValue> stamp
        = platform::db::readZonedTimestampText(text.trimmed(), dateTimeFormats());
    if (!stamp)
        throw notDateTime(text);
    return platform::db::timestampVariant(stamp->at, stamp->nanos);
}

// A function result and an OUT argument go in as NULL; an IN argument goes in and out, so that its value is listed
// after the run as it was sent.
platform::db::ParamDirection directionOf(const TRunNode& node)
{
    return node.Direction == rdResult || node.Direction == rdOut ? platform::db::ParamDirection::Output
                                                                 : platform::db::ParamDirection::InputOutput;
}

void bindValue(const TRunNode& node, platform::db::Param& param)
{
    using platform::db::FieldType;
    param.clear();
    if (node.Type == kRefCursor) {
        param.setAsCursor();
        return;
    }
    param.setDirection(directionOf(node));
    const QString& text = node.Value;
    if (node.Type == kBoolean) {
        param.setAsInteger(0);
    } else if (node.Type == u"BINARY_INTEGER") {
        param.setDataType(FieldType::Integer);
        if (!text.isEmpty())
            param.setAsInteger(text.trimmed().toLongLong());
    } else if (isNumberType(node.Type)) {
        param.setDataType(FieldType::Number);
        if (const QVariant value = numberOf(text); value.isValid())
            param.setValue(value);
    } else if (node.Type == u"DATE") {
        param.setDataType(FieldType::DateTime);
        if (!text.isEmpty())
            param.setAsDateTime(dateTimeOf(text));
    } else if (node.Type.startsWith(u"TIMESTAMP")) {
        param.setDataType(FieldType::Timestamp);
        if (!text.isEmpty())
            param.setValue(timestampOf(text));
    } else if (node.Type == u"RAW") {
        param.setDataType(FieldType::Bytes);
        if (!text.isEmpty())
            param.setAsWideString(text);
    } else {
        param.setAsWideString(text);
    }
}

} // namespace

bool IsCompositeType(const QString& type)
{
    return type == u"PL/SQL RECORD" || type == u"PL/SQL TABLE" || type == kTable;
}

QString ParamVarPath(const TRunTree& tree, int node)
{
    const TRunNode& own = tree[node];
    QString path = own.Text.isEmpty() ? QStringLiteral("(i)")
        : isTopLevel(tree, node)      ? QString::number(node)
                                      : own.Text;
    for (int a = own.Parent; a >= 0; a = tree[a].Parent) {
        const TRunNode& ancestor = tree[a];
        if (ancestor.Text.isEmpty())
            path.prepend(QStringLiteral("(i)."));
        else if (isTopLevel(tree, a) && ancestor.Type == kVarray)
            path = QString::number(a) + u'(' + path + u')';
        else if (isTopLevel(tree, a))
            path.prepend(QString::number(a) + u'.');
        else
            path.prepend(ancestor.Text + u'.');
    }
    return path.replace(QStringLiteral(".(i)"), QStringLiteral("(i)"));
}

QString ParamDisplayPath(const TRunTree& tree, int node)
{
    const auto part = [&](int i) { return tree[i].Text.isEmpty() ? QStringLiteral("(i)") : tree[i].Text; };
    QString path = part(node);
    for (int a = tree[node].Parent; a >= 0; a = tree[a].Parent)
        path.prepend(part(a) + u'.');
    return path.replace(QStringLiteral(".(i)"), QStringLiteral("(i)"));
}

TRunStatement BuildRunStatement(const TRunTree& tree, const TRunProgram& program, bool Debug)
{
    if (isQueryForm(tree))
        return { queryForm(tree, program), true };
    QStringList lines = declarations(tree);
    lines.append(QStringLiteral("BEGIN"));
    lines.append(assignments(tree));
    lines.append(call(tree, program));
    lines.append(readBacks(tree));
    if (Debug)
        lines.append(debugTail());
    lines.append(QStringLiteral("END;"));
    return { lines, false };
}

void BindRunParams(const TRunTree& tree, platform::db::ParamList& params)
{
    for (int i = 0; i < int(tree.size()); ++i) {
        const TRunNode& node = tree[i];
        if (isTopLevel(tree, i) && node.Type == kVarray)
            continue;
        if (parentIsVarray(tree, i) && (IsCompositeType(node.Type) || node.Type == kVarray))
            continue;
        platform::db::Param* param = params.find(QString::number(i));
        if (!param)
            continue;
        bindValue(node, *param);
    }
    if (platform::db::Param* error = params.find(kDebugErrorParam))
        error->setAsWideString(QString());
}

QString OutputEnableStatement()
{
    constexpr int kDefaultOutputBuffer = 65535;
    return QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(%1); END;")
        .arg(GlobalOption.OutputBuf > 0 ? GlobalOption.OutputBuf : kDefaultOutputBuffer);
}
