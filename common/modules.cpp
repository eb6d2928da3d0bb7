#include "modules.h"

#include "module.h"

void* module_symbol(const char* file, const char* symbol, std::string& error) {
    return host::module_symbol(file, symbol, error);
}
