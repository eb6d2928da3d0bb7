// Shared by the address file, list and sort tests: a temporary home holding ZKMADD.DAT,
// records built field by field, and the headless machine fed one key per wait.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "book.h"
#include "config.h"
#include "console.h"
#include "support/files.h"
#include "support/headless_host.h"
#include "support/key_codes.h"
#include "support/scratch.h"
#include "support/screen_cells.h"

namespace book_test {

using namespace test_keys;

inline const std::string kEnd = "ADDRES_DAT_END:\r\n";

// A field line: the text padded to 48 bytes, then CR LF.
inline std::string field_line(const std::string& text) {
    std::string line = text;
    line.resize(kFieldText, ' ');
    return line + "\r\n";
}

// A record of the seven fields Read, Name, Post, Tel1, Tel2, Addr, Note (missing ones empty).
inline std::string record(std::vector<std::string> fields) {
    fields.resize(kFields);
    std::string bytes = ";" + std::string(47, '-') + "\r\n";
    for (const std::string& f : fields) bytes += field_line(f);
    return bytes;
}

// count records whose Read is "R" and the number, at least three digits.
inline std::string numbered_records(int count) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * kRecordSize);
    for (int k = 1; k <= count; ++k) {
        char read[16];
        std::snprintf(read, sizeof read, "R%03d", k);
        bytes += record({read, "Name"});
    }
    return bytes;
}

inline std::string image_bytes(int from, int count) {
    return std::string(reinterpret_cast<const char*>(book().image) + from,
                       static_cast<std::size_t>(count));
}

class BookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_headless_machine();
        console_set_program(ConsoleProgram::Address);
    }
    void TearDown() override {
        pc98::headless_set_idle(nullptr);
        book_reset();
    }

    std::string data_path() const { return home_ / "ZKMADD.DAT"; }
    void write_data(const std::string& bytes, const std::string& name = "ZKMADD.DAT") const {
        std::ofstream(home_ / name, std::ios::binary) << bytes;
    }
    // Writes the file and opens it as the start-up does.
    void open_with(const std::string& bytes) {
        write_data(bytes);
        ASSERT_TRUE(open_address_book());
    }

    // Feeds one press per wait; seen_[k] is the text screen after k presses. A script that
    // runs out fails the test and goes on with ESC.
    void feed(std::vector<uint16_t> keys) {
        seen_.clear();
        pc98::headless_set_idle(
            [this, keys = std::move(keys), next = std::size_t{0}](pc98::Machine& m) mutable {
                if (!m.keys.empty()) return;
                seen_.push_back(m.text);
                uint16_t key = kEsc;
                if (next < keys.size()) {
                    key = keys[next++];
                } else {
                    ADD_FAILURE() << "the screen wants more keys than the script has";
                }
                pc98::machine_push_key(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
            });
    }

    static int long_beeps() { return pc98::headless()->long_beeps(); }

    TempHome home_;
    EnvOverride add_variable_{"ZKM_ADD", nullptr};
    // No test may open a real serial port: tests that talk to a modem name their own.
    EnvOverride serial_variable_{"ZK_SERIAL", "/nonexistent/zk-test-serial"};
    std::vector<pc98::TextVram> seen_;
};

using ::attr_at;
// The book's tests read cells as line_text.
inline std::string line_text(const pc98::TextVram& text, int column, int line, int count) {
    return cells_text(text, column, line, count);
}

}  // namespace book_test
