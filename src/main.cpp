#include "app/resources.h"
#include <QApplication>
int main(int argc, char** argv) {
    tess::registerResources();
    QApplication app(argc, argv);
    return 0;
}
