// Keyboard on the machine's key queue. Nothing here spins: when no key is queued, one
// machine_wait presents the screen and sleeps until input (or the next second, for a clock).
#include "keys.h"

#include <algorithm>

#include "machine.h"
#include "machine_wait.h"

namespace {

// Takes the oldest queued key; the queue must not be empty.
pc98::KeyEvent take_key() {
    pc98::Machine& m = pc98::machine();
    pc98::KeyEvent key = m.keys.front();
    m.keys.pop_front();
    m.last_scan = key.scan;
    m.last_pasted = key.pasted;
    return key;
}

// Passes over the pasted text at the head of the queue; true when a key is left.
bool drop_pasted() {
    auto& keys = pc98::machine().keys;
    while (!keys.empty() && keys.front().pasted) keys.pop_front();
    return !keys.empty();
}

uint16_t key_code(pc98::KeyEvent key) {
    return static_cast<uint16_t>(key.scan << 8 | key.ch);
}

// The CAPS and KANA locks, which the shift rules look through.
constexpr uint8_t kLocks = pc98::kShiftCaps | pc98::kShiftKana;

}  // namespace

uint16_t key_wait() {
    while (!drop_pasted()) pc98::machine_wait();
    return key_code(take_key());
}

uint16_t key_poll() {
    if (!drop_pasted()) pc98::machine_wait();
    if (!drop_pasted()) return 0;
    return key_code(take_key());
}

bool key_escape_typed() {
    pc98::machine_take_input();
    std::deque<pc98::KeyEvent>& keys = pc98::machine().keys;
    const auto escape = std::find_if(keys.begin(), keys.end(), [](const pc98::KeyEvent& k) {
        return k.scan == kScanEsc && !k.pasted;
    });
    if (escape == keys.end()) return false;
    keys.erase(keys.begin(), escape + 1);
    return true;
}

bool key_ready() {
    return drop_pasted();
}

uint8_t key_shift() {
    return pc98::machine().shift;
}

void key_buffer_clear() {
    pc98::machine().keys.clear();
}

// Terminal input that has arrived is already decoded into the queue, so emptying the queue
// is the whole flush; nothing may sleep here.
void key_flush() {
    key_buffer_clear();
}

uint8_t key_scan_last() {
    return pc98::machine().last_scan;
}

bool key_pasted_last() {
    return pc98::machine().last_pasted;
}

int con_getc() {
    if (pc98::machine().keys.empty()) {
        pc98::machine_wait();
        return -1;
    }
    return take_key().ch;
}

// The front end's key map already gives the arrows the codes the line editor expects, and
// raw mode keeps CTRL+C, CTRL+Z and STOP from ending the program: nothing to set or restore.
void console_keys_set() {}
void console_keys_restore() {}
void break_keys_off() {}
void break_keys_restore() {}

int yes_no_answer(uint8_t scan) {
    if (scan == kScanY || scan == kScanReturn) return 1;
    if (scan == kScanN || scan == kScanEsc || scan == kScanSpace) return 0;
    return -1;
}

bool shift_held_for_views(uint8_t state) {
    return (state & ~kLocks) == pc98::kShiftShift;
}

bool modifier_held_for_calendar(uint8_t state) {
    return (state & ~kLocks) != 0;
}
