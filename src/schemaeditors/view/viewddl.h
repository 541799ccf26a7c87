#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One column comment of a view: the column's name and its comment.
struct TViewColumnComment
{
    QString Column;
    QString Comment;
};

// What the full CREATE script of a view is made of.
struct TViewScript
{
    // The view's name as it stands in the statements, with the schema prefix of the script options.
    QString QualifiedName;
    // "CREATE OR REPLACE FORCE VIEW" (script output with the option on).
    bool Force = false;
    // The column names, written as a list after the head; empty: no list.
    QStringList ColumnList;
    // The stored query.
    QString Text;
    QString Comment;
    QList<TViewColumnComment> ColumnComments;
};

// The head, the column list (wrapped after the first column that makes a line longer than 70 characters), the
// query's lines, "/", then the comments that are not empty, each followed by "/".
QStringList ViewCreateScript(const TViewScript& view);
// The COMMENT statements of the changed comments, emptied ones included, each followed by "/". tableComment is
// set when the view's comment changed.
QStringList ViewCommentScript(
    const QString& qualifiedName, const QString* tableComment, const QList<TViewColumnComment>& changedColumns);
QStringList ViewDropScript(const QString& schema, const QString& name);
// The text a new view's source page starts with.
QStringList ViewTemplate(const QString& qualifiedName);
