#include "sheet_pdf.h"

#include <cctype>
#include <string_view>

#include "config.h"
#include "pdf_page.h"
#include "services.h"
#include "sheet.h"
#include "sheet_page.h"

namespace {

bool is_pdf(std::string_view name) {
    constexpr std::string_view kPdf = "pdf";
    if (name.size() != kPdf.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kPdf[i]) return false;
    return true;
}

}  // namespace

// The environment wins over ZKMENU.DAT both ways, so that ZK_PRINT_FORMAT=prn gets the byte
// stream for one run.
bool sheets_as_pdf() {
    char format[16];
    if (env_get("ZK_PRINT_FORMAT", format, sizeof format) && format[0] != '\0')
        return is_pdf(format);
    return config().print_pdf;
}

bool sheet_pdf(int kind, const Date& date, std::string& pdf, std::string& error) {
    return pdf_of_page(sheet_page(build_sheet(kind, date)), pdf, error);
}
