// The PDF module: a page of cells drawn with cairo, its text set by pango in a Japanese font
// that fontconfig finds. Built as a module of its own so that only a PDF loads these
// libraries.
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

#include "page_pdf_module.h"

namespace {

// A4 in points, with a margin that every printer's unprintable edge stays inside.
constexpr double kA4Width = 595.2756;
constexpr double kA4Height = 841.8898;
constexpr double kMargin = 36;
constexpr double kRuleWidth = 0.7;

// The fixed-pitch Gothic faces Debian ships: a half-width character is half an em, so the
// columns of the sheet line up as on the printer. fontconfig's "monospace" is the last resort.
constexpr char kFamilies[] = "IPAGothic,Noto Sans Mono CJK JP,monospace";

// A font with Japanese glyphs: without one every kanji would print as an empty box.
bool has_japanese_font() {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(languages);
    FcPatternDestroy(pattern);
    return found;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct Grid {
    double cell_width, cell_height, font_size;

    double x(double column) const { return kMargin + column * cell_width; }
    double y(double line) const { return kMargin + line * cell_height; }
};

// The biggest font for which a full-width character fits two cells and a line its height.
Grid grid_of(const host::Page& page) {
    Grid g;
    g.cell_width = (kA4Width - 2 * kMargin) / std::max(page.columns, 1);
    g.cell_height = (kA4Height - 2 * kMargin) / std::max(page.lines, 1);
    g.font_size = std::min(2 * g.cell_width, 0.8 * g.cell_height);
    return g;
}

void set_rgb(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

void draw_rules(cairo_t* cr, const Grid& g, const host::Page& page) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, kRuleWidth);
    // Square ends reach half the width past each end, so a corner and a joint close.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    for (const host::PageRule& r : page.rules) {
        cairo_move_to(cr, g.x(r.x0), g.y(r.y0));
        cairo_line_to(cr, g.x(r.x1), g.y(r.y1));
    }
    cairo_stroke(cr);
}

void draw_texts(cairo_t* cr, const Grid& g, const host::Page& page) {
    using Layout = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;
    Layout layout(pango_cairo_create_layout(cr), g_object_unref);
    // Han characters in their Japanese forms, whichever font fontconfig gives.
    pango_context_set_language(pango_layout_get_context(layout.get()),
                               pango_language_from_string("ja"));
    PangoFontDescription* font = pango_font_description_from_string(kFamilies);
    pango_font_description_set_absolute_size(font, g.font_size * PANGO_SCALE);
    for (const host::PageText& t : page.texts) {
        pango_font_description_set_weight(font, t.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout.get(), font);
        pango_layout_set_text(layout.get(), t.text.c_str(), static_cast<int>(t.text.size()));
        int width = 0, height = 0;
        pango_layout_get_size(layout.get(), &width, &height);
        const double natural = static_cast<double>(width) / PANGO_SCALE;
        const double room = t.columns * g.cell_width;
        cairo_save(cr);
        cairo_translate(
            cr, g.x(t.column),
            g.y(t.line) + (g.cell_height - static_cast<double>(height) / PANGO_SCALE) / 2);
        // A text wider than its cells is narrowed rather than cut or run over a line.
        if (natural > room && natural > 0) cairo_scale(cr, room / natural, 1);
        set_rgb(cr, t.rgb);
        pango_cairo_show_layout(cr, layout.get());
        cairo_restore(cr);
    }
    pango_font_description_free(font);
}

}  // namespace

extern "C" bool zk_page_pdf(const host::Page& page, std::string& pdf, std::string& error) {
    if (!has_japanese_font()) {
        error = "no Japanese font through fontconfig (fonts-ipafont-gothic or fonts-noto-cjk)";
        return false;
    }
    std::string bytes;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(append_bytes, &bytes, kA4Width, kA4Height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, page.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "zkmanag");
    cairo_t* cr = cairo_create(surface);
    const Grid g = grid_of(page);
    draw_rules(cr, g, page);
    draw_texts(cr, g, page);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    pdf = std::move(bytes);
    return true;
}
