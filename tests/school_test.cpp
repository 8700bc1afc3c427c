// The school's private copies: their vnum ranges, the teachers and where
// they stand, the errors of entering the school, and the collector.
#include "school.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db.h"
#include "events.h"
#include "labirint.h"
#include "mem.h"
#include "script_value.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// The INIT events of all teachers add to this one counter. The SchoolWorld constructor sets it
// back to 0, so a test reads only the teachers made in its own world.
int school_inits = 0;

ScriptValue school_count_init(const Vector<ScriptValue>&)
{
    ++school_inits;
    return ScriptValue();
}

// The school: rooms 200000, 200001 and the classrooms the teachers are
// sent to, 200001 leading east out to the glade; teachers 200010..200028
// when asked for.
class SchoolWorld {
public:
    SchoolWorld()
    {
        school_inits = 0;
        area = w.add_area("School", "Школ|а|ы|е|у|ой|е", 200000, 200099);
        area->min_level = 1;
        area->max_level = 15;
        // Each room that TeachersStandInTheirClassrooms asks for or expects must be in this list,
        // since a copy can only have the rooms its template has.
        for (int vnum : {200000, 200001, 200006, 200007, 200008, 200013, 200014, 200017, 200018, 200020})
            w.add_room(area, vnum, "Класс " + std::to_string(vnum));
        w.add_exit(room(200000), 0, room(200001));
        w.add_exit(room(200001), 2, room(200000));
        w.add_exit(room(200001), 1, w.glade);
        school_area = area;
    }
    // The body runs before w is destroyed, so the records and copies go while their world still
    // stands. The loop reads s->next after school_release, which works because a released record
    // stays in the list until the collector runs.
    ~SchoolWorld()
    {
        for (SCHOOL* s = school_list(); s; s = s->next)
            school_release(s->player);
        SCHOOL::garbage_collector();
        school_area = nullptr;
    }
    void add_teachers(int count)
    {
        // Teacher i gets vnum SCHOOL_TEACHER_VNUM + i, and school_teacher_slot_used(i) asks about
        // the same teacher. A count of 1 therefore gives a world where only slot 0 can be filled.
        for (int i = 0; i < count; ++i) {
            MOB_INDEX_DATA* proto =
                w.add_mob_proto(area, SCHOOL_TEACHER_VNUM + i, "teacher учитель", "учител|ь|я|ю|я|ем|е");
            add_native_event(proto->events, EVENTS_MOBILE, "INIT", school_count_init);
        }
    }
    static ROOM_INDEX_DATA* room(int vnum) { return get_room_index(vnum); }
    // A null room gives null, so a test asking about a room that is gone gets a failed expectation
    // and no crash.
    static CHAR_DATA* teacher_in(ROOM_INDEX_DATA* where, int vnum)
    {
        for (CHAR_DATA* ch = where ? where->people : nullptr; ch; ch = ch->next_in_room)
            if (ch->is_npc() && ch->prototype && ch->prototype->vnum == vnum)
                return ch;
        return nullptr;
    }
    // The pointer is only compared, never followed, so it may be asked about an area that has
    // already been deleted.
    static bool alive(AREA_DATA* wanted)
    {
        for (AREA_DATA* each = area_first; each; each = each->next)
            if (each == wanted)
                return true;
        return false;
    }

    TinyWorld w;
    AREA_DATA* area = nullptr;
};

// SchoolWorld is kept apart from the fixture so that FailuresGoToTheDefaultRoom can build a new
// world for each of its cases inside one test.
class SchoolTest : public ::testing::Test, public SchoolWorld {};

TEST(SchoolRooms, Range)
{
    // Both ends of the range belong to the school. 200100, the entrance of the first copy, does
    // not: rooms of the copies are not school rooms in this sense.
    struct Case {
        int vnum;
        bool school;
    } cases[] = {{199999, false}, {200000, true}, {200099, true}, {200100, false}};
    for (const Case& c : cases)
        EXPECT_EQ(is_school_room(c.vnum), c.school) << c.vnum;
}

TEST_F(SchoolTest, ConsecutiveCopiesTakeTheNextRanges)
{
    SCHOOL* first = new_school(w.ivan);
    SCHOOL* second = new_school(w.maria);
    ASSERT_NE(first->clone, nullptr);
    ASSERT_NE(second->clone, nullptr);
    // The school spans 100 vnums, so the first copy is shifted by 100 and the second by 200: room
    // 200000 becomes 200100 for Ivan and 200200 for Maria.
    EXPECT_EQ(first->clone->min_vnum, 200100);
    EXPECT_EQ(first->clone->max_vnum, 200199);
    EXPECT_EQ(second->clone->min_vnum, 200200);
    EXPECT_EQ(second->clone->max_vnum, 200299);
    EXPECT_EQ(first->entrance, room(200100));
    EXPECT_EQ(first->clone->clone_owner, w.ivan);
    // The copy keeps the school's levels, not its owner's.
    EXPECT_EQ(first->clone->min_level, 1);
    EXPECT_EQ(first->clone->max_level, 15);
    EXPECT_EQ(school_count(), 2);
    // New records go to the end of the list, so the head is the oldest pupil.
    EXPECT_EQ(school_list(), first);
    EXPECT_EQ(first->next, second);

    // Inside the range the ways lead within the copy; outside as they were.
    ASSERT_NE(room(200100)->exit[0], nullptr);
    EXPECT_EQ(room(200100)->exit[0]->to_room, room(200101));
    EXPECT_EQ(room(200101)->exit[2]->to_room, room(200100));
    EXPECT_EQ(room(200101)->exit[1]->to_room, w.glade);
    // The second copy's way back must end in 200200. Ending in 200100 would lead Maria into Ivan's
    // school.
    EXPECT_EQ(room(200201)->exit[2]->to_room, room(200200));
}

