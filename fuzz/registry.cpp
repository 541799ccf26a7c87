// The settings hive reader: any text either reads or reports a line, and whatever was read is written in a
// form that reads back to the same keys and values.
#include "fuzzsupport.h"

#include "platform/registry/hive.h"

#include <vector>

using namespace platform::registry;

namespace {

const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

// Compares two trees without recursion, so that a deep tree cannot overflow the harness's own stack.
bool sameTree(const KeyNode& a, const KeyNode& b, QString& where)
{
    std::vector<std::pair<const KeyNode*, const KeyNode*>> pending { { &a, &b } };
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        where = x->name;
        if (x->values != y->values || x->subkeys.size() != y->subkeys.size())
            return false;
        for (auto i = x->subkeys.begin(), j = y->subkeys.begin(); i != x->subkeys.end(); ++i, ++j) {
            if (i->first != j->first || i->second->name != j->second->name)
                return false;
            pending.emplace_back(i->second.get(), j->second.get());
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KeyNode read;
    regfile::parse(fuzz::text(data, size), kRoot, read);
    const QString written = regfile::write(kRoot, read);

    KeyNode again;
    const auto result = regfile::parse(written, kRoot, again);
    fuzz::check(result.ok, "the written hive reads back", result.error + QLatin1Char('\n') + written);
    QString where;
    fuzz::check(sameTree(read, again, where), "the written hive reads back equal", where + QLatin1Char('\n') + written);
    fuzz::check(regfile::write(kRoot, again) == written, "writing is stable", written);
    return 0;
}
