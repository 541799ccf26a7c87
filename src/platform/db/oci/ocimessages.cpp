#include "platform/db/oci/ocimessages.h"

#include <QStringList>

namespace platform::db::oci::messages {

QString noClientLibrary()
{
    return QStringLiteral("Oracle クライアントライブラリ (libclntsh.so) が見つかりません。");
}

QString libraryNotFound(const QString& path)
{
    return QStringLiteral("Oracle クライアントライブラリ %1 が見つかりません。").arg(path);
}

QString relativeLibraryPath(const QString& path)
{
    return QStringLiteral("Oracle クライアントライブラリ %1 は絶対パスでないため読み込みません。").arg(path);
}

QString libraryInCurrentFolder(const QString& path)
{
    return QStringLiteral("Oracle クライアントライブラリ %1 はカレントフォルダにあるため読み込みません。").arg(path);
}

QString foreignOwner(const QString& path)
{
    return QStringLiteral(
        "%1 の所有者が root でも現在のユーザーでもないため、Oracle クライアントライブラリを読み込みません。")
        .arg(path);
}

QString writableByOthers(const QString& path)
{
    return QStringLiteral("%1 は他のユーザーが書き込めるため、Oracle クライアントライブラリを読み込みません。")
        .arg(path);
}

QString notALibrary(const QString& path, const QString& detail)
{
    return QStringLiteral("%1 は Oracle クライアントライブラリとして読み込めません (%2)。").arg(path, detail);
}

QString missingFunctions(const QString& path, const QStringList& names)
{
    return QStringLiteral("%1 に必要な関数がありません: %2").arg(path, names.join(QStringLiteral(", ")));
}

QString clientCallFailed(const QString& call, int status)
{
    return QStringLiteral("Oracle クライアントの %1 が失敗しました (戻り値 %2)。").arg(call).arg(status);
}

QString unknownCharacterSet(const QString& name)
{
    return QStringLiteral("文字コード '%1' は Oracle クライアントが扱える文字コードの名前ではありません。").arg(name);
}

} // namespace platform::db::oci::messages