TEST_F(SchoolTest, TeachersStandInTheirClassrooms)
{
    add_teachers(1);
    // template_vnum is the room the teacher is asked into, classroom the one where he must be
    // found. For 200014 he is asked into 200014 + offset and stands in 200007 + offset, while
    // 200020 keeps him where he was asked.
    struct Case {
        int template_vnum;
        int classroom;
    } cases[] = {
        {200018, 200000}, {200014, 200007}, {200017, 200007}, {200008, 200006},
        {200013, 200006}, {200020, 200020}, {200000, 200000}, {200006, 200006},
    };
    for (const Case& c : cases) {
        SCHOOL* school = new_school(w.ivan);
        const int offset = school->clone->vnum_offset;
        school->place_teacher(room(c.template_vnum + offset));
        EXPECT_EQ(school->teacher_slot, SCHOOL_TEACHER_VNUM) << c.template_vnum;
        EXPECT_NE(teacher_in(room(c.classroom + offset), SCHOOL_TEACHER_VNUM), nullptr) << c.template_vnum;
        EXPECT_TRUE(school_teacher_slot_used(0));
        // With one teacher prototype the next round gets a teacher only if this one has been given
        // back, so each round releases and collects before it ends.
        school_release(w.ivan);
        SCHOOL::garbage_collector();
        EXPECT_FALSE(school_teacher_slot_used(0)) << c.template_vnum;
    }
    // Eight rounds load eight new teachers, and each runs INIT once.
    EXPECT_EQ(school_inits, 8);
}

TEST_F(SchoolTest, EachPupilHasHisOwnTeacherAndTheSlotComesBack)
{
    add_teachers(SCHOOL_TEACHERS);
    OutputCapture cap;
    cap.attach(w.ivan);
    cap.attach(w.maria);
    w.ivan->saved_room = room(200001);
    // load_to_room makes the copy itself: the saved room 200001 is turned into 200101, the same
    // room in Ivan's copy.
    load_to_room(w.ivan, false);
    EXPECT_EQ(w.ivan->in_room, room(200101));
    EXPECT_NE(cap.take(w.ivan).find("И ты опять в школе..."), std::string::npos);
    EXPECT_NE(teacher_in(room(200101), 200010), nullptr);

    w.maria->saved_room = room(200000);
    load_to_room(w.maria, false);
    EXPECT_EQ(w.maria->in_room, room(200200));
    EXPECT_NE(teacher_in(room(200200), 200011), nullptr);

    // Placing again moves the same teacher.
    SCHOOL* ivans = school_list();
    // The two checks after this call belong together: the old room is empty of him and the new one
    // has him, so he was moved and not loaded a second time.
    ivans->place_teacher(room(200100));
    EXPECT_EQ(teacher_in(room(200101), 200010), nullptr);
    EXPECT_NE(teacher_in(room(200100), 200010), nullptr);
    EXPECT_EQ(ivans->teacher_slot, 200010);

    // Quitting releases; the copy waits for the end of the pulse.
    AREA_DATA* copy = ivans->clone;
    school_quit(w.ivan);
    EXPECT_TRUE(alive(copy));
    // Between quitting and collecting, the copy is still in the area list but has no owner.
    EXPECT_EQ(copy->clone_owner, nullptr);
    SCHOOL::garbage_collector();
    EXPECT_FALSE(alive(copy));
    EXPECT_EQ(room(200100), nullptr);
    EXPECT_EQ(school_count(), 1);
    // Only Ivan's slot 0 comes back. Maria's record, her slot 1 and her teacher are untouched by
    // his leaving.
    EXPECT_FALSE(school_teacher_slot_used(0));
    EXPECT_TRUE(school_teacher_slot_used(1));
    EXPECT_EQ(school_list()->player, w.maria);
}

