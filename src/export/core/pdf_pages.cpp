// The layout stage of the PDF export: pango shapes and breaks the text, cairo writes the pages.
// Cairo records which characters every glyph stands for (ligatures, conjuncts, and glyphs shared
// by several characters included), so copying and searching in a viewer give back the text.

// GLib's headers use `signals` as a name, which Qt defines as a macro: they come first.
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "export/core/pdf_writer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tess::exporter {

namespace {

// Colour emoji faces are bitmaps that the pages could only carry as pictures without text; with
// them left out, an emoji prints from an outline face or shows as a box and is reported.
constexpr const char* kNoColourFaces =
    R"(<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>)"
    R"(<selectfont><rejectfont><pattern><patelt name="color"><bool>true</bool></patelt></pattern>)"
    R"(</rejectfont></selectfont></fontconfig>)";

// Building the font list reads every installed face's description: done once per process.
PangoFontMap* fontMap() {
    static PangoFontMap* const map = [] {
        PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        FcConfig* config = FcInitLoadConfig();
        if (m && config) {
            FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kNoColourFaces), FcFalse);
            FcConfigBuildFonts(config);
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
        }
        if (config) FcConfigDestroy(config);  // the font map holds its own reference
        return m;
    }();
    return map;
}

struct GDeleter {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct CairoDeleter {
    void operator()(cairo_t* p) const { cairo_destroy(p); }
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
    void operator()(cairo_font_options_t* p) const { cairo_font_options_destroy(p); }
    void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
    void operator()(PangoTabArray* p) const { pango_tab_array_free(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GDeleter>;
template <typename T>
using CPtr = std::unique_ptr<T, CairoDeleter>;

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// Line feeds (and CR LF, and a lone CR) break the line; other control characters have nothing to
// print and are left out.
QString printableText(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < n && text[i + 1] == u'\n') ++i;
            out += QLatin1Char('\n');
        } else if (c == u'\n' || c == u'\t' || c.category() != QChar::Other_Control) {
            out += c;
        }
    }
    return out;
}

// Text at 10 points on a device of 72 units to the inch, with exact (unhinted, unrounded)
// advances, so that Liberation Sans keeps Helvetica's widths.
GPtr<PangoContext> textContext() {
    GPtr<PangoContext> context(pango_font_map_create_context(fontMap()));
    pango_cairo_context_set_resolution(context.get(), 72);
    CPtr<cairo_font_options_t> options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context.get(), options.get());
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    return context;
}

// Liberation Sans has Helvetica's metrics; DejaVu Sans covers many more scripts. Both come with
// the application's dependencies; the installed faces (Noto among them) follow.
CPtr<PangoFontDescription> bodyFont() {
    CPtr<PangoFontDescription> font(pango_font_description_from_string("Liberation Sans,Helvetica,Arial,DejaVu Sans"));
    pango_font_description_set_absolute_size(font.get(), PDF_FONT_SIZE * PANGO_SCALE);
    return font;
}

struct PlacedGlyph {
    cairo_glyph_t glyph;
    int byte;  // where its cluster starts in the run's text
};

// Where the line's text ends without the white space at its end, which draws nothing but would
// reach a text extractor as part of the last word.
int endWithoutTrailingSpace(const char* text, const PangoLayoutLine* line) {
    const char* start = text + line->start_index;
    const char* end = start + line->length;
    while (end > start) {
        const char* previous = g_utf8_find_prev_char(start, end);
        if (!previous) previous = start;
        if (!g_unichar_isspace(g_utf8_get_char(previous))) break;
        end = previous;
    }
    return int(end - text);
}

// The glyphs of one run with the text each cluster stands for: `runText` holds the run's first
// `length` bytes, and each cluster's text runs to the next cluster's start; the first one also
// takes any leading characters that have no glyph of their own.
void showClusters(cairo_t* cr, const char* runText, int length, const std::vector<PlacedGlyph>& placed, bool rightToLeft) {
    std::vector<int> starts;
    for (const PlacedGlyph& p : placed) starts.push_back(p.byte);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const auto clusterBytes = [&](int start) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), start);
        return std::pair{start == starts.front() ? 0 : start, next == starts.end() ? length : *next};
    };
    // Right-to-left text is shown one cluster at a time, left to right as it stands on the page,
    // which is how text extractors expect to meet it; so is a run whose clusters are not in text
    // order, which one call cannot describe.
    const bool oneByOne = rightToLeft || !std::is_sorted(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.byte < b.byte;
    });
    std::vector<cairo_glyph_t> batch;
    std::vector<cairo_text_cluster_t> clusters;
    for (size_t i = 0; i < placed.size();) {
        const int start = placed[i].byte;
        int count = 0;
        for (; i < placed.size() && placed[i].byte == start; ++i, ++count) batch.push_back(placed[i].glyph);
        const auto [from, to] = clusterBytes(start);
        clusters.push_back(cairo_text_cluster_t{to - from, count});
        if (oneByOne) {
            cairo_show_text_glyphs(cr, runText + from, to - from, batch.data(), int(batch.size()), clusters.data(), 1,
                                   cairo_text_cluster_flags_t(0));
            batch.clear();
            clusters.clear();
        }
    }
    if (!oneByOne)
        cairo_show_text_glyphs(cr, runText, length, batch.data(), int(batch.size()), clusters.data(),
                               int(clusters.size()), cairo_text_cluster_flags_t(0));
}

