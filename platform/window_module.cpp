// The window lives in a module of its own, so that SDL and the tree of display and sound
// libraries under it are mapped only into a program that opens a window: the terminal
// programs, and the programs that draw in the loader's window, start with a handful of
// shared objects.
//
// The module is looked up at the same place relative to the program in the build tree and
// in an install (ZK_WINDOW_MODULE, from the build), and is never closed: its code backs the
// running front end until the program ends.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "host.h"
#include "keymap.h"
#include "window_display.h"

namespace pc98 {
namespace {

// What the module calls back into (window_module.dynlist), named here so that every program
// that can open the module carries it, whichever other parts of the host layer it links.
struct ModuleCallbacks {
    bool (*roll_keys_swapped)();
    uint8_t (*swap_roll)(uint8_t);
    void (*typed_text)(std::string_view, std::vector<KeyEvent>&);
};
[[gnu::used]] const ModuleCallbacks kModuleCallbacks{roll_keys_swapped_by_environment,
                                                     swap_roll_key, typed_text_keys};

std::string module_path() {
    const std::string& program = host::program_path();
    const std::size_t slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
    return folder + "/" + ZK_WINDOW_MODULE;
}

}  // namespace

std::unique_ptr<WindowDisplay> open_window_display(const std::string& title) {
    const std::string path = module_path();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr,
                     "zk: ZK_DISPLAY=sdl: the window module cannot be loaded: %s "
                     "(ZK_DISPLAY=term runs in the terminal)\n",
                     dlerror());
        return nullptr;
    }
    auto open = reinterpret_cast<WindowDisplay* (*)(const char*)>(dlsym(module, "zk_window_open"));
    if (!open) {
        std::fprintf(stderr, "zk: ZK_DISPLAY=sdl: %s is no window module\n", path.c_str());
        return nullptr;
    }
    return std::unique_ptr<WindowDisplay>(open(title.c_str()));
}

}  // namespace pc98
