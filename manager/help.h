// The help window: the help texts that stand beside the keys in each view's key table.
#pragma once

#include <span>
#include <vector>

// Terminals keep Shift+Page Up/Down for their own scrollback, so there CTRL and ALT with the
// page keys do what SHIFT does with the ROLL keys: the pages with SHIFT + ROLL say so.
inline constexpr const char* kFastRollHint = "[ CTRL/ALT + ROLL UP/DOWN ] 端末では SHIFT の代わり";

// The help texts of a key table, in its order; rows without one are left out.
template <typename Keys>
std::vector<const char*> key_help(const Keys& keys) {
    std::vector<const char*> texts;
    for (const auto& k : keys)
        if (k.help) texts.push_back(k.help);
    return texts;
}

// Shows the texts (UTF-8; each "\n" starts another line, so a text that begins with one
// leaves a blank line above it), a blank line and the hint below them, until a key is
// pressed; then restores what lay under the window.
void show_help_window(std::span<const char* const> texts, const char* hint = nullptr);
