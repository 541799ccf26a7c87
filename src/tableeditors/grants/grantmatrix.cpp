#include "tableeditors/grants/grantmatrix.h"

#include "shell/sqlquoting.h"

namespace {

const TGrantPrivilege kAlter { QStringLiteral("ALTER"), QStringLiteral("ALTER(定義変更権)") };
const TGrantPrivilege kDelete { QStringLiteral("DELETE"), QStringLiteral("DELETE(データ削除権)") };
const TGrantPrivilege kIndex { QStringLiteral("INDEX"), QStringLiteral("INDEX(索引作成権)") };
const TGrantPrivilege kInsert { QStringLiteral("INSERT"), QStringLiteral("INSERT(データ追加権)") };
const TGrantPrivilege kReferences { QStringLiteral("REFERENCES"), QStringLiteral("REFERENCES(制約作成権)") };
const TGrantPrivilege kSelect { QStringLiteral("SELECT"), QStringLiteral("SELECT(データ問合せ権)") };
const TGrantPrivilege kUpdate { QStringLiteral("UPDATE"), QStringLiteral("UPDATE(データ更新権)") };
const TGrantPrivilege kExecute { QStringLiteral("EXECUTE"), QStringLiteral("EXECUTE(プログラム実行権)") };
const TGrantPrivilege kRead { QStringLiteral("READ"), QStringLiteral("READ(ディレクトリ参照権)") };
const TGrantPrivilege kWrite { QStringLiteral("WRITE"), QStringLiteral("WRITE(ディレクトリ書込権)") };

bool holds(TGrantMark mark)
{
    return mark != TGrantMark::None;
}

TBoxState boxOf(const QList<int>& rows, const std::function<bool(int)>& set)
{
    int count = 0;
    for (int row : rows)
        count += set(row) ? 1 : 0;
    if (count == 0)
        return TBoxState::Unchecked;
    return count == rows.size() ? TBoxState::Checked : TBoxState::Grayed;
}

} // namespace

QList<TGrantPrivilege> GrantPrivilegesOf(int objectKind)
{
    switch (objectKind) {
    case 45:
        return { kAlter, kDelete, kIndex, kInsert, kReferences, kSelect, kUpdate };
    case 47:
    case 61:
        return { kDelete, kInsert, kSelect, kUpdate };
    case 58:
        return { kAlter, kSelect };
    case 72:
        return { kRead, kWrite };
    case 65:
        return { kExecute };
    default:
        if (objectKind >= 48 && objectKind <= 56)
            return { kExecute };
        return {};
    }
}

QString GrantMarkText(TGrantMark mark)
{
    switch (mark) {
    case TGrantMark::Granted:
        return QStringLiteral("*");
    case TGrantMark::WithGrantOption:
        return QStringLiteral("G");
    case TGrantMark::None:
        break;
    }
    return {};
}

void TGrantMatrix::Reset(const QList<TGrantPrivilege>& privileges)
{
    FPrivileges = privileges;
    FRows.clear();
}

void TGrantMatrix::AddGrantee(const QString& grantee, int image)
{
    const QList<TGrantMark> none(FPrivileges.size(), TGrantMark::None);
    FRows.append({ grantee, image, none, none, false });
}

int TGrantMatrix::RowOf(const QString& grantee) const
{
    for (int i = 0; i < FRows.size(); ++i) {
        if (FRows[i].Grantee == grantee)
            return i;
    }
    return -1;
}

void TGrantMatrix::Load(const QString& grantee, const QString& privilege, bool grantable)
{
    const int row = RowOf(grantee);
    int column = -1;
    for (int i = 0; i < FPrivileges.size() && column < 0; ++i) {
        if (FPrivileges[i].Keyword == privilege)
            column = i;
    }
    if (row < 0 || column < 0)
        return;
    const TGrantMark mark = grantable ? TGrantMark::WithGrantOption : TGrantMark::Granted;
    FRows[row].Marks[column] = mark;
    FRows[row].Loaded[column] = mark;
    FRows[row].Granted = true;
}

void TGrantMatrix::DropUngranted()
{
    FRows.removeIf([](const Row& row) { return !row.Granted; });
}

TBoxState TGrantMatrix::LeftBox(const QList<int>& rows, int privilege) const
{
    return boxOf(rows, [&](int row) { return holds(FRows[row].Marks[privilege]); });
}

TBoxState TGrantMatrix::RightBox(const QList<int>& rows, int privilege) const
{
    return boxOf(rows, [&](int row) { return FRows[row].Marks[privilege] == TGrantMark::WithGrantOption; });
}

void TGrantMatrix::Apply(const QList<int>& rows, int privilege, TBoxState left, TBoxState right)
{
    for (int row : rows) {
        TGrantMark& mark = FRows[row].Marks[privilege];
        if (left == TBoxState::Unchecked)
            mark = TGrantMark::None;
        else if (left == TBoxState::Checked)
            mark = TGrantMark::Granted;
        if (right == TBoxState::Checked)
            mark = TGrantMark::WithGrantOption;
    }
}

QStringList TGrantMatrix::Statements(const QString& objectText) const
{
    QStringList lines;
    const auto add = [&](const QString& statement) { lines << statement << QStringLiteral("/"); };
    for (const Row& row : FRows) {
        const QString grantee = QuoteIdentifier(row.Grantee);
        for (int i = 0; i < FPrivileges.size(); ++i) {
            const TGrantMark mark = row.Marks[i];
            const TGrantMark loaded = row.Loaded[i];
            if (mark == loaded)
                continue;
            const QString onObject = FPrivileges[i].Keyword + QStringLiteral(" ON ") + objectText;
            const QString revoke = QStringLiteral("REVOKE ") + onObject + QStringLiteral(" FROM ") + grantee;
            const QString grant = QStringLiteral("GRANT ") + onObject + QStringLiteral(" TO ") + grantee;
            if (mark == TGrantMark::None) {
                add(revoke);
            } else if (mark == TGrantMark::WithGrantOption) {
                add(grant + QStringLiteral(" WITH GRANT OPTION"));
            } else {
                if (loaded == TGrantMark::WithGrantOption)
                    add(revoke);
                add(grant);
            }
        }
    }
    return lines;
}

bool TGrantMatrix::RevokesGrantOption() const
{
    for (const Row& row : FRows) {
        for (int i = 0; i < FPrivileges.size(); ++i) {
            if (row.Loaded[i] == TGrantMark::WithGrantOption && row.Marks[i] != TGrantMark::WithGrantOption)
                return true;
        }
    }
    return false;
}
