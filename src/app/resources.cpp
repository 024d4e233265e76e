#include "app/resources.h"

#include <QPixmapCache>
#include <QtGlobal>

static void initResourcesOnce() { Q_INIT_RESOURCE(resources); }

namespace tess {

void registerResources() {
    static const bool done = (initResourcesOnce(), true);
    Q_UNUSED(done);
}

void keepDecodedImages() {
    // The built-in images are 512x512; style sheets draw them through border-image, which
    // decodes the file again whenever a button is polished unless the decoded pixmap is still
    // cached. Qt's default cache holds about ten such images; this holds all of them.
    QPixmapCache::setCacheLimit(128 * 1024);  // KiB
}

}  // namespace tess
