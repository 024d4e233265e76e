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
    // Style sheets draw the built-in images through border-image, which decodes the file again
    // whenever a button is polished unless the decoded pixmap is still cached. The images are
    // carried at the size they are shown at (16 KiB an icon, under 3 MiB in all once decoded);
    // this keeps all of them with room for what the styles cache besides.
    QPixmapCache::setCacheLimit(16 * 1024);  // KiB
}

}  // namespace tess
