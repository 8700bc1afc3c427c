/*
 * Turns world records into plain text, so that comparing two loads comes down to comparing two
 * strings. The area description is the widest: it writes its own header, then calls the mobile,
 * object and room descriptions for each record that belongs to it. Those share one helper for
 * event handlers. Lists whose order may differ between equal records are sorted first, while the
 * rest keep their stored order, so a changed order there shows up as a difference. Nothing here
 * changes the records.
 */
#include "support/record_text.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "character.h"
#include "db.h"
#include "mem.h"
#include "weather.h"

// Splits on white space, sorts and joins again with a space after each word, the last included:
// "sword a long" gives "a long sword ". Repeated words stay, so a lost duplicate is noticed. An
// empty list gives an empty string; a null one must not be passed.
std::string sorted_words(const char* list)
{
    std::istringstream in(list);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    std::sort(words.begin(), words.end());
    std::string text;
    for (const std::string& word : words)
        text += word + " ";
    return text;
}

namespace {

// The heading is written even when there are no events, so a null pointer and an empty handler
// list read the same. Handlers follow in stored order, each in brackets to keep neighbours apart.
void describe_events(std::ostream& o, const Event* events)
{
    o << "\nevents";
    if (events)
        for (const EventHandler* handler : events->handlers)
            o << " [" << handler->Describe() << "]";
}

} // namespace

// Race and clan are pointers, so their names are written instead, with "-" for none: an address
// would differ from one load to the next. The keywords go through sorted_words(), since their
// order may change between loads.
std::string describe_mob(const MOB_INDEX_DATA* m)
{
    std::ostringstream o;
    o << "vnum " << m->vnum << "\nrace " << (m->race ? m->race->name : "-") << "\nlevel " << m->level
      << "\nalign " << m->alignment << "\nkeys " << sorted_words(m->name) << "\nshort " << m->short_descr << "\nlong "
      << m->long_descr << "\ndesc " << m->description.c_str() << "\nact " << m->act << "\nform " << m->form_flags
      << "\nparts " << m->parts << "\nimm " << m->imm_flags << "\nres " << m->res_flags << "\nvuln "
      << m->vuln_flags << "\noff " << m->off_flags << "\nsex " << m->sex << "\nsize " << m->size << "\npos "
      << m->default_pos << "\nstart_pos " << m->start_pos << "\nattack " << m->attack_type << "\ngroup "
      << m->group << "\nwealth " << m->wealth << "\nclan " << (m->clan ? m->clan->name : "-") << "\nfeatures";
    for (int i = 0; i < m->specials.size(); ++i)
        o << " " << feature_name(m->specials[i]);
    o << "\nspells";
    for (int i = 0; i < m->spells.size(); ++i)
        o << " " << m->spells[i];
    describe_events(o, m->events);
    o << "\nresist";
    for (int r : m->base_resist)
        o << " " << r;
    // The order in the braces is fixed: the first "adjust" line is the addition per level, the
    // second the percentage.
    for (const MOB_LEVEL_ADJUST* a : {&m->level_add, &m->percent_add})
        o << "\nadjust " << a->hp << " " << a->mana << " " << a->damroll << " " << a->hitroll << " "
          << a->armor_class[0] << " " << a->armor_class[1] << " " << a->armor_class[2] << " " << a->armor_class[3];
    o << "\nrating " << m->rating_percent << "\nstats " << m->hit << " " << m->mana << " " << m->damroll << " "
      << m->hitroll << " " << m->armor[0] << " " << m->armor[3];
    // The shop line exists only for a keeper, so gaining or losing a shop changes the text even if
    // all its numbers are zero.
    if (const SHOP_DATA* shop = m->shop)
        o << "\nshop " << shop->keeper << " " << shop->buy_type[0] << " " << shop->buy_type[1] << " "
          << shop->buy_type[4] << " " << shop->profit_buy << " " << shop->profit_sell << " " << shop->open_hour
          << " " << shop->close_hour;
    // The chance is followed by one pair for each entry: chance 5 with a single entry of level 10
    // and wear 3 reads "drop 5 (10,3)".
    o << "\ndrop " << m->drop.chance;
    for (unsigned i = 0; i < m->drop.entries.size(); ++i)
        o << " (" << m->drop.entries[i].level << "," << m->drop.entries[i].wear << ")";
    return o.str();
}

// Values, armour percents, messages and extra descriptions are written in stored order, so two
// equal objects must agree in that order too. Only the affects are freed from it.
std::string describe_obj(const OBJ_INDEX_DATA* o)
{
    std::ostringstream out;
    out << "vnum " << o->vnum << " type " << o->item_type << " level " << o->level << "\nname " << o->name
        << "\nshort " << o->short_descr << "\nlong " << o->long_descr << "\ndesc " << o->description.c_str()
        << "\nflags " << o->extra_flags << " wear " << o->wear_flags << " rwear " << o->wear_restrictions
        << "\ncost " << o->cost << " charges " << o->charges << " weight " << o->weight << " limit " << o->limit
        << " quality " << o->quality << " sex " << o->gender << " uid " << o->uid << " material " << o->material
        << "\nvalues";
    for (int v : o->value)
        out << ' ' << v;
    out << "\npercents " << o->weapon_percent;
    for (int p : o->armor_percent)
        out << ' ' << p;
    for (const char* message : o->messages)
        out << "\nmsg " << message;
    for (const EXTRA_DESCR_DATA* ed = o->extra_descr; ed; ed = ed->next)
        out << "\nextra " << ed->keyword << ": " << ed->description.c_str();
    // Each affect becomes one line of text before sorting, which spares a comparison over seven
    // fields. The order is that of characters, not numbers, so a type of 10 comes before 9; that
    // does no harm, as both texts compared are sorted the same way.
    std::vector<std::string> affects;
    for (const AFFECT& af : o->affected) {
        std::ostringstream line;
        line << af.type << '/' << af.origin << '/' << af.duration << '/' << af.level << '/' << af.apply << '/'
             << af.modifier << '/' << af.bitvector;
        affects.push_back(line.str());
    }
    std::sort(affects.begin(), affects.end());
    for (const std::string& af : affects)
        out << "\naffect " << af;
    describe_events(out, o->events);
    return out.str();
}

