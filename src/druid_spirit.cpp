// The druid's forester eye and the ritual of the forest spirit, whose chant
// the spirit whispers through the druid and whose end charges his seeds.
#include "druid_spells.h"

#include <algorithm>
#include <utility>

#include "act.h"
#include "affects.h"
#include "comm.h"
#include "fight.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "weather.h"

constinit const Class_spell_forester_eye Class_spell_forester_eye::object{};
constinit const Class_spell_spirit_of_forest Class_spell_spirit_of_forest::object{};

namespace {

constexpr int FORESTER_EYE_SEED = 550030;

// The room flags dead and bio: such a forest has no spirit of its own.
constexpr int64_t SPIRITLESS_ROOM = 0x18000000000;
// Thirteen maintained calls, one a round: twelve lines of the chant, then
// the seeds are charged.
constexpr int RITUAL_DURATION = 42;
// The chant changes once a day period of the world clock.
constexpr int CHANT_PERIOD_HOURS = 1440;
constexpr uint32_t CHANT_SEED_OFFSET = 12982;

// Twenty couplets: ten in words, ten in the spirit's own tongue.
constexpr const char* CHANT[20][2] = {
    {"Моя кровь - словно сок твоих трав.", "Пусть мой дух укротит дикий нрав."},
    {"Моя песнь - словно крон шум.", "Пусть застынет мой робкий ум."},
    {"Шелест листьев укажет путь.", "Волчий вой расскажет суть."},
    {"Пусть увижу я в людях зверей.", "Пусть узнаю я в травах людей."},
    {"Встал темнеющий древний бор.", "Вечен твой зелёный узор."},
    {"Птичий щебет, медведя рык.", "Слышу смертный оленя крик."},
    {"Здесь затихнет мой сонный вздох.", "Тело примет усталый мох."},
    {"Я не вспомню своих друзей.", "Мою память унёс ручей."},
    {"Я не чувствую своих рук.", "Здесь мой разум совсем потух."},
    {"Я не помню своих потерь.", "Я живу просто здесь и теперь."},
    {"Таш сешь лест хаст су аст.", "Ис тур хат тарс фес таст."},
    {"Харр ур джар горр зо дарр.", "Марж азар до одар."},
    {"Зинь дель нин сень ти ин.", "Шень рень тай зей тай вай."},
    {"Ша абарр до одар.", "Ма абор зэбо дорр."},
    {"Жэ зодо до ондо эда.", "Зо водо ло года."},
    {"Э она бо хоаво.", "Ан оа то то бао."},
    {"Са чуа ха ла нао.", "Та суа от он хао."},
    {"Тао тао зэ шэ хонар.", "Тао дао ма соар."},
    {"Лао ла хон то он то хо.", "Тао дао тион до хо."},
    {"Харроза мазао хорр.", "Мадахэро дава дорр."},
};

const char* chant_line(int b)
{
    seeded_range_reset(uint32_t(weather_info.hours / CHANT_PERIOD_HOURS) + CHANT_SEED_OFFSET);
    const int first = b < 6 ? 0 : 10;
    const int k = b < 6 ? b : b - 6;
    int couplet[10];
    for (int i = 0; i < 10; ++i)
        couplet[i] = first + i;
    for (int i = 0; i < 10; ++i) {
        const int x = seeded_number_range(0, 9);
        const int y = seeded_number_range(0, 9);
        std::swap(couplet[x], couplet[y]);
    }
    return CHANT[couplet[k / 2]][k % 2];
}

// The caster's one ritual link, on the list of the room he stands in.
SUSTAINED_SPELL* ritual_link(int skill, CHAR_DATA* caster)
{
    if (!caster || !caster->in_room)
        return nullptr;
    return sustained_spell_find(caster->in_room->sustained_spells, skill, caster, caster);
}

} // namespace

// ---------------------------------------------------------------------------
// Forester eye

bool Class_spell_forester_eye::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    return entangle_seed_check(caster, source, FORESTER_EYE_SEED);
}

void Class_spell_forester_eye::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    spend_spell_seed(caster, source, FORESTER_EYE_SEED);
    static constexpr SightTexts texts = {
        "Ты уже видишь скрытых существ.",
        "$N уже видит скрытых существ.",
        "Ты начинаешь видеть скрытых существ.",
        "$N начинает видеть скрытых существ.",
    };
    sight_spell(skill, level, caster, victim, source, AFF_FORESTER_EYE, texts);
}

// ---------------------------------------------------------------------------
// Spirit of forest

bool Class_spell_spirit_of_forest::precheck(int skill, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int,
                                            ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !caster->in_room)
        return false;
    OBJ_DATA* pouch = seed_pouch(caster);
    if (!pouch) {
        write_to_char("У тебя нет магического контейнера с семенами.\r\n", caster);
        return false;
    }
    if (!pouch->contains) {
        write_to_char("Твой контейнер с семенами пуст.\r\n", caster);
        return false;
    }
    ROOM_INDEX_DATA* room = caster->in_room;
    if (room->sector != SECT_FOREST) {
        write_to_char("Ты не в лесу.\r\n", caster);
        return false;
    }
    if ((room->room_flags & SPIRITLESS_ROOM) || (mansion_area && room->area == mansion_area)) {
        write_to_char("В этом лесу нет своего Духа.\r\n", caster);
        return false;
    }
    if (ordering_master || (caster->affected_by & AFF_CHARM)) {
        write_to_char("Дух Леса игнорирует тебя.\r\n", caster);
        return false;
    }
    if (ritual_link(skill, caster)) {
        write_to_char("Обряд уже идёт.\r\n", caster);
        return false;
    }
    return true;
}

void Class_spell_spirit_of_forest::perform(int skill, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                           ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !caster->in_room)
        return;
    SUSTAINED_SPELL*& list = caster->in_room->sustained_spells;
    if (source != AFFECT_FROM_ROOM) {
        if (source & CAST_OWN_WILL)
            act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti восклицае$yшь|т|: '{GДух Леса!{w'");
        sustained_spell_add(list, caster, caster, skill, RITUAL_DURATION, nullptr);
        return;
    }

    SUSTAINED_SPELL* link = ritual_link(skill, caster);
    if (!link)
        return;
    // A fight breaks the ritual and the seeds stay as they were.
    if (caster->fighting) {
        sustained_spell_remove(list, link);
        return;
    }
    const int c = link->duration / 3;
    if (c <= 1) {
        charge_seeds(caster);
        sustained_spell_remove(list, link);
        return;
    }
    // A link longer than the ritual's own starts at the first line too.
    const int b = std::max(0, 13 - c);
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti шепче$yшь|т|: '{G%s{w'", chant_line(b));
}
