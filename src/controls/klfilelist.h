#pragma once

#include <QFileSystemModel>

// The files of a folder as the desktop's file view lists them for a Japanese user: the columns 名前, サイズ, 種類 and
// 更新日時, sizes in KB, kinds by extension ("SQL ファイル", "ファイル フォルダー") and dates as 2026/12/18 9:05.
// Sorting keeps the model's own order of names, sizes, kinds and times.
class TklFileListModel : public QFileSystemModel
{
public:
    using QFileSystemModel::QFileSystemModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString SizeText(qint64 bytes);
    static QString KindText(const QFileInfo& file);
    static QString TimeText(const QDateTime& time);
};
