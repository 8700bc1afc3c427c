// Handling objects with the real program on the shipped world, over TCP:
// everything in the dressing room above the temple square taken at once,
// worn at once and taken off at once with the room watching, the hand
// rules, a coin heap that stays one heap, an owned object refused by a bag
// and taken by the dump, and a gift the receiver does not accept.
#include <gtest/gtest.h>

#include <string>

#include "grammar.h"
#include "names.h"
#include "support/world_over_tcp.h"

namespace {

// The dressing room above the square and the lumber room beside it, where
// the dump stands.
const char* const DRESSING_ROOM = "3081";
const char* const DRESSING_ROOM_NAME = "Гардеробная";

// What lies on the dressing room's floor (long descriptions, cp1251), and
// the same things as the inventory names them.
const char* const FLOOR_LINES[] = {
    "Медное кольцо закатилось под лавку.", "Оловянное кольцо лежит на лавке.",
    "Костяное кольцо белеет на полу.",     "Круглый деревянный щит прислонён к лавке.",
    "Охотничий лук висит на крюке.",       "Длинный двуручный меч прислонён к стене.",
    "Кожаная куртка брошена на лавку.",    "Железный шлем лежит на полке.",
    "Кожаные поножи сложены у стены.",     "Холщовый мешок валяется в углу.",
    "Горстка монет рассыпана по полу.",    "Синяя мантия, расшитая звёздами, висит на крюке.",
};
const char* const CARRIED_NAMES[] = {
    "медное кольцо", "оловянное кольцо", "костяное кольцо", "деревянный щит", "охотничий лук",
    "двуручный меч", "кожаная куртка",   "железный шлем",   "кожаные поножи", "холщовый мешок",
    "звёздная мантия",
};

// The setting bit of accepting gifts from anyone (0x40000000000000) is
// saved as the letter of bit 54 of the "Config" line: cp1251 0xE2.
constexpr char CAN_GIVE_LETTER = '\xE2';

size_t times_in(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

class ObjectsOverTcp : public WorldOverTcp {
protected:
    // The text the other player reads next holds the line (cp1251).
    static void expect_seen(TcpDialogue& d, const std::string& cp1251)
    {
        try {
            d.expect(cp1251);
        } catch (const DialogueBroken& broken) {
            ADD_FAILURE() << "not seen: " << utf8(cp1251) << "\n" << broken.what();
        }
    }
};

// Alex, who accepts gifts only from his group, comes back in the dressing
// room with a sword that is his own; Boris is there with a ring and a few
// coins.
TEST_F(ObjectsOverTcp, DressingRoomTakeWearRemoveCoinsPutAndGive)
{
    for (const NewCharacter& c : {ALEX, BORIS}) {
        ASSERT_NO_FATAL_FAILURE(make(c));
        // Lines without colour (act letter T), as the test spells them.
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", DRESSING_ROOM));
    }
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(ALEX.name, "Config", CAN_GIVE_LETTER, false));
    ASSERT_NO_FATAL_FAILURE(add_block(ALEX.name, "#O\nVnum 3015\nOwner Alex~\nEnd\n\n"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Gold", "5"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Silv", "7"));
    ASSERT_NO_FATAL_FAILURE(add_block(BORIS.name, "#O\nVnum 3016\nEnd\n\n"));
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    const std::string room = plain(command(*alex, "look"));
    ASSERT_NE(room.find(utf8(DRESSING_ROOM_NAME)), std::string::npos) << visible(room);
    for (const char* line : FLOOR_LINES)
        EXPECT_NE(room.find(utf8(line)), std::string::npos) << utf8(line) << "\n" << visible(room);

    // An owned object goes into no ordinary bag, even one on the floor; the
    // dump next door takes it.
    expect_said(command(*alex, "put sword bag"),
                "Эту вещь можно положить только в домашний сейф или выбросить на свалке.");
    const std::string lumber_room = plain(command(*alex, "east"));
    EXPECT_NE(lumber_room.find(utf8("Свалка старого хлама громоздится в углу.")), std::string::npos)
        << visible(lumber_room);
    expect_said(command(*alex, "put sword dump"), "Ты кладёшь меч в свалку.");
    expect_said(command(*alex, "west"), DRESSING_ROOM_NAME);

    // Everything on the floor at once.
    boris->drain(200);
    expect_said(command(*alex, "get all"), "Ты берёшь медное кольцо.");
    const std::string emptied = plain(command(*alex, "look"));
    for (const char* line : FLOOR_LINES)
        EXPECT_EQ(emptied.find(utf8(line)), std::string::npos) << utf8(line) << "\n" << visible(emptied);
    const std::string carried = plain(command(*alex, "inventory"));
    for (const char* name : CARRIED_NAMES)
        EXPECT_NE(carried.find(utf8(name)), std::string::npos) << utf8(name) << "\n" << visible(carried);

    // Wearing everything: two of the three rings, the third ring's finger
    // being taken in the same run; the robe is for mages only.
    boris->drain(200);
    const std::string worn = command(*alex, "wear all");
    expect_said(worn, "Твой класс не может использовать этот объект.");
    expect_seen(*boris, "Алекс надевает несколько вещей.");
    std::string equipment = plain(command(*alex, "equipment"));
    EXPECT_EQ(times_in(equipment, utf8("кольцо")), 2u) << visible(equipment);
    for (const char* name : {"деревянный щит", "кожаная куртка", "железный шлем", "кожаные поножи"})
        EXPECT_NE(equipment.find(utf8(name)), std::string::npos) << utf8(name) << "\n" << visible(equipment);
    EXPECT_EQ(times_in(plain(command(*alex, "inventory")), utf8("кольцо")), 1u);

    boris->drain(200);
    command(*alex, "remove all");
    expect_seen(*boris, "Алекс снимает все вещи.");
    equipment = plain(command(*alex, "equipment"));
    for (const char* name : CARRIED_NAMES)
        EXPECT_EQ(equipment.find(utf8(name)), std::string::npos) << utf8(name) << "\n" << visible(equipment);
    EXPECT_EQ(times_in(plain(command(*alex, "inventory")), utf8("кольцо")), 3u);

    // The hand rules: a two-handed sword with a shield on, and a second
    // weapon for a warrior who has not learnt to hold one.
    command(*alex, "wear shield");
    expect_said(command(*alex, "wield greatsword"), "У тебя должны быть свободны обе руки.");
    expect_said(command(*alex, "second bow"), "Ты понятия не имеешь, как вооружиться вторым оружием.");

    // Alex takes gifts only from his group, and Boris is in none with him.
    expect_said(command(*boris, "give ring alex"), "Алекс не желает принять твой подарок.");
    EXPECT_NE(plain(command(*boris, "inventory")).find(utf8("медное кольцо")), std::string::npos);
    EXPECT_EQ(times_in(plain(command(*alex, "inventory")), utf8("кольцо")), 3u);

    // 5 gold and 7 silver on the floor, then 10 gold more: one heap. Coins
    // are counted with a star ("10*gold"); "10 gold" would name the tenth
    // thing called gold.
    expect_said(command(*boris, "drop 5*gold"), "Ты бросаешь 5 золотых монет.");
    command(*boris, "drop 7*silver");
    expect_said(command(*alex, "drop 10*gold"), "Ты бросаешь 10 золотых монет.");
    const std::string heap = plain(command(*alex, "look"));
    EXPECT_EQ(times_in(heap, utf8("монет")), 1u) << visible(heap);
    char coins[GRAM_TEXT_SIZE];
    expect_said(command(*alex, "look in coins"), std::string("Тут ") + money_text(coins, '1', 15, 7) + ".");
}

} // namespace
