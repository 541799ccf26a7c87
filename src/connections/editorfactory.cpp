#include "connections/editorfactory.h"

#include "connections/connectionshooks.h"

#include <algorithm>
#include <initializer_list>

namespace {

const TEditorRegistration& entryOf(int kindCode)
{
    static const TEditorRegistration none;
    const auto& registry = connectionsHooks().editors;
    const auto found = registry.find(kindCode);
    return found == registry.end() ? none : found->second;
}

// Which arguments the editor of a kind takes besides the owner.
enum TArgs : unsigned {
    aSchema = 1,
    aName = 2,
    aNameBeforeDot = 4, // a partition item "TABLE.PARTITION" opens its table or index
    aOpenMode = 8,
    aDefTopRecord = 16,
};

struct TKindRoute
{
    std::initializer_list<int> kinds;
    int factoryKind; // 0: the kind's own registration
    unsigned args;
};

const TKindRoute kRoutes[] = {
    { { 2, 3 }, 0, aName | aOpenMode },
    { { 45, 47, 61 }, 0, aSchema | aName | aOpenMode | aDefTopRecord },
    { { 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 62, 63, 64, 65 }, 0, aSchema | aName | aOpenMode },
    { { 66 }, 0, aSchema | aName },
    { { 67, 68, 69, 70, 72 }, 0, aName | aOpenMode },
    { { 73 }, 45, aSchema | aNameBeforeDot | aOpenMode },
    { { 74 }, 46, aSchema | aNameBeforeDot | aOpenMode },
    { { 97 }, 0, aName },
};

const TKindRoute* routeOf(int kind)
{
    for (const TKindRoute& route : kRoutes) {
        if (std::find(route.kinds.begin(), route.kinds.end(), kind) != route.kinds.end())
            return &route;
    }
    return nullptr;
}

} // namespace

const TEditorFactory& EditorFactory(int kindCode)
{
    return entryOf(kindCode).factory;
}

const TEditorFollowUp& EditorFollowUp(int kindCode)
{
    return entryOf(kindCode).showRefObject;
}

bool HasEditorFor(int ObjectType)
{
    const std::optional<TEditorRequest> request = EditorRequestFor(ObjectType, {}, {}, omDefine, 0);
    return request && EditorFactory(request->FactoryKind);
}

std::optional<TEditorRequest> EditorRequestFor(
    int ObjectType, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode, int DefTopRecord)
{
    const TKindRoute* route = routeOf(ObjectType);
    if (!route)
        return std::nullopt;
    TEditorRequest request;
    request.FactoryKind = route->factoryKind ? route->factoryKind : ObjectType;
    TOpenArgs& args = request.Args;
    args.ObjectType = ObjectType;
    if (route->args & aSchema)
        args.Schema = Schema;
    if (route->args & aName)
        args.ObjectName = ObjectName;
    if (route->args & aNameBeforeDot)
        args.ObjectName = ObjectName.section(QLatin1Char('.'), 0, 0);
    if (route->args & aOpenMode)
        args.OpenMode = OpenMode;
    if (route->args & aDefTopRecord)
        args.DefTopRecord = DefTopRecord;
    return request;
}
