#include "module.h"

#include <dlfcn.h>

#include <map>

#include "host.h"

namespace host {
namespace {

// The programs' folder is bin/ and the modules' ZK_MODULE_DIR beside it, both in the build
// tree and where the programs are installed.
std::string module_path(const char* file) {
    const std::string& program = program_path();
    const std::size_t slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
    return folder + "/../" ZK_MODULE_DIR "/" + file;
}

struct Opened {
    void* handle = nullptr;
    std::string failure;
};

}  // namespace

void* module_symbol(const char* file, const char* symbol, std::string& error) {
    static std::map<std::string, Opened> opened;
    Opened& module = opened[file];
    if (module.handle == nullptr && module.failure.empty()) {
        module.handle = dlopen(module_path(file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module.handle == nullptr) module.failure = dlerror();
    }
    void* found = module.handle == nullptr ? nullptr : dlsym(module.handle, symbol);
    if (found == nullptr && module.failure.empty()) module.failure = dlerror();
    error = found == nullptr ? "cannot load " + std::string(file) + ": " + module.failure : "";
    return found;
}

}  // namespace host
