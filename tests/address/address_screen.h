// Shared by the address program's screen tests: the book fixture with the program's own state
// reset, scripts of key presses (one per wait, with an optional action before a press) and
// the screens seen while the program waited.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "book_fixture.h"
#include "card_view.h"
#include "main_screen.h"
#include "options.h"
#include "startup.h"
#include "support/headless_host.h"

namespace address_test {

using namespace book_test;

// Presses that type the bytes into a text field.
inline std::vector<uint16_t> typed(const std::string& bytes) {
    std::vector<uint16_t> keys;
    for (unsigned char c : bytes) keys.push_back(static_cast<uint16_t>(0x2000 | c));
    return keys;
}

// Joins parts of a script.
inline std::vector<uint16_t> script(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> keys;
    for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
    return keys;
}

inline std::vector<uint16_t> repeated(uint16_t key, int times) {
    return std::vector<uint16_t>(static_cast<std::size_t>(times), key);
}

struct Seen {
    pc98::TextVram text;
    std::vector<uint8_t> pixels;  // the drawn page
};

class AddressScreenTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        address_options_reset();
        card_view_reset();
        host::set_clock_for_tests(host::DateTime{1994, 3, 5, 6, 10, 0, 0});
    }
    void TearDown() override {
        host::set_clock_for_tests(std::nullopt);
        BookTest::TearDown();
    }

    // One press per wait; screens_[k] is what the program showed before press k. before, when
    // set, runs with k just before press k. A script that runs out fails and goes on with Q.
    void play(std::vector<uint16_t> keys, std::function<void(std::size_t)> before = nullptr) {
        screens_.clear();
        pc98::headless_set_idle([this, keys = std::move(keys), before = std::move(before),
                                 next = std::size_t{0}](pc98::Machine& m) mutable {
            if (!m.keys.empty()) return;
            const auto& page = m.pages[static_cast<std::size_t>(m.drawn_page)].pixels;
            screens_.push_back({m.text, std::vector<uint8_t>(page.begin(), page.end())});
            uint16_t key = kQ;
            if (next < keys.size()) {
                if (before) before(next);
                key = keys[next++];
            } else {
                ADD_FAILURE() << "the program wants more keys than the script has";
            }
            pc98::machine_push_key(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
        });
    }

    // Opens the book with the bytes and runs the main screen on the script (ending with Q).
    void run_main(const std::string& bytes, std::vector<uint16_t> keys) {
        open_with(bytes);
        book().current = 0;
        load_current_record();
        keys.push_back(kQ);
        play(std::move(keys));
        run_main_screen();
    }

    // The whole program with the arguments after its name. It makes the home directory
    // current; the test's own is put back.
    int run_program(std::vector<std::string> args) {
        args.insert(args.begin(), "zkmadd");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        const std::filesystem::path cwd = std::filesystem::current_path();
        data_files_reset();
        const int status = run_address_program(static_cast<int>(argv.size()), argv.data());
        std::filesystem::current_path(cwd);
        return status;
    }

    static std::string text(int column, int line, int count) {
        return line_text(pc98::machine().text, column, line, count);
    }
    std::string seen_text(std::size_t k, int column, int line, int count) const {
        return line_text(screens_.at(k).text, column, line, count);
    }
    static int colour(int column, int line) {
        return attr_at(pc98::machine().text, column, line) >> 5;
    }
    static bool reversed(int column, int line) {
        return (attr_at(pc98::machine().text, column, line) & pc98::kAttrReverse) != 0;
    }
    static uint8_t pixel(int x, int y) {
        const pc98::Machine& m = pc98::machine();
        return m.pages[static_cast<std::size_t>(m.drawn_page)]
            .pixels[static_cast<std::size_t>(y * pc98::kWidth + x)];
    }

    std::vector<Seen> screens_;
};

}  // namespace address_test
