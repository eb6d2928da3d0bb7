// The one entry point of the PDF module, looked up by name after dlopen.
#pragma once

#include <string>

#include "page_grid.h"

// The page's texts are UTF-8 here. True with the PDF in pdf, else false with error set.
extern "C" __attribute__((visibility("default"))) bool zk_page_pdf(const host::Page& page,
                                                                   std::string& pdf,
                                                                   std::string& error);

constexpr char kPagePdfSymbol[] = "zk_page_pdf";
