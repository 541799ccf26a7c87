#pragma once

#include "platform/db/query.h"

#include <QObject>

// A query that belongs to a window (or to a frame on it): the window's walks over its components find it, so
// the window base binds it to the window's connection and closes it when the window goes.
class TklQuery : public QObject, public platform::db::Query
{
    Q_OBJECT

public:
    explicit TklQuery(QObject* owner, platform::db::Connection* connection = nullptr)
        : QObject(owner)
        , platform::db::Query(connection)
    {
    }
};
