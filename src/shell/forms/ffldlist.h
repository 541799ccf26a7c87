#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;

namespace platform::db {
class Connection;
}

// Chooses which columns of a table or view a window shows, and in which order: the chosen columns on the
// left, the others on the right.
class TfrmFieldList : public QDialog
{
    Q_OBJECT

public:
    // On confirmation with at least one chosen column, columns is replaced by the chosen names in their
    // order; otherwise it stays as it was. Errors of the column query reach the caller.
    static void ShowWindow(QWidget* connectionWindow, platform::db::Connection& connection, const QString& schema,
        const QString& table, QStringList& columns);
    // The same for a table that is not stored yet, whose columns the caller gives.
    static void ShowWindow(QWidget* connectionWindow, const QString& database, const QString& schema,
        const QString& table, const QStringList& tableColumns, QStringList& columns);

    explicit TfrmFieldList(QWidget* owner);
    // Fills the two lists from the table's columns and the caller's choice.
    void Fill(const QStringList& tableColumns, const QStringList& chosen);
    QStringList Chosen() const;
    void Add();
    void Remove();
    void AddAll();
    void RemoveAll();

    QListWidget* lstSelect = nullptr;
    QListWidget* lstAll = nullptr;
    QLineEdit* txtSelect = nullptr;
    QLineEdit* txtAll = nullptr;

private:
    void setupUi();
    void LoadSettings();
    void SaveSettings();
};
