// A page of text cells and ruled lines as a one-page A4 PDF. The drawing is done by a module
// that links cairo and pango and is opened only when a PDF is made, so that the full-screen
// programs start without mapping those libraries.
#pragma once

#include <string>

#include "page_grid.h"

namespace host {

// The PDF of the page into pdf; false with the reason (no module, no Japanese font, a
// failure of cairo) in error.
bool page_pdf(const Page& page, std::string& pdf, std::string& error);

}  // namespace host
