// A page of text cells and ruled lines as a one-page A4 PDF, drawn by the PDF module.
#pragma once

#include <string>

#include "page_grid.h"

// false with the reason (no module, no Japanese font, a failure of cairo) in error.
bool pdf_of_page(const host::Page& page, std::string& pdf, std::string& error);
