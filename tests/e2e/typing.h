// Keys typed into the manager by the end-to-end tests; failures are the test's own.
#pragma once

#include <string>

#include "term_session.h"

// Today mode on 21 December (the manager started with /T), an entry typed in; the manager
// waits in Today mode after it.
void add_entry(TermSession& t, const std::string& text);
