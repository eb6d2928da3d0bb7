// A sheet as a page of cells for the PDF: the same lines as MONTHLY.PRN and WEEKLY.PRN, the
// ruled-line characters turned into lines and the day labels in the colours of the views.
#pragma once

#include "page_grid.h"
#include "sheet.h"

host::Page sheet_page(const Sheet& sheet);
