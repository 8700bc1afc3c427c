// The fair-battle graph: every blow between two players adds weight to the
// link from the one to the other, every heal subtracts; at a player kill
// the sides are the largest sets around the killer and around the victim
// none of whose members seriously fought each other.
#include "fair_battles.h"

#include "grammar.h"
#include "mem.h"
#include "util.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

// Weights add up over a whole war; they stop at the ends of the range
// rather than wrap.
int32_t fair_weight_sum(int64_t a, int64_t b)
{
    // The sum is made in 64 bits and only then narrowed: 2147483600 + 100 comes back as
    // 2147483647.
    return int32_t(std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

FAIR_PARTY fair_party_of(CHAR_DATA* ch)
{
    char display[GRAM_TEXT_SIZE];
    return FAIR_PARTY{ch->name ? ch->name : "", ch->bilingual_name(display, '1', true), ch};
}

// Direction matters: a link from x to y is not found when asked for y to x, so the blows each way
// are summed apart. Searching x's list is enough, because a link is listed at both of its ends.
FAIR_LINK* fair_link_between(const FAIR_NODE* x, const FAIR_NODE* y)
{
    for (FAIR_LINK* link : x->links)
        if (link->first == x && link->second == y)
            return link;
    return nullptr;
}

bool fair_name_listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// ---------------------------------------------------------------------------
// One battle

bool FAIR_GRAPH::significant(const FAIR_LINK* link) const
{
    // The bar is the lower of 50 and a third of the heaviest weight reached. With a maximum of 90
    // a link of 31 counts and one of 30 does not; with a maximum of 300 a link of 51 is enough.
    // Heals can bring a weight to zero or below, and such a link never counts.
    return link->weight > 0 && (link->weight > 50 || link->weight > max_weight_ / 3);
}

FAIR_NODE* FAIR_GRAPH::new_node(const FAIR_PARTY& party)
{
    auto node = std::make_unique<FAIR_NODE>();
    node->character = party.character;
    node->name = party.name;
    node->display_name = party.display_name;
    // The vector holds pointers to the nodes, so its growth does not move the nodes themselves and
    // the raw pointers kept in links stay good.
    nodes_.push_back(std::move(node));
    return nodes_.back().get();
}

FAIR_NODE* FAIR_GRAPH::find_node(const std::string& name) const
{
    for (const auto& node : nodes_)
        if (node->name == name)
            return node.get();
    return nullptr;
}

bool FAIR_GRAPH::has_marked_node(const std::string& name) const
{
    const FAIR_NODE* node = find_node(name);
    return node && node->active;
}

int FAIR_GRAPH::active_count() const
{
    return int(std::count_if(nodes_.begin(), nodes_.end(), [](const auto& node) { return node->active != 0; }));
}

// The node and its links stay, so old fights still weigh when sides are formed. The name is just
// no longer found by has_marked_node until a new relation marks it again.
void FAIR_GRAPH::unmark(const std::string& name)
{
    if (FAIR_NODE* node = find_node(name))
        node->active = 0;
}

// Adds the weight to the link from x to y, or sets it when replace is true; a missing link is
// created with flag 1.
FAIR_LINK* FAIR_GRAPH::add_link(FAIR_NODE* x, FAIR_NODE* y, int weight, bool replace)
{
    FAIR_LINK* link = fair_link_between(x, y);
    if (link) {
        link->weight = replace ? weight : fair_weight_sum(link->weight, weight);
    } else {
        links_.push_back(std::make_unique<FAIR_LINK>(FAIR_LINK{x, y, weight, 1}));
        link = links_.back().get();
        x->links.push_back(link);
        // A link from a node to itself is listed only once.
        if (y != x)
            y->links.push_back(link);
    }
    // The maximum only rises here: a heal that lowers the heaviest link does not lower the bar in
    // significant.
    max_weight_ = std::max(max_weight_, link->weight);
    return link;
}

void FAIR_GRAPH::add_relation(const FAIR_PARTY& a, const FAIR_PARTY& b, int weight)
{
    FAIR_NODE* na = find_node(a.name);
    if (!na)
        na = new_node(a);
    FAIR_NODE* nb = find_node(b.name);
    if (!nb)
        nb = new_node(b);
    // A heal counts only between the two: the healer does not take the
    // healed one's fights upon himself.
    add_link(na, nb, weight, false);
    // Nodes are matched by name, so the character pointers are refreshed with those of the latest
    // blow or heal.
    na->character = a.character;
    nb->character = b.character;
    na->active = 1;
    nb->active = 1;
}

// A significant link in either direction is enough. Links with flag 0 are passed over unless
// accept_unflagged is set, which lets getGroup hide links from the searches.
bool FAIR_GRAPH::linked(const FAIR_NODE* x, const FAIR_NODE* y, bool accept_unflagged) const
{
    for (const FAIR_LINK* link : x->links)
        if ((link->first == y || link->second == y) && (link->flag || accept_unflagged) && significant(link))
            return true;
    return false;
}

// A breadth-first walk from the last entry of the list, appending each node it reaches over
// flagged, significant links. In search_state 0 is unseen, 1 is queued and 2 is done; marking a
// node as it is queued keeps it from entering twice.
void FAIR_GRAPH::reachable(std::vector<FAIR_NODE*>& list)
{
    if (list.empty())
        return;
    for (const auto& node : nodes_)
        node->search_state = 0;
    std::vector<FAIR_NODE*> queue{list.back()};
    list.back()->search_state = 1;
    // Goes by index because the queue grows inside the loop, which could invalidate iterators.
    for (size_t next = 0; next < queue.size(); ++next) {
        FAIR_NODE* node = queue[next];
        for (const FAIR_LINK* link : node->links) {
            FAIR_NODE* other = link->first == node ? link->second : link->first;
            if (other->search_state == 0 && link->flag && significant(link)) {
                other->search_state = 1;
                list.push_back(other);
                queue.push_back(other);
            }
        }
        node->search_state = 2;
    }
}

// Tries to add k more nodes, all placed after index, so that everyone in the group is linked with
// everyone else. Going only forward tries each set once. On success the group holds the result; on
// failure it is back to what it was at the call.
bool FAIR_GRAPH::extend_clique(std::vector<FAIR_NODE*>& group, int k, int index) const
{
    if (k == 0)
        return true;
    const int last = int(nodes_.size()) - 1;
    // Fewer positions left than members wanted: no subset can do, and the
    // search would only walk them all.
    if (last - index < k)
        return false;
    for (int i = index + 1; i <= last; ++i) {
        FAIR_NODE* candidate = nodes_[size_t(i)].get();
        // The group is already linked pairwise, so checking the candidate against each member
        // keeps it so.
        const bool fits = std::all_of(group.begin(), group.end(),
                                      [&](const FAIR_NODE* member) { return linked(candidate, member, false); });
        if (!fits)
            continue;
        group.push_back(candidate);
        if (extend_clique(group, k - 1, i))
            return true;
        group.pop_back();
    }
    return false;
}

// The link leaves both nodes' lists before links_, its owner, destroys it; the caller's pointer is
// dead afterwards.
void FAIR_GRAPH::remove_link(const FAIR_LINK* link)
{
    std::erase(link->first->links, link);
    std::erase(link->second->links, link);
    std::erase_if(links_, [link](const auto& own) { return own.get() == link; });
}

void FAIR_GRAPH::remove_node(const FAIR_NODE* node)
{
    // Works on a copy, since remove_link erases from the node's own list during the loop.
    const std::vector<FAIR_LINK*> touching = node->links;
    for (const FAIR_LINK* link : touching)
        remove_link(link);
    std::erase_if(nodes_, [node](const auto& own) { return own.get() == node; });
}

// Links hold raw node pointers, so each is rebuilt through the map to point at the twin's nodes.
// getGroup can then cut the twin apart while the original stays whole.
std::unique_ptr<FAIR_GRAPH> FAIR_GRAPH::copy() const
{
    auto twin = std::make_unique<FAIR_GRAPH>();
    std::unordered_map<const FAIR_NODE*, FAIR_NODE*> twin_of;
    for (const auto& node : nodes_) {
        auto copied = std::make_unique<FAIR_NODE>();
        copied->character = node->character;
        copied->name = node->name;
        copied->display_name = node->display_name;
        copied->active = node->active;
        copied->spare = node->spare;
        copied->search_state = node->search_state;
        twin_of[node.get()] = copied.get();
        twin->nodes_.push_back(std::move(copied));
    }
    for (const auto& link : links_) {
        FAIR_NODE* first = twin_of[link->first];
        FAIR_NODE* second = twin_of[link->second];
        twin->links_.push_back(std::make_unique<FAIR_LINK>(FAIR_LINK{first, second, link->weight, link->flag}));
        first->links.push_back(twin->links_.back().get());
        if (second != first)
            second->links.push_back(twin->links_.back().get());
    }
    twin->max_weight_ = max_weight_;
    return twin;
}

// Joins the other graph into this one by name and leaves the other empty. Nodes go first, so that
// both ends of every link can be found when the links follow.
void FAIR_GRAPH::merge(FAIR_GRAPH& other)
{
    for (const auto& node : other.nodes_) {
        if (FAIR_NODE* own = find_node(node->name)) {
            // The other graph's character pointer is taken only if the player is still marked
            // there, so a forgotten entry does not replace this graph's pointer.
            if (node->active)
                own->character = node->character;
            own->active |= node->active;
            continue;
        }
        FAIR_NODE* added = new_node(FAIR_PARTY{node->name, node->display_name, node->character});
        added->active = node->active;
        added->spare = node->spare;
        added->search_state = node->search_state;
    }
    for (const auto& link : other.links_) {
        FAIR_NODE* first = find_node(link->first->name);
        FAIR_NODE* second = find_node(link->second->name);
        if (FAIR_LINK* own = fair_link_between(first, second)) {
            own->weight = fair_weight_sum(own->weight, link->weight);
            // The sum is a weight this graph's links have now reached.
            max_weight_ = std::max(max_weight_, own->weight);
        } else {
            links_.push_back(std::make_unique<FAIR_LINK>(FAIR_LINK{first, second, link->weight, 1}));
            first->links.push_back(links_.back().get());
            if (second != first)
                second->links.push_back(links_.back().get());
        }
    }
    max_weight_ = std::max(max_weight_, other.max_weight_);
    other.links_.clear();
    other.nodes_.clear();
}

// Compares display names, because that is what getGroup puts into the sides. The result is the
// full size of out, including entries it held before the call.
int FAIR_GRAPH::collect_others(std::vector<std::string>& out, const std::vector<std::string>& side_b,
                               const std::vector<std::string>& side_a) const
{
    for (const auto& node : nodes_)
        if (!fair_name_listed(side_b, node->display_name) && !fair_name_listed(side_a, node->display_name))
            out.push_back(node->display_name);
    return int(out.size());
}

void FAIR_GRAPH::log_contents(const std::string& a, const std::string& b) const
{
    std::string names;
    for (const auto& node : nodes_)
        names += node->name + " ";
    log("Fair battles: getGroup(%s, %s). Nodes = %s", a.c_str(), b.c_str(), names.c_str());
    std::string links;
    for (const auto& link : links_)
        append_printf(links, "From %s to %s weight %d, ", link->first->name.c_str(), link->second->name.c_str(),
                      int(link->weight));
    log("Fair battles: Links = %s", links.c_str());
}

// Finds the largest group around the node by asking for the most companions first and then one
// fewer each time. If no size works, the node stands alone. The node must belong to this graph,
// and among groups of equal size the order of nodes_ decides.
std::vector<FAIR_NODE*> FAIR_GRAPH::side_around(FAIR_NODE* node)
{
    auto at = std::find_if(nodes_.begin(), nodes_.end(), [node](const auto& own) { return own.get() == node; });
    // With the node in position 0, a search starting after index 0 covers everyone else.
    std::swap(*nodes_.begin(), *at);
    std::vector<FAIR_NODE*> group{node};
    for (int k = int(nodes_.size()); k >= 1; --k)
        if (extend_clique(group, k, 0))
            break;
    return group;
}

// Works on a copy: keep the killer's battle, turn the graph into links between those who did not
// fight, then take the largest group around a, and around b from whoever is left. If A fought B
// and D, and B also fought C, the links left are A-C, B-D and C-D, which gives the sides A, C and
// B, D.
void FAIR_GRAPH::getGroup(const std::string& a, const std::string& b, std::vector<std::string>& out_a,
                          std::vector<std::string>& out_b, int node_limit) const
{
    log_contents(a, b);
    std::unique_ptr<FAIR_GRAPH> work = copy();
    FAIR_NODE* na = work->find_node(a);
    if (!na) {
        log_bug("%s not found in graph.", a.c_str());
        return;
    }

    // Only the battle the killer fought in counts.
    std::vector<FAIR_NODE*> kept{na};
    work->reachable(kept);
    // The nodes to drop are gathered first, as removing them would change the vector being walked.
    std::vector<const FAIR_NODE*> away;
    for (const auto& node : work->nodes_)
        if (std::find(kept.begin(), kept.end(), node.get()) == kept.end())
            away.push_back(node.get());
    for (const FAIR_NODE* node : away)
        work->remove_node(node);

    // The group search can grow exponentially with the number of players, so past the limit it is
    // not tried.
    if (int(work->nodes_.size()) > node_limit) {
        FAIR_NODE* nb = work->find_node(b);
        log("Fair battles: %d participants are too many to weigh; each side is its own player",
            int(work->nodes_.size()));
        if (!nb) {
            log_bug("%s not found in graph.", b.c_str());
            return;
        }
        out_a.push_back(na->display_name);
        out_b.push_back(nb->display_name);
        return;
    }

    // The complement: a link between every two who never fought each other
    // significantly. Its own links must not raise the bar that decides what
    // is significant for the pairs weighed after them.
    for (const auto& link : work->links_)
        link->flag = 1;
    const int32_t max_weight = work->max_weight_;
    for (const auto& x : work->nodes_)
        for (const auto& y : work->nodes_)
            if (x != y && !work->linked(x.get(), y.get(), true)) {
                // Flag 0 sets the new links apart from the real fights, which are removed next. A
                // weak link from x to y is overwritten and so survives. When the pair comes up
                // again in reverse, linked finds this link and no second one is added.
                work->add_link(x.get(), y.get(), 1000, true)->flag = 0;
                // With a maximum of 90 a fight of weight 40 is above the bar of 30; were the
                // maximum left at 1000, it would fall below 50 and the two would pass as never
                // having fought.
                work->max_weight_ = max_weight;
            }
    std::vector<const FAIR_LINK*> fought;
    for (const auto& link : work->links_)
        if (link->flag)
            fought.push_back(link.get());
    for (const FAIR_LINK* link : fought)
        work->remove_link(link);

    FAIR_NODE* nb = work->find_node(b);
    // Killer and victim are never on one side.
    for (const auto& link : work->links_) {
        // From here the flag means that the search may use the link. Clearing it matters when
        // killer and victim had no significant fight, since they would otherwise be linked as
        // possible allies.
        const bool between = (link->first == na && link->second == nb) || (link->first == nb && link->second == na);
        link->flag = between ? 0 : 1;
    }

    const std::vector<FAIR_NODE*> side_a = work->side_around(na);
    // The names are saved before the nodes are destroyed, and out_a is filled only once the victim
    // has been found, so a failure leaves both lists as they were.
    std::vector<std::string> names_a;
    for (const FAIR_NODE* node : side_a)
        names_a.push_back(node->display_name);
    for (const FAIR_NODE* node : side_a)
        work->remove_node(node);

    nb = work->find_node(b);
    if (!nb) {
        log_bug("%s not found in graph.", b.c_str());
        return;
    }
    const std::vector<FAIR_NODE*> side_b = work->side_around(nb);
    out_a.insert(out_a.end(), names_a.begin(), names_a.end());
    for (const FAIR_NODE* node : side_b)
        out_b.push_back(node->display_name);
    log("Fair battles: groups have size %d and %d", int(side_a.size()), int(side_b.size()));
}

// ---------------------------------------------------------------------------
// The registry

FAIR_BATTLES& FAIR_BATTLES::instance()
{
    static FAIR_BATTLES battles;
    return battles;
}

FAIR_GRAPH* FAIR_BATTLES::first_holding(const std::string& name) const
{
    for (const auto& graph : graphs_)
        if (graph->has_marked_node(name))
            return graph.get();
    return nullptr;
}

// A blow between players of two battles joins them: a's graph takes over b's, which is then
// dropped. If only one of them is in a battle the other enters it, and if neither is, a new graph
// starts.
void FAIR_BATTLES::add_relation(const FAIR_PARTY& a, const FAIR_PARTY& b, int weight)
{
    FAIR_GRAPH* ga = nullptr;
    FAIR_GRAPH* gb = nullptr;
    for (const auto& graph : graphs_) {
        if (graph->has_marked_node(a.name))
            ga = graph.get();
        if (graph->has_marked_node(b.name))
            gb = graph.get();
    }
    FAIR_GRAPH* target = ga ? ga : gb;
    if (ga && gb && gb != ga) {
        ga->merge(*gb);
        std::erase_if(graphs_, [gb](const auto& graph) { return graph.get() == gb; });
    }
    if (!target) {
        graphs_.push_back(std::make_unique<FAIR_GRAPH>());
        target = graphs_.back().get();
    }
    target->add_relation(a, b, weight);
}

void FAIR_BATTLES::get_groups(const std::string& a, const std::string& b, std::vector<std::string>& out_a,
                              std::vector<std::string>& out_b) const
{
    if (const FAIR_GRAPH* graph = first_holding(a))
        graph->getGroup(a, b, out_a, out_b);
}

int FAIR_BATTLES::other_participants(const std::string& c, std::vector<std::string>& out,
                                     const std::vector<std::string>& side_b,
                                     const std::vector<std::string>& side_a) const
{
    const FAIR_GRAPH* graph = first_holding(c);
    return graph ? graph->collect_others(out, side_b, side_a) : 0;
}

// A battle with fewer than two marked players is dropped with all its links. With three players,
// the first one forgotten leaves the graph standing; the second ends it.
void FAIR_BATTLES::forget(const std::string& c)
{
    for (const auto& graph : graphs_)
        graph->unmark(c);
    std::erase_if(graphs_, [](const auto& graph) { return graph->active_count() < 2; });
}

void FAIR_BATTLES::add_relation(CHAR_DATA* a, CHAR_DATA* b, int weight)
{
    // A null name needs no test here, because fair_party_of turns it into an empty one.
    if (a && b)
        instance().add_relation(fair_party_of(a), fair_party_of(b), weight);
}

void FAIR_BATTLES::get_groups(CHAR_DATA* a, CHAR_DATA* b, std::vector<std::string>& out_a,
                              std::vector<std::string>& out_b)
{
    // The names become std::string arguments, which must not be built from null.
    if (a && b && a->name && b->name)
        instance().get_groups(a->name, b->name, out_a, out_b);
}

int FAIR_BATTLES::other_participants(CHAR_DATA* c, std::vector<std::string>& out, const std::vector<std::string>& side_b,
                                     const std::vector<std::string>& side_a)
{
    return c && c->name ? instance().other_participants(c->name, out, side_b, side_a) : 0;
}

void FAIR_BATTLES::forget(CHAR_DATA* c)
{
    if (c && c->name)
        instance().forget(c->name);
}
