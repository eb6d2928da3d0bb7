// The optional parts of the programs (PDF sheets, calendar files) are modules beside them,
// opened only when used, so that a full-screen start maps none of their libraries.
#pragma once

#include <string>

// The symbol of the module file (a name such as "zk-calendar.so") in the programs' module
// folder, or nullptr with error set.
void* module_symbol(const char* file, const char* symbol, std::string& error);
