// Every row of the tutorial card fits inside the card in every language, measured with the real
// faces that fontconfig finds, at the sizes the renderer rasterises them for several window
// scales.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "lang/strings.hpp"
#include "platform/sdl/fonts.hpp"
#include "scenario.hpp"

namespace sumfall::test {
namespace {

// The card is 440 units wide around x 240; its face lies 3 units inside the border, and a row
// keeps a few units off it.
constexpr double card_left = 240 - 220 + 3 + 6;
constexpr double card_right = 240 + 220 - 3 - 6;
// The points of the card's texts: the rows, and the prompt at 680.
const std::set<double> row_ys = {140, 170, 220, 330, 420, 510, 680};

class CardFit : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }
    void TearDown() override {
        for (auto& [key, font] : opened_) TTF_CloseFont(font);
    }

    // The drawn width of `text` in view units at window scale `scale`, as the renderer
    // rasterises it: the face opened at the size times the scale, in whole pixels.
    double width(const rt::FontDesc& desc, const std::string& text, double scale) {
        const int px = std::max(1, static_cast<int>(std::lround(desc.size * scale)));
        const std::string file = files_.resolve(desc.pattern);
        TTF_Font*& font = opened_[{file, px}];
        if (!font) font = TTF_OpenFont(file.c_str(), px);
        if (!font) {
            ADD_FAILURE() << file << ": " << TTF_GetError();
            return 0;
        }
        int w = 0, h = 0;
        EXPECT_EQ(TTF_SizeUTF8(font, text.c_str(), &w, &h), 0) << TTF_GetError();
        return w / scale;
    }

    platform::sdl::FontFiles files_;
    std::map<std::pair<std::string, int>, TTF_Font*> opened_;
};

// The card as a level draws it, in each language as the save file's language key applies it.
TEST_F(CardFit, EveryRowOfEveryLanguageFitsInsideTheCard) {
    for (int id = 0; id < lang::language_count; ++id) {
        ScenarioOptions o;
        o.start = "nivel_100";
        o.set = {{"nivel", "101"}};
        o.save_ini = "[SEC7]\nglobal.language = " + std::to_string(id) + "\n";
        Scenario s{1, {}, o};
        s.step();
        ASSERT_EQ(s.state().language, id);
        int rows = 0;
        for (auto& op : s.draw().ops) {
            auto* t = std::get_if<rt::TextOp>(&op);
            if (!t || t->x != 240 || !row_ys.count(t->y)) continue;
            ++rows;
            for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
                const double w = width(*t->font, std::string(t->text), scale);
                EXPECT_GE(t->x - w / 2, card_left)
                    << "language " << id << ", row at y " << t->y << " \"" << t->text << "\" in "
                    << t->font->pattern << " " << t->font->size << ": " << w
                    << " units wide at scale " << scale;
                EXPECT_LE(t->x + w / 2, card_right) << "language " << id << ", y " << t->y;
            }
        }
        // Six rows and the prompt drawn twice.
        EXPECT_EQ(rows, 8) << "language " << id;
    }
}

}  // namespace
}  // namespace sumfall::test
