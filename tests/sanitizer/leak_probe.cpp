// Leaks a cairo surface and a GLib block from this program's own code, on purpose. The sanitizer
// suite passes this program only when LeakSanitizer names both leaking functions in its report:
// proof that the suppression file hides the system libraries' own long-lived caches, not every
// leak whose stack passes through one of those libraries.

#include <cairo.h>
#include <glib.h>

// Out of line, so that each shows in its leak's stack and no pointer to either block is left in a
// frame that is still live at exit.
[[gnu::noinline]] void leakCairoSurface() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_surface_flush(surface);
}

[[gnu::noinline]] void leakGlibBlock() {
    gpointer block = g_malloc(4096);
    static_cast<char*>(block)[0] = 1;
}

int main() {
    leakCairoSurface();
    leakGlibBlock();
    return 0;
}
