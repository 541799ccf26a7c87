#include "objecteditors/sourcetext.h"

#include "shell/sqlquoting.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr int kJavaSource = 48;
constexpr int kProcedure = 51;
constexpr int kPackageBody = 54;
constexpr int kTypeBody = 56;

const std::array<TSourceKind, 7>& kinds()
{
    static const std::array<TSourceKind, 7> table { {
        { kJavaSource, QStringLiteral("JAVA SOURCE"), QStringLiteral("DROP JAVA SOURCE "), QString(), false, 10500 },
        { 51, QStringLiteral("PROCEDURE"), QStringLiteral("DROP PROCEDURE "), QStringLiteral("procedure.sql"), true,
            10800 },
        { 52, QStringLiteral("FUNCTION"), QStringLiteral("DROP FUNCTION "), QStringLiteral("function.sql"), true,
            10900 },
        { 53, QStringLiteral("PACKAGE"), QStringLiteral("DROP PACKAGE "), QStringLiteral("package.sql"), true, 11000 },
        { 54, QStringLiteral("PACKAGE BODY"), QStringLiteral("DROP PACKAGE BODY "), QStringLiteral("packagebody.sql"),
            true, 11000 },
        { 55, QStringLiteral("TYPE"), QStringLiteral("DROP TYPE "), QStringLiteral("type.sql"), false, 51504 },
        { 56, QStringLiteral("TYPE BODY"), QStringLiteral("DROP TYPE BODY "), QStringLiteral("typebody.sql"), false,
            51504 },
    } };
    return table;
}

bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Replaces the first occurrence of a text, compared without case.
bool replaceFirst(QString& line, const QString& what, const QString& with)
{
    const qsizetype at = line.indexOf(what, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    line.replace(at, what.size(), with);
    return true;
}

int leadingNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

const TSourceKind* SourceKindOf(int objType)
{
    const auto& table = kinds();
    const auto found = std::find_if(
        table.begin(), table.end(), [objType](const TSourceKind& kind) { return kind.ObjType == objType; });
    return found == table.end() ? nullptr : &*found;
}

QList<int> SourceKindCodes()
{
    QList<int> codes;
    for (const TSourceKind& kind : kinds())
        codes.append(kind.ObjType);
    return codes;
}

QString SourceName(const QString& name)
{
    return name.isEmpty() ? QString() : QuoteIdentifier(name);
}

void RewriteHeadLine(QStringList& lines, int objType, const QString& name, const QString& schemaPrefix)
{
    try {
        const QString quoted = SourceName(name).toUpper();
        if (quoted.isEmpty())
            return;
        const auto head = std::find_if(
            lines.begin(), lines.end(), [&](const QString& line) { return line.toUpper().contains(quoted); });
        if (head == lines.end())
            return;
        QString line = *head;
        const auto blank = std::find_if(line.cbegin(), line.cend(), isBlankOrTab);
        if (blank == line.cend())
            return;
        const qsizetype w = blank - line.cbegin();
        const QString searched = line.contains(u'"' + quoted) ? u'"' + quoted : quoted;
        const qsizetype p = line.toUpper().indexOf(searched, w);
        // Without a prefix the line changes only to lose the qualifier it was stored with.
        if (p < 0 || (schemaPrefix.isEmpty() && !line.mid(w + 1, p - w - 1).contains(u'.')))
            return;
        line.remove(w + 1, p - w - 1);
        const qsizetype at = line.toUpper().indexOf(searched, w);
        const bool body = objType == kPackageBody || objType == kTypeBody;
        line.insert(at, body ? QStringLiteral("BODY ") + schemaPrefix : schemaPrefix);
        *head = line;
    } catch (const std::exception&) {
        // A name that cannot be quoted leaves the text as stored.
    }
}

QStringList SourceScript(const QStringList& storedLines, int objType, const QString& name, const QString& schemaPrefix)
{
    QStringList lines;
    lines.reserve(storedLines.size() + 2);
    for (const QString& stored : storedLines)
        lines.append(stored.endsWith(u'\n') ? stored.chopped(1) : stored);
    if (objType >= kProcedure && objType <= kTypeBody)
        RewriteHeadLine(lines, objType, name, schemaPrefix);
    if (objType == kJavaSource)
        lines.prepend(QStringLiteral("CREATE OR REPLACE JAVA SOURCE NAMED ") + schemaPrefix + SourceName(name)
            + QStringLiteral(" AS"));
    else if (!lines.isEmpty())
        lines.first().prepend(QStringLiteral("CREATE OR REPLACE "));
    lines.append(QStringLiteral("/"));
    return lines;
}

QStringList SourceTemplate(int objType, const QString& schema, const QString& name)
{
    const QString s = SourceName(schema);
    const QString n = SourceName(name);
    const QString qualified = s + u'.' + n;
    const QString end = QStringLiteral("END ") + n + u';';
    switch (objType) {
    case kProcedure:
        return { QStringLiteral("CREATE PROCEDURE ") + qualified + QStringLiteral(" /* (引数, 引数...) */"),
            QStringLiteral("IS"), QStringLiteral("BEGIN"), QStringLiteral("  NULL;"), end };
    case 52:
        return { QStringLiteral("CREATE FUNCTION ") + qualified + QStringLiteral(" /* (引数, 引数...) */"),
            QStringLiteral("RETURN -- 戻り値のデータ型"), QStringLiteral("IS"), QStringLiteral("BEGIN"),
            QStringLiteral("  NULL;"), end };
    case 53:
        return { QStringLiteral("CREATE PACKAGE ") + qualified, QStringLiteral("IS"),
            QStringLiteral("  -- グローバル変数宣言"), QStringLiteral("  /* 変数名 データ型; */"),
            QStringLiteral("  -- プロシージャ、関数宣言"), QStringLiteral("  /* PROCEDURE 名前(引数...); */"),
            QStringLiteral("  /* FUNCTION  名前(引数...) RETURN データ型; */"), end };
    case kPackageBody:
        return { QStringLiteral("CREATE PACKAGE BODY ") + qualified, QStringLiteral("IS"), end };
    case 55:
        return { QStringLiteral("CREATE TYPE ") + qualified, QStringLiteral("-- オブジェクト型の場合"),
            QStringLiteral("AS OBJECT ("), QStringLiteral("  属性名 データ型,"),
            QStringLiteral("  MEMBER PROCEDURE 名前(引数...),"),
            QStringLiteral("  MEMBER FUNCTION 名前(引数...) RETURN データ型"), QStringLiteral(")"),
            QStringLiteral("-- テーブル型の場合"), QStringLiteral("AS TABLE OF データ型"),
            QStringLiteral("-- 配列型の場合"), QStringLiteral("AS VARRAY( 最大要素数 ) OF データ型") };
    case kTypeBody:
        return { QStringLiteral("CREATE TYPE BODY ") + qualified + QStringLiteral(" AS"), QStringLiteral("END;") };
    case kJavaSource:
        return { QStringLiteral("CREATE JAVA SOURCE NAMED ") + qualified,
            QStringLiteral("// 外部ファイル読み込みの場合"),
            QStringLiteral("USING BFILE(ディレクトリ名, 'ファイル名');"), QStringLiteral("// 直接記述の場合"),
            QStringLiteral("AS"), QStringLiteral("public class クラス名 {};") };
    default:
        return {};
    }
}

bool RenameSourceSchema(QStringList& lines, const QString& oldSchema, const QString& newSchema)
{
    const QString from = SourceName(oldSchema) + u'.';
    for (QString& line : lines) {
        if (line.contains(from))
            return replaceFirst(line, from, SourceName(newSchema) + u'.');
    }
    return false;
}

bool RenameSourceName(QStringList& lines, int objType, const QString& oldName, const QString& newName)
{
    const QString oldText = SourceName(oldName);
    const QString newText = SourceName(newName);
    bool renamed = false;
    const QString qualified = u'.' + oldText;
    for (QString& line : lines) {
        if (line.contains(qualified)) {
            renamed = replaceFirst(line, qualified, u'.' + newText);
            break;
        }
    }
    if (objType < kProcedure || objType > kPackageBody || oldText.isEmpty())
        return renamed;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString& line = lines[i];
        if (line.contains(oldText))
            return replaceFirst(line, oldText, newText) || renamed;
        if (line.toUpper().contains(QStringLiteral("END")))
            break;
    }
    return renamed;
}

TErrorPlace ErrorPlaceOf(const QString& item, const QStringList& lines)
{
    const qsizetype comma = item.indexOf(u',');
    const qsizetype colon = item.indexOf(u':');
    const int row = comma < 0 ? 0 : leadingNumber(item.left(comma));
    const int column = comma < 0 || colon <= comma ? 0 : leadingNumber(item.mid(comma + 1, colon - comma - 1));
    TErrorPlace place { std::max(row - 1, 0), std::max(column - 1, 0) };
    if (place.Row >= lines.size()) {
        place = { int(std::max<qsizetype>(lines.size() - 1, 0)), 0 };
    } else {
        place.Column = std::min(place.Column, int(lines.at(place.Row).size()));
    }
    return place;
}
