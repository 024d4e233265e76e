#include "app/resources.h"

#include <QtGlobal>

static void initResourcesOnce() { Q_INIT_RESOURCE(resources); }

namespace tess {

void registerResources() {
    static const bool done = (initResourcesOnce(), true);
    Q_UNUSED(done);
}

}  // namespace tess
