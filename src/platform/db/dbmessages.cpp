#include "platform/db/dbmessages.h"

namespace platform::db::messages {

QString unsupportedDataType()
{
    return QStringLiteral("扱うことのできないデータ型が含まれています");
}

QString paramNotFound(const QString& name)
{
    return QStringLiteral("パラメータ '%1' が見つかりません").arg(name);
}

QString fieldNotFound(const QString& name)
{
    return QStringLiteral("フィールド '%1' が見つかりません").arg(name);
}

QString notConnected()
{
    return QStringLiteral("データベースに接続されていません");
}

QString notConnectedToServer()
{
    return QStringLiteral("not connected to ORACLE");
}

QString noResultSet()
{
    return QStringLiteral("この文は結果セットを返しません");
}

QString resultSetRefused()
{
    return QStringLiteral("Cannot execute command returning result sets. Use open for SELECT-like commands.");
}

QString oracleClientNeeded(const QString& service)
{
    return QStringLiteral("接続先 '%1' は組み込みデータベースではありません。"
                          "Oracle サーバーに接続するには Oracle クライアントのインストールが必要です。")
        .arg(service);
}

QString connectionBusy()
{
    return QStringLiteral(
        "この接続では別の SQL 文を実行中です。実行が終わるか中断されてから、もう一度操作して下さい。");
}

QString instanceCommandsUnsupported()
{
    return QStringLiteral("この接続ではインスタンスの停止 (SHUTDOWN) と起動 (STARTUP) はできません。");
}

} // namespace platform::db::messages