// One run of one face on the line, glyphs in visual order, from `x` on the baseline `y`; nothing
// from byte `lineEnd` of the text on is drawn. A character no face has prints as the face's
// missing-glyph box and is collected in `missing`. Returns where the run ends.
double drawRun(cairo_t* cr, const char* text, int lineEnd, const PangoGlyphItem* run, double x, double y,
               QList<char32_t>& missing) {
    const PangoGlyphString* glyphs = run->glyphs;
    const PangoItem* item = run->item;
    const int length = std::min(item->length, lineEnd - item->offset);
    std::vector<PlacedGlyph> placed;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& g = glyphs->glyphs[i];
        const double gx = x + double(g.geometry.x_offset) / PANGO_SCALE;
        const double gy = y + double(g.geometry.y_offset) / PANGO_SCALE;
        x += double(g.geometry.width) / PANGO_SCALE;
        if (g.glyph == PANGO_GLYPH_EMPTY || glyphs->log_clusters[i] >= length) continue;
        unsigned long id = g.glyph;
        if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
            const char32_t c = g.glyph & ~PANGO_GLYPH_UNKNOWN_FLAG;
            if (!missing.contains(c)) missing.append(c);
            id = 0;
        }
        placed.push_back({cairo_glyph_t{id, gx, gy}, glyphs->log_clusters[i]});
    }
    if (placed.empty() || !item->analysis.font) return x;

    cairo_set_scaled_font(cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font)));
    showClusters(cr, text + item->offset, length, placed, item->analysis.level % 2 == 1);
    return x;
}

}  // namespace

Result<PdfLayout> layoutPdfPages(const QStringList& cleanedTexts) {
    for (const QString& t : cleanedTexts)
        if (auto s = toUtf8Strict(t); !s) return s.error();
    if (!fontMap()) return Error{QStringLiteral("No fonts are available to lay out the PDF pages.")};

    PdfLayout out;
    CPtr<cairo_surface_t> surface(cairo_pdf_surface_create_for_stream(appendTo, &out.bytes, PDF_PAGE_WIDTH, PDF_PAGE_HEIGHT));
    CPtr<cairo_t> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    const GPtr<PangoContext> context = textContext();
    const CPtr<PangoFontDescription> font = bodyFont();
    const CPtr<PangoTabArray> tabs(pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, 36));

    const double areaHeight = PDF_PAGE_HEIGHT - PDF_MARGIN_TOP - PDF_MARGIN_BOTTOM;
    const double areaWidth = PDF_PAGE_WIDTH - PDF_MARGIN_LEFT - PDF_MARGIN_RIGHT;
    double used = 0;  // points of the current page's text area filled so far
    for (const QString& cleaned : cleanedTexts) {
        const QByteArray text = printableText(cleaned).toUtf8();
        if (!text.isEmpty()) {
            GPtr<PangoLayout> layout(pango_layout_new(context.get()));
            pango_layout_set_font_description(layout.get(), font.get());
            pango_layout_set_tabs(layout.get(), tabs.get());
            pango_layout_set_width(layout.get(), int(areaWidth * PANGO_SCALE));
            pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
            pango_layout_set_text(layout.get(), text.constData(), int(text.size()));
            const char* laidText = pango_layout_get_text(layout.get());
            for (GSList* l = pango_layout_get_lines_readonly(layout.get()); l; l = l->next) {
                if (used + PDF_LEADING > areaHeight) {
                    cairo_show_page(cr.get());
                    used = 0;
                }
                // The first baseline sits one font size below the top of the paragraph, every
                // further one a leading lower; every line starts at the left margin.
                const double baseline = PDF_MARGIN_TOP + used + PDF_FONT_SIZE;
                const auto* line = static_cast<const PangoLayoutLine*>(l->data);
                const int end = endWithoutTrailingSpace(laidText, line);
                double x = PDF_MARGIN_LEFT;
                for (GSList* r = line->runs; r; r = r->next)
                    x = drawRun(cr.get(), laidText, end, static_cast<PangoGlyphItem*>(r->data), x, baseline, out.unprintable);
                used += PDF_LEADING;
            }
        }
        // A gap that does not fit ends the page and is not carried over to the next one.
        used = used + PDF_PARAGRAPH_GAP > areaHeight ? areaHeight : used + PDF_PARAGRAPH_GAP;
    }
    const cairo_status_t drawn = cairo_status(cr.get());
    cr.reset();
    if (drawn != CAIRO_STATUS_SUCCESS)
        return Error{QStringLiteral("The PDF pages could not be drawn: ") + QString::fromUtf8(cairo_status_to_string(drawn))};
    cairo_surface_finish(surface.get());
    if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
        return Error{QStringLiteral("The PDF pages could not be written: ") + QString::fromUtf8(cairo_status_to_string(status))};
    return out;
}

}  // namespace tess::exporter
