#include "page_pdf.h"

#include <dlfcn.h>

#include "encoding.h"
#include "host.h"
#include "pdf/page_pdf_module.h"

namespace host {
namespace {

using Render = decltype(&zk_page_pdf);

// The module's path: the programs' folder is bin/, the module's ZK_MODULE_DIR beside it, both
// in the build tree and where the programs are installed.
std::string module_path() {
    const std::string& program = program_path();
    const std::size_t slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
    return folder + "/../" ZK_MODULE_DIR "/zk-page-pdf.so";
}

// Opened once and kept: the libraries it maps stay for the rest of the run anyway.
Render load_module(std::string& error) {
    static Render render = nullptr;
    static std::string failure;
    if (render == nullptr && failure.empty()) {
        const std::string path = module_path();
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) render = reinterpret_cast<Render>(dlsym(module, kPagePdfSymbol));
        if (render == nullptr) failure = "cannot load the PDF module: " + std::string(dlerror());
    }
    error = failure;
    return render;
}

}  // namespace

bool page_pdf(const Page& page, std::string& pdf, std::string& error) {
    const Render render = load_module(error);
    if (render == nullptr) return false;
    Page utf8 = page;
    utf8.title = pc98::sjis_to_utf8(page.title);
    for (PageText& t : utf8.texts) t.text = pc98::sjis_to_utf8(t.text);
    return render(utf8, pdf, error);
}

}  // namespace host
