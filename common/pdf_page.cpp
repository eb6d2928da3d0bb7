#include "pdf_page.h"

#include "page_pdf.h"

bool pdf_of_page(const host::Page& page, std::string& pdf, std::string& error) {
    return host::page_pdf(page, pdf, error);
}
