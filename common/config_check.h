// --check-config: the lines of ZK.DEF and ZKMENU.DAT that no key of either program reads, as
// the readers find keys (by prefix, the first line of a key counting).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config_keys.h"

struct ConfigFinding {
    int line;             // from 1
    std::string key;      // the key of the line, or its first word when it has none
    std::string message;  // "no such key", ...
    bool operator==(const ConfigFinding&) const = default;
};

// The findings of one file's text, in the order of its lines.
std::vector<ConfigFinding> check_config_text(ConfigFile file, std::string_view text);

// Checks both files at the paths the readers tried (read_zk_def and the program's ZKMENU.DAT
// reader have run) and prints "NAME:LINE: KEY: message" on standard output: 1 when a line was
// named, or the output could not be written, else 0.
int check_config_files(const char* program);
