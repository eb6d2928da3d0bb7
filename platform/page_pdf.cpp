#include "page_pdf.h"

#include "encoding.h"
#include "module.h"
#include "pdf/page_pdf_module.h"

namespace host {

bool page_pdf(const Page& page, std::string& pdf, std::string& error) {
    const auto render =
        reinterpret_cast<decltype(&zk_page_pdf)>(module_symbol("zk-page-pdf.so", kPagePdfSymbol, error));
    if (render == nullptr) return false;
    Page utf8 = page;
    utf8.title = pc98::sjis_to_utf8(page.title);
    for (PageText& t : utf8.texts) t.text = pc98::sjis_to_utf8(t.text);
    return render(utf8, pdf, error);
}

}  // namespace host
