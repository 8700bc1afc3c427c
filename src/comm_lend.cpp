// A player's connection lent to another body for one action.
#include <algorithm>
#include <vector>

#include "comm.h"
#include "mem.h"

namespace {

// Lent connections are only compared, never read through: one closed during
// the action is gone from the pool while it is still listed here.
std::vector<const DESCRIPTOR_DATA*>& lent_connections()
{
    static std::vector<const DESCRIPTOR_DATA*> lent;
    return lent;
}

void forget_lent(const DESCRIPTOR_DATA* d)
{
    std::vector<const DESCRIPTOR_DATA*>& lent = lent_connections();
    auto at = std::find(lent.begin(), lent.end(), d);
    if (at != lent.end())
        lent.erase(at);
}

} // namespace

bool connection_lent(const DESCRIPTOR_DATA* d)
{
    const std::vector<const DESCRIPTOR_DATA*>& lent = lent_connections();
    return d && std::find(lent.begin(), lent.end(), d) != lent.end();
}

LentConnection::LentConnection(CHAR_DATA* owner, CHAR_DATA* body) : owner_(owner), body_(body)
{
    if (!owner || !body || owner == body || body->desc)
        return;
    DESCRIPTOR_DATA* d = owner->desc;
    if (!d || d->character != owner || d->own_character)
        return;
    d->character = body;
    d->own_character = owner;
    body->desc = d;
    owner->desc = nullptr;
    connection_ = d;
    lent_connections().push_back(d);
}

LentConnection::~LentConnection()
{
    DESCRIPTOR_DATA* d = connection_;
    if (!d)
        return;
    forget_lent(d);
    // Closing let go of both bodies already.
    if (!connection_pool().is_live(d))
        return;
    // A body taken out of the world handed the connection back on its way
    // out, and the connection no longer names it.
    if (d->own_character != owner_)
        return;
    if (d->character == body_)
        body_->desc = nullptr;
    if (!char_pool().is_live(owner_)) {
        // Nobody is left to play on it.
        d->character = d->own_character = nullptr;
        close_descriptor(d);
        return;
    }
    d->character = owner_;
    d->own_character = nullptr;
    owner_->desc = d;
}
