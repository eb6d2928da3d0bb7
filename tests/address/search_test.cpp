// Sear and the start-up search: the field chooser, the hit list and its pages (with
// DOS_LIMITS:+ its limit of 19), the messages, and the "A" option that takes its one hit at
// once.
#include "search.h"

#include "address_screen.h"
#include "book.h"
#include "card_view.h"
#include "sjis.h"

namespace address_test {
namespace {

const std::string kPeople =
    record({"A", "Sato"}) + record({"B", "Kato"}) + record({"C", "Sato Jiro"}) + kEnd;

struct LimitCase {
    int records;
    std::vector<uint16_t> after_hits;
    bool over;
    const char* chosen;
};

class HitLimitTest : public AddressScreenTest, public testing::WithParamInterface<LimitCase> {};

// An empty search text occurs in every record.
TEST_P(HitLimitTest, WithDosLimitsEighteenHitsAreListedNineteenAreTooMany) {
    const LimitCase& c = GetParam();
    config().dos_limits = true;
    run_main(numbered_records(c.records) + kEnd, script({{kS, kReturn, kReturn}, c.after_hits}));
    const std::size_t hits = 3;
    EXPECT_EQ(seen_text(hits, 6, 5, 36), "R001            Name            " + std::string(4, ' '));
    EXPECT_EQ(seen_text(hits, 6, 22, 4), "R018");
    if (c.over) {
        EXPECT_EQ(seen_text(hits, 6, 23, 4), "R019");
        EXPECT_EQ(seen_text(hits, 25, 10, 21), "Search Over try agin ");
        EXPECT_EQ(attr_at(screens_[hits].text, 25, 10), txt_attr_byte(kRed, kBlink));
        EXPECT_EQ(seen_text(hits, 6, 10, 4), "    ");
    } else {
        EXPECT_EQ(seen_text(hits, 6, 23, 4), "    ");
        EXPECT_EQ(seen_text(hits, 6, 10, 4), "R006");
        EXPECT_TRUE(attr_at(screens_[hits].text, 6, 5) & pc98::kAttrReverse);
        EXPECT_TRUE(attr_at(screens_[hits].text, 75, 5) & pc98::kAttrReverse);
        // Up from the first hit goes to the last.
        EXPECT_TRUE(attr_at(screens_[hits + 3].text, 6, 22) & pc98::kAttrReverse);
        EXPECT_FALSE(attr_at(screens_[hits + 3].text, 6, 5) & pc98::kAttrReverse);
    }
    EXPECT_EQ(text(16, 5, 4), c.chosen);
    EXPECT_EQ(book().current, (std::stoi(c.chosen + 1) - 1) * kRecordSize);
}

INSTANTIATE_TEST_SUITE_P(Limit, HitLimitTest,
                         testing::Values(LimitCase{18, {kDown, kUp, kUp, kReturn}, false, "R018"},
                                         LimitCase{19, {kSpace, kEsc}, true, "R001"},
                                         LimitCase{25, {kSpace, kEsc}, true, "R001"}));

// Every hit is kept, 19 to a page: ROLL UP and ROLL DOWN turn the pages (the last one full),
// the bar goes round from either end to the other and scrolls the page past its last row.
TEST_F(AddressScreenTest, HitsAreShownNineteenToAPage) {
    const std::vector<uint16_t> turns = {kRollUp,   kRollUp, kRollUp, kRollDown,
                                         kRollDown, kUp,     kDown};
    run_main(numbered_records(50) + kEnd,
             script({{kS, kReturn, kReturn}, turns, repeated(kDown, 19), {kReturn}}));
    struct Page {
        std::size_t screen;
        const char* top;  // the hit on line 5
        int bar;          // the highlighted line
    };
    for (const Page& p :
         {Page{3, "R001", 5}, Page{4, "R020", 5}, Page{5, "R032", 5}, Page{6, "R032", 5},
          Page{7, "R013", 5}, Page{8, "R001", 5}, Page{9, "R032", 23}, Page{10, "R001", 5},
          Page{28, "R001", 23}, Page{29, "R002", 23}}) {
        SCOPED_TRACE(p.screen);
        const pc98::TextVram& shown = screens_.at(p.screen).text;
        EXPECT_EQ(seen_text(p.screen, 6, 5, 4), p.top);
        const int top = std::stoi(p.top + 1);
        EXPECT_EQ(seen_text(p.screen, 6, 23, 4), "R0" + std::to_string(top + 18));
        for (int line = 5; line <= 23; ++line) {
            EXPECT_EQ((attr_at(shown, 6, line) & pc98::kAttrReverse) != 0, line == p.bar) << line;
            EXPECT_EQ((attr_at(shown, 75, line) & pc98::kAttrReverse) != 0, line == p.bar) << line;
        }
    }
    EXPECT_EQ(text(16, 5, 4), "R020");
    EXPECT_EQ(book().current, 19 * kRecordSize);
}

struct TextCase {
    const char* text;
    std::vector<std::string> reads;  // of the hits, in file order
};

class SearchTextTest : public AddressScreenTest, public testing::WithParamInterface<TextCase> {};

TEST_P(SearchTextTest, MatchesBytesOfThePaddedField) {
    const TextCase& c = GetParam();
    const std::string wanted = c.text;
    run_main(kPeople, script({{kS, kDown, kReturn}, typed(wanted), {kReturn, kEsc, kEsc}}));
    const std::size_t results = 4 + wanted.size();
    for (std::size_t k = 0; k < c.reads.size(); ++k)
        EXPECT_EQ(seen_text(results, 6, 5 + static_cast<int>(k), 2), c.reads[k] + " ") << k;
    EXPECT_EQ(seen_text(results, 6, 5 + static_cast<int>(c.reads.size()), 2), "  ");
    if (c.reads.empty()) {
        EXPECT_EQ(seen_text(results, 25, 10, 24), "Can Not Find Search Date");
        EXPECT_EQ(attr_at(screens_[results].text, 25, 10), txt_attr_byte(kRed, kBlink));
    }
    // Giving up, then leaving the chooser, makes the first record current.
    EXPECT_EQ(book().current, 0);
    EXPECT_EQ(text(16, 5, 2), "A ");
}

INSTANTIATE_TEST_SUITE_P(Texts, SearchTextTest,
                         testing::Values(TextCase{"Sato ", {"A", "C"}}, TextCase{"sato", {}},
                                         TextCase{"to", {"A", "B", "C"}}, TextCase{"o J", {"C"}},
                                         TextCase{"Jiro                    ", {"C"}}));

// The search text takes a field's whole width: all eight characters of a postcode.
TEST_F(AddressScreenTest, ASearchTakesAFieldsWholeWidth) {
    const std::string wanted = "100-0001";
    run_main(record({"A", "", "100-0002"}) + record({"B", "", wanted}) + kEnd,
             script({{kS, kDown, kDown, kReturn}, typed(wanted), {kReturn, kEsc, kEsc}}));
    const std::size_t results = 5 + wanted.size();
    ASSERT_GT(screens_.size(), results);
    EXPECT_EQ(seen_text(results, 6, 5, 2), "B ");
    EXPECT_EQ(seen_text(results, 6, 6, 2), "  ");
}

class FieldChooserTest : public AddressScreenTest, public testing::WithParamInterface<bool> {
  protected:
    // Whether the label of field number (1-7) shows as chosen on screen k.
    bool chosen(std::size_t k, int number) const {
        const CardField& f = kCardFields[static_cast<std::size_t>(number - 1)];
        const Seen& s = screens_[k];
        if (GetParam()) {
            const bool first = attr_at(s.text, f.label_column1, f.label_line) & pc98::kAttrReverse;
            const bool last = attr_at(s.text, f.label_column2, f.label_line) & pc98::kAttrReverse;
            EXPECT_EQ(first, last);
            EXPECT_EQ(attr_at(s.text, f.label_column1, f.label_line) >> 5, first ? kWhite : kCyan);
            return first;
        }
        // A pressed box has the dark colour on its top edge, a raised one the light colour.
        const int top = s.pixels[static_cast<std::size_t>(f.box_y1 * pc98::kWidth + f.box_x1 + 8)];
        EXPECT_TRUE(top == frame_style().dark + 2 || top == frame_style().light + 2) << top;
        return top == frame_style().dark + 2;
    }
};

TEST_P(FieldChooserTest, TheChosenLabelAloneIsMarked) {
    if (GetParam()) set_flat_frames();
    run_main(kPeople, {kS, kUp, kDown, kDown, kSpace, kEsc});
    const int expected[] = {1, 7, 1, 2, 3};  // on screens 1 to 5
    for (std::size_t k = 1; k <= 5; ++k)
        for (int number = 1; number <= 7; ++number)
            EXPECT_EQ(chosen(k, number), number == expected[k - 1]) << k << " " << number;
}

INSTANTIATE_TEST_SUITE_P(BothFrameStyles, FieldChooserTest, testing::Bool());

struct StartCase {
    const char* option;
    std::vector<uint16_t> keys;  // before Q on the main screen
    const char* read;
    const char* counter;
};

class StartSearchTest : public AddressScreenTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartSearchTest, SearchesTheNameFieldOnce) {
    const StartCase& c = GetParam();
    write_data(kPeople);
    std::vector<uint16_t> keys = c.keys;
    keys.push_back(kQ);
    play(keys);
    run_program({"/[", c.option});
    const std::size_t main = c.keys.size();
    ASSERT_EQ(screens_.size(), main + 1) << "no question at the end: nothing was changed";
    EXPECT_EQ(seen_text(main, 16, 5, 2), std::string(c.read) + " ");
    EXPECT_EQ(seen_text(main, 65, 15, 12), c.counter);
    EXPECT_EQ(address_options().start_mode, kStartNone);
}

INSTANTIATE_TEST_SUITE_P(Option, StartSearchTest,
                         testing::Values(StartCase{"/AKato", {}, "B", " DA:  2/  3 "},
                                         StartCase{"/aSato", {kDown, kReturn}, "C", " DA:  3/  3 "},
                                         StartCase{"/Anobody", {kSpace}, "A", " DA:  1/  3 "}));

// A shell gives the name in UTF-8; the manager's own launches give it in Shift-JIS.
TEST_F(AddressScreenTest, AStartNameInUtf8OrShiftJisFindsItsCard) {
    for (const std::string& name : {std::string("加藤"), std::string(sj("加藤"))}) {
        write_data(record({"A", "Sato"}) + record({"B", sj("加藤")}) + kEnd);
        play({kQ});
        run_program({"/[", "/A" + name});
        ASSERT_EQ(screens_.size(), 1u);
        EXPECT_EQ(seen_text(0, 16, 5, 2), "B ");
    }
}

TEST_F(AddressScreenTest, ALaterSearchAsksForItsText) {
    write_data(kPeople);
    play(script({{kS, kDown, kReturn}, typed("Sato"), {kReturn, kReturn, kQ}}));
    run_program({"/AKato"});
    // The hit list of the typed text, not the start-up text.
    EXPECT_EQ(seen_text(8, 6, 5, 2), "A ");
    EXPECT_EQ(seen_text(8, 6, 6, 2), "C ");
    EXPECT_EQ(seen_text(9, 16, 5, 2), "A ");
}

}  // namespace
}  // namespace address_test
