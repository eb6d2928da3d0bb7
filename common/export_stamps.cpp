/*
 * Keeps a map from item key to first stamp time, filled by the constructor, consulted through
 * stamp and written back by save. Loaded entries start as unused and stamp marks them, so each key
 * worth keeping must be asked for before save is called with forget_unused.
 */
#include "export_stamps.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <string_view>

#include "clock.h"
#include "host.h"

namespace {

constexpr std::size_t kReadLimit = std::size_t{64} << 20;

}  // namespace

// "KEY SECONDS" a line; a line that reads otherwise is dropped, which only costs its item one
// more write.
ExportStamps::ExportStamps(const char* name) : path_(host::state_dir() + "/" + name) {
    const host::WholeRead read = host::file_read_whole(path_.c_str(), kReadLimit);
    if (read.found != host::WholeRead::kRead) return;
    const std::string_view text = read.bytes;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t blank = line.find(' ');
        // The first blank ends the key, so a key must hold none: "a b 5" would leave "b 5" as the
        // seconds, and the line would be dropped.
        if (blank == std::string_view::npos || blank == 0) continue;
        std::int64_t seconds = 0;
        const char* last = line.data() + line.size();
        const auto [at, error] = std::from_chars(line.data() + blank + 1, last, seconds);
        if (error != std::errc() || at != last) continue;
        kept_[std::string(line.substr(0, blank))] = {seconds, false};
    }
}

std::int64_t ExportStamps::stamp(const std::string& key) {
    // try_emplace leaves the time of a known key alone; only a new key reads the clock.
    const auto [it, added] = kept_.try_emplace(key, Kept{0, true});
    if (added) {
        it->second.seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 host::clock().wall().time_since_epoch())
                                 .count();
        changed_ = true;
    }
    it->second.used = true;
    return it->second.seconds;
}

bool ExportStamps::save(bool forget_unused, std::string& reason) {
    if (forget_unused && std::erase_if(kept_, [](const auto& k) { return !k.second.used; }) > 0)
        changed_ = true;
    if (!changed_) return true;
    std::string text;
    for (const auto& [key, kept] : kept_) text += key + " " + std::to_string(kept.seconds) + "\n";
    if (host::folder_make(host::state_dir()) &&
        host::file_write_atomic(path_.c_str(), text.data(), text.size())) {
        // Cleared only after a successful write, so a failed save can be tried again.
        changed_ = false;
        return true;
    }
    reason = path_ + ": " + host::error_text(errno);
    return false;
}
