/*
 * Builds a frameless, fixed-size window with a picture centred on a dark background; the
 * constructor creates the labels and then styles them.
 */
#include "app/splash_screen.h"

#include "app/core/metadata.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>

namespace tess {

SplashScreen::SplashScreen() : QWidget(nullptr) {
    setWindowTitle(APP_NAME);
    setWindowFlags(Qt::FramelessWindowHint);
    // The ':' path names a compiled-in image, so registerResources() has to run before this
    // constructor.
    setWindowIcon(QIcon(QStringLiteral(":assets/logos/logo.png")));
    setFixedSize(640, 480);
    initUI();
    apply_stylesheet();
}

void SplashScreen::initUI() {
    auto* layout = new QGridLayout;
    label_top = new QLabel(this);
    logo = new QLabel(this);
    // QIcon::pixmap() shrinks a larger picture to fit 384 by 384 but does not enlarge a smaller
    // one.
    logo->setPixmap(QIcon(QStringLiteral(":assets/logos/splash.png")).pixmap(384, 384));
    label_bottom = new QLabel(this);
    layout->addWidget(label_top, 0, 0, 1, 3);
    layout->addWidget(logo, 1, 1, 1, 1, Qt::AlignCenter);
    layout->addWidget(label_bottom, 2, 0, 1, 3);
    setLayout(layout);
}

void SplashScreen::apply_stylesheet() {
    setStyleSheet(QStringLiteral(
        "QWidget {\n"
        "    background-color: #262935;\n"
        "}\n"
        "QLabel {\n"
        "    background-color: #262935;\n"
        "}\n"));
}

}  // namespace tess