TEST_F(SchoolTest, TheTwentiethPupilLearnsAlone)
{
    add_teachers(SCHOOL_TEACHERS);
    std::vector<CHAR_DATA*> pupils;
    // One pupil more than there are teachers: indexes 0 to 18 take vnums 200010 to 200028, and
    // index 19 still gets a copy but keeps teacher_slot 0.
    for (int i = 0; i < SCHOOL_TEACHERS + 1; ++i) {
        CHAR_DATA* pupil = w.add_player("Pupil" + std::to_string(i), "Ученик||а|у|а|ом|е", SEX_MALE, 1, w.square);
        SCHOOL* school = new_school(pupil);
        school->place_teacher(school->entrance);
        pupils.push_back(pupil);
        if (i < SCHOOL_TEACHERS)
            EXPECT_EQ(school->teacher_slot, SCHOOL_TEACHER_VNUM + i);
        else
            EXPECT_EQ(school->teacher_slot, 0);
    }
    for (int i = 0; i < SCHOOL_TEACHERS; ++i)
        EXPECT_TRUE(school_teacher_slot_used(i));
    // The index one past the last teacher must answer false.
    EXPECT_FALSE(school_teacher_slot_used(SCHOOL_TEACHERS));
    EXPECT_EQ(school_inits, SCHOOL_TEACHERS);
}

TEST_F(SchoolTest, AMissingTeacherIsLoggedAndNoSlotTaken)
{
    LogCapture log;
    // add_teachers was not called, so no teacher prototype exists. The copy is still made; only
    // the placing fails.
    SCHOOL* school = new_school(w.ivan);
    school->place_teacher(school->entrance);
    EXPECT_EQ(school->teacher_slot, 0);
    EXPECT_FALSE(school_teacher_slot_used(0));
    EXPECT_TRUE(has_bug(log.text(), "No school teacher found!")) << log.text();
}

TEST(SchoolEntering, FailuresGoToTheDefaultRoom)
{
    // Each setup breaks one step of entering. In the last case a room of the forest holds 200106,
    // the vnum that the copy of 200006 needs (200006 + 100).
    struct Case {
        const char* name;
        void (*setup)(SchoolWorld&);
        const char* logged;
    } cases[] = {
        {"no school", [](SchoolWorld&) { school_area = nullptr; }, "Can't find school!"},
        {"no entrance", [](SchoolWorld&) { delete get_room_index(200000); }, "Can't find entrance to school!"},
        {"a copy's vnum taken",
         [](SchoolWorld& t) { t.w.add_room(t.w.forest, 200106, "Чужая комната"); },
         "SCHOOL::create_clone: cannot create new room"},
    };
    for (const Case& c : cases) {
        // The setups delete rooms or clear school_area, so each case needs a world of its own.
        SchoolWorld t;
        c.setup(t);
        // Counted after the setup and before the entering, so that a difference can only come from
        // load_to_room.
        const int areas_before = [] {
            int n = 0;
            for (AREA_DATA* each = area_first; each; each = each->next)
                ++n;
            return n;
        }();
        LogCapture log;
        t.w.ivan->saved_room = t.room(200001);
        load_to_room(t.w.ivan, false);
        EXPECT_EQ(t.w.ivan->in_room, t.w.altar) << c.name;
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.name << "\n" << log.text();
        // Neither a record nor half a copy stays behind.
        EXPECT_EQ(school_count(), 0) << c.name;
        int areas_after = 0;
        for (AREA_DATA* each = area_first; each; each = each->next)
            ++areas_after;
        EXPECT_EQ(areas_after, areas_before) << c.name;
    }
}

TEST_F(SchoolTest, ARecordTakesOnePupil)
{
    // This record is made by hand and is not in the school list, so the test reaches assign
    // without new_school.
    SCHOOL record;
    record.player = w.maria;
    try {
        record.assign(w.ivan);
        ADD_FAILURE() << "a second pupil was taken";
    } catch (const SchoolError& error) {
        // The text is compared letter for letter, so its spelling here must follow the one in the
        // code that throws.
        EXPECT_STREQ(error.what(), "Assiging second player to same school");
    }
    EXPECT_EQ(record.create_clone(w.ivan, 123456), nullptr);
}

TEST_F(SchoolTest, TheLabyrinthReaperLeavesReleasedCopiesToTheCollector)
{
    SCHOOL* school = new_school(w.ivan);
    AREA_DATA* copy = school->clone;
    school_release(w.ivan);
    // A released copy has no owner, yet its record still points to it. If the labyrinth's update
    // deleted the area, the collector would be left with a dangling pointer.
    labyrinth_update();
    labyrinth_update();
    EXPECT_TRUE(alive(copy));
    EXPECT_EQ(school_count(), 1);
    SCHOOL::garbage_collector();
    EXPECT_FALSE(alive(copy));
    EXPECT_EQ(school_count(), 0);
}

TEST_F(SchoolTest, QuittingWithoutASchoolReleasesNothing)
{
    new_school(w.ivan);
    // Maria has no record, so her quitting must find nothing and must not release Ivan's. The
    // collector then leaves his copy standing.
    school_quit(w.maria);
    SCHOOL::garbage_collector();
    EXPECT_EQ(school_count(), 1);
    EXPECT_NE(room(200100), nullptr);
}

} // namespace
