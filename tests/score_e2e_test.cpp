// The score sheet and the affect list with the real program on the shipped
// world, over TCP: one fixed character reads his sheet in the English and in
// the Russian form, compared byte for byte with golden files; his affects
// when nothing acts on him and with a wrong word; and, with autoaffect on,
// the sheet ending in the affect list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter SCORE_HERO{"Gleb", "Глеб", "Secr3t", ""};

// Config letters of the player file: autoaffect is bit 13, the Russian
// sheet bit 57 (cp1251 "е").
constexpr char SCORE_AUTOAFFECT_LETTER = 'N';
constexpr char SCORE_SCORELANG_LETTER = '\xE5';

const std::filesystem::path score_golden_dir = std::filesystem::path(ZUR_SOURCE_DIR) / "tests" / "data" / "score";

class ScoreOverTcp : public WorldOverTcp {
protected:
    // Everything that varies fixed through the file, his points full so
    // that no tick between his return and his look changes them. He wields
    // a dagger (1.0 kg) he knows well and carries a hunting bow (2.0 kg),
    // nothing else; the age of a player is 17 until his first ten days of
    // play.
    void prepare_hero()
    {
        ASSERT_NO_FATAL_FAILURE(make(SCORE_HERO));
        ASSERT_NO_FATAL_FAILURE(drop_objects(SCORE_HERO.name));
        ASSERT_NO_FATAL_FAILURE(add_block(SCORE_HERO.name, "#O\nVnum 3028\nWear 16\nEnd\n\n#O\nVnum 3020\nEnd\n\n"));
        const std::pair<const char*, const char*> lines[] = {
            {"Levl", "25"},        {"Attr", "17 12 14 16 15"}, {"Alig", "700"},  {"Gold", "20"},
            {"Silv", "100"},       {"Prac", "7"},              {"Trai", "3"},    {"Titl", "из Мидгаарда~"},
            {"HMV", "300 300 120 120 230 160"},                {"HMVP", "300 120 160"},
            {"Exp", "25000"},
        };
        for (const auto& [key, value] : lines)
            ASSERT_NO_FATAL_FAILURE(set_line(SCORE_HERO.name, key, value));
        ASSERT_NO_FATAL_FAILURE(add_line_before(SCORE_HERO.name, "Pos", "Wimp 15"));
        ASSERT_NO_FATAL_FAILURE(add_line_before(SCORE_HERO.name, "Sk", "Sk 60 'dagger'"));
    }

    // The sheet as the server sent it: the command's answer without the
    // prompt that follows it.
    static std::string answer_of(TcpDialogue& d, const std::string& line)
    {
        std::string text = command(d, line);
        const size_t prompt = text.rfind('\n');
        return prompt == std::string::npos ? std::string() : text.substr(0, prompt + 1);
    }

    // A failure leaves what came in the temporary folder, so that a changed
    // sheet can be looked at and taken over.
    static void expect_golden(const std::string& received, const char* name)
    {
        const std::string golden = read_file(score_golden_dir / name);
        if (received != golden) {
            const std::filesystem::path kept =
                std::filesystem::temp_directory_path() / (std::string(name) + ".received");
            write_file(kept, received);
            ADD_FAILURE() << name << " differs (received in " << kept << "):\n" << visible(received);
        }
    }
};

TEST_F(ScoreOverTcp, SheetInBothFormsMatchesTheGoldenFiles)
{
    ASSERT_NO_FATAL_FAILURE(prepare_hero());
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(SCORE_HERO.name, "Config", SCORE_SCORELANG_LETTER, false));
    {
        auto gleb = come_back(SCORE_HERO);
        expect_golden(answer_of(*gleb, "score"), "score_en.txt");
        gleb->say("quit");
        gleb->expect_closed();
    }
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(SCORE_HERO.name, "Config", SCORE_SCORELANG_LETTER, true));
    auto gleb = come_back(SCORE_HERO);
    expect_golden(answer_of(*gleb, "счет"), "score_ru.txt");
}

TEST_F(ScoreOverTcp, AffectsTellNothingOrTheFormatAndAutoaffectEndsTheSheet)
{
    ASSERT_NO_FATAL_FAILURE(prepare_hero());
    {
        auto gleb = come_back(SCORE_HERO);
        expect_said(command(*gleb, "affects"),
                    "Ты не находишься под влиянием каких-либо временных воздействий и заклинаний.");
        expect_said(command(*gleb, "affects всё"), "Формат: воздействия, воздействия таблицей");
        gleb->say("quit");
        gleb->expect_closed();
    }
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(SCORE_HERO.name, "Config", SCORE_AUTOAFFECT_LETTER, true));
    ASSERT_NO_FATAL_FAILURE(add_line_before(SCORE_HERO.name, "Sk", "Affect          2 2880  10   17  20 0 'armor'"));
    auto gleb = come_back(SCORE_HERO);
    const std::string sheet = plain(answer_of(*gleb, "score"));
    const size_t frame_end = sheet.find(utf8("\\__/"));
    const size_t list = sheet.find(utf8("Ты под влиянием следующих воздействий:\r\nЭффект ["));
    ASSERT_NE(frame_end, std::string::npos) << visible(sheet);
    ASSERT_NE(list, std::string::npos) << visible(sheet);
    EXPECT_LT(frame_end, list);
    EXPECT_NE(sheet.find(utf8("броня"), list), std::string::npos) << visible(sheet);
}

} // namespace
