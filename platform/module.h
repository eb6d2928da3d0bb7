// The optional parts of the programs (PDF sheets, calendar files) live in modules beside them,
// opened only when they are used, so that a full-screen start maps none of their libraries.
#pragma once

#include <string>

namespace host {

// The symbol of the module file (a name such as "zk-page-pdf.so") in the programs' module
// folder, or nullptr with error set. A module is opened once and kept for the rest of the run.
void* module_symbol(const char* file, const char* symbol, std::string& error);

}  // namespace host