// The first line holds the room's own fields, split by bars; the indented lines after it appear
// only for what the room has. A room without a clan leaves that last field empty.
std::string describe_room(const ROOM_INDEX_DATA* room)
{
    std::ostringstream out;
    out << room->vnum << '|' << room->name << '|' << room->description.c_str() << '|' << room->room_flags << '|'
        << room->sector << '|' << room->heal_rate << '|' << room->mana_rate << '|' << room->owner_text.c_str()
        << '|' << room->master.c_str() << '|' << room->uid << '|' << (room->clan ? room->clan->name : "") << '\n';
    for (const EXTRA_DESCR_DATA* ed = room->extra_descr; ed; ed = ed->next)
        out << " extra " << ed->keyword << '|' << ed->description.c_str() << '\n';
    if (room->home)
        out << " home " << room->home->name.c_str() << '|' << room->home->description.c_str() << '|'
            << room->home->reset_message.c_str() << '|' << room->home->guests.c_str() << '|' << room->home->flags
            << '|' << room->home->condition << '\n';
    // The array has a null slot wherever the room has no exit, and these are passed over. The
    // direction is taken from the exit record, not from its place in the array.
    for (const EXIT_DATA* exit : room->exit)
        if (exit)
            out << " exit " << exit->direction << '>' << exit->vnum << '|' << exit->rs_flags << '|'
                << exit->exit_info << '|' << exit->key << '|' << exit->lock << '|' << exit->keyword << '|'
                << exit->description.c_str() << '\n';
    // Resets keep their list order, so two swapped resets count as a difference.
    for (const RESET_DATA* r = room->resets; r; r = r->next)
        out << " reset " << r->command << ' ' << r->arg1 << ' ' << r->arg2 << ' ' << r->arg3 << ' ' << r->arg4
            << '\n';
    describe_events(out, room->events);
    return out.str();
}

// The header comes first, then climate, events and scripts, and after them the mobiles, objects
// and rooms. A change in any prototype or room of the area therefore changes this text as well.
std::string describe_area(const AREA_DATA* a)
{
    std::ostringstream out;
    out << "area " << a->file_name << '|' << a->name << '|' << a->rus_name << '|' << a->credits << '|'
        << a->location_text << '|' << a->version_text << '|' << a->reset_message << '|' << a->version << '|'
        << a->uid_counter << '|' << a->min_level << '|' << a->max_level << '|' << a->min_vnum << '|'
        << a->max_vnum << '|' << a->recall_vnum << '|' << a->flags;
    if (const CLIMATE_DATA* c = a->climate)
        out << "\nclimate " << c->geo_x << ' ' << c->geo_y << ' ' << c->winter << ' ' << c->summer << ' '
            << c->humidity << ' ' << c->has_weather;
    describe_events(out, a->events);
    out << "\nscripts [" << a->event_text.c_str() << "] [" << a->lua_text.c_str() << "]\n";
    std::vector<const MOB_INDEX_DATA*> mobs;
    std::vector<const OBJ_INDEX_DATA*> objs;
    // Prototypes of all areas share the hash buckets, so every bucket is walked and the area
    // pointer picks out the ones wanted. The comparison is by address: a must be the very record
    // the prototypes point to, not a copy of it.
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket) {
        for (const MOB_INDEX_DATA* mob = mob_index_bucket(bucket); mob; mob = mob->next)
            if (mob->area == a)
                mobs.push_back(mob);
        for (const OBJ_INDEX_DATA* obj = obj_index_bucket(bucket); obj; obj = obj->next)
            if (obj->area == a)
                objs.push_back(obj);
    }
    // Within the buckets the order follows the hashing and the linking, not the numbers. Sorting
    // by vnum puts 3001 before 3002 however the records were linked. The parameters are auto so
    // that one lambda serves both mobiles and objects.
    auto by_vnum = [](auto* x, auto* y) { return x->vnum < y->vnum; };
    std::sort(mobs.begin(), mobs.end(), by_vnum);
    std::sort(objs.begin(), objs.end(), by_vnum);
    for (const MOB_INDEX_DATA* mob : mobs)
        out << describe_mob(mob) << '\n';
    for (const OBJ_INDEX_DATA* obj : objs)
        out << describe_obj(obj) << '\n';
    // Rooms hang on the area's own list, so they need neither the filter nor the sort; their list
    // order is part of what is compared.
    for (const ROOM_INDEX_DATA* room = a->rooms; room; room = room->next_in_area)
        out << describe_room(room);
    return out.str();
}
