// Keys typed into the manager by the end-to-end tests; failures are the test's own.
#pragma once

#include <string>

#include "term_session.h"

// Today mode on 21 December (the manager started with /T), an entry typed in; the manager
// waits in Today mode after it.
void add_entry(TermSession& t, const std::string& text);

// Q in a view whose save met changes made elsewhere: the notice that they were merged, then
// a key past it; the manager then ends.
void quit_through_merge_notice(TermSession& t);
