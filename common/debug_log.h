// The debug log that ZK_LOG names: one line per event, nothing at all when it is off.
#pragma once

[[gnu::format(printf, 1, 2)]] void debug_log(const char* format, ...);
