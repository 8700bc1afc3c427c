// The fair-battle graph: who hurt and who healed whom among players, and
// the two sides of a player kill.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CHAR_DATA;
struct FAIR_LINK;

// Above this many participants around the killer the side search is not
// run: it grows exponentially with them, and one kill may cost at most a
// tenth of a pulse. On bench/fair_battles_bench.cpp the dearest battles of
// 24 took about a seventieth of the pulse and those of 29 passed the tenth;
// the margin is for slower machines.
constexpr int FAIR_SIDES_NODE_LIMIT = 24;

// Who a record names: the key, the name the trophy lists, and the character
// last seen under the name.
struct FAIR_PARTY {
    std::string name;
    std::string display_name;
    CHAR_DATA* character = nullptr;
};

// One participant, known by the character's name.
struct FAIR_NODE {
    // The last character seen under the name; may be stale, so it is never
    // read here.
    CHAR_DATA* character = nullptr;
    std::string name;
    std::string display_name;
    uint8_t active = 0; // 1 while the participant counts
    uint8_t spare = 0;
    int32_t search_state = 0; // 0 unseen, 1 queued, 2 done
    std::vector<FAIR_LINK*> links; // every link touching the node
};

// What first did to second, summed over every record in that direction.
struct FAIR_LINK {
    FAIR_NODE* first = nullptr;
    FAIR_NODE* second = nullptr;
    int32_t weight = 0;
    uint8_t flag = 1; // 1 for a recorded link; a selection mark inside getGroup
};

// One connected battle.
class FAIR_GRAPH {
public:
    FAIR_GRAPH() = default;
    FAIR_GRAPH(const FAIR_GRAPH&) = delete;
    FAIR_GRAPH& operator=(const FAIR_GRAPH&) = delete;

    // Records that a acted on b; both count again.
    void add_relation(const FAIR_PARTY& a, const FAIR_PARTY& b, int weight);
    // Sets (replace) or adds to the weight of the link from x to y, making
    // it when there is none.
    FAIR_LINK* add_link(FAIR_NODE* x, FAIR_NODE* y, int weight, bool replace);
    FAIR_NODE* new_node(const FAIR_PARTY& party);
    // A node of that name exists and is active.
    bool has_marked_node(const std::string& name) const;
    FAIR_NODE* find_node(const std::string& name) const;
    // Whether x and y fought significantly, in either direction.
    bool linked(const FAIR_NODE* x, const FAIR_NODE* y, bool accept_unflagged) const;
    // Appends every node reached over significant recorded links from the
    // list's last node.
    void reachable(std::vector<FAIR_NODE*>& list);
    // Whether k more nodes after position index, each linked to every member,
    // extend the group; the group then holds them.
    bool extend_clique(std::vector<FAIR_NODE*>& group, int k, int index) const;
    // The display names of the side of a (the killer) and of b (the victim);
    // above node_limit participants each side is its own player.
    void getGroup(const std::string& a, const std::string& b, std::vector<std::string>& out_a,
                  std::vector<std::string>& out_b, int node_limit = FAIR_SIDES_NODE_LIMIT) const;
    // Appends every participant on neither side; returns out's size.
    int collect_others(std::vector<std::string>& out, const std::vector<std::string>& side_b,
                       const std::vector<std::string>& side_a) const;
    void unmark(const std::string& name);
    // Takes over the other graph's nodes and links; the other is emptied.
    void merge(FAIR_GRAPH& other);
    std::unique_ptr<FAIR_GRAPH> copy() const;

    int active_count() const;
    const std::vector<std::unique_ptr<FAIR_NODE>>& nodes() const { return nodes_; }
    const std::vector<std::unique_ptr<FAIR_LINK>>& links() const { return links_; }
    int32_t max_weight() const { return max_weight_; }

private:
    bool significant(const FAIR_LINK* link) const;
    // Takes the node out with every link touching it.
    void remove_node(const FAIR_NODE* node);
    void remove_link(const FAIR_LINK* link);
    void log_contents(const std::string& a, const std::string& b) const;
    // The side around the node: it and the most nodes none of which fought
    // it or each other.
    std::vector<FAIR_NODE*> side_around(FAIR_NODE* node);

    std::vector<std::unique_ptr<FAIR_NODE>> nodes_;
    std::vector<std::unique_ptr<FAIR_LINK>> links_;
    // The largest weight any link has reached; never lowered.
    int32_t max_weight_ = -1;
};

// Every battle among players going on; one for the whole process.
class FAIR_BATTLES {
public:
    static FAIR_BATTLES& instance();
    FAIR_BATTLES() = default;
    FAIR_BATTLES(const FAIR_BATTLES&) = delete;
    FAIR_BATTLES& operator=(const FAIR_BATTLES&) = delete;

    // Records that a acted on b with the weight (harm positive, help
    // negative).
    static void add_relation(CHAR_DATA* a, CHAR_DATA* b, int weight);
    // The display names of a's side and of b's side.
    static void get_groups(CHAR_DATA* a, CHAR_DATA* b, std::vector<std::string>& out_a,
                           std::vector<std::string>& out_b);
    // Appends everyone of c's battle on neither side; returns out's size.
    static int other_participants(CHAR_DATA* c, std::vector<std::string>& out, const std::vector<std::string>& side_b,
                                  const std::vector<std::string>& side_a);
    // c's adrenaline is gone: he counts no more, and a battle with fewer
    // than two who count ends.
    static void forget(CHAR_DATA* c);

    // The same on this registry, by names.
    void add_relation(const FAIR_PARTY& a, const FAIR_PARTY& b, int weight);
    void get_groups(const std::string& a, const std::string& b, std::vector<std::string>& out_a,
                    std::vector<std::string>& out_b) const;
    int other_participants(const std::string& c, std::vector<std::string>& out, const std::vector<std::string>& side_b,
                           const std::vector<std::string>& side_a) const;
    void forget(const std::string& c);

    const std::vector<std::unique_ptr<FAIR_GRAPH>>& graphs() const { return graphs_; }
    // Drops every battle (the world they were fought in is gone).
    void clear() { graphs_.clear(); }

private:
    FAIR_GRAPH* first_holding(const std::string& name) const;

    std::vector<std::unique_ptr<FAIR_GRAPH>> graphs_;
};
