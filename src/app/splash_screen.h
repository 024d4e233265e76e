#pragma once
// The plain window that shows the splash artwork while the main window is being built.

#include <QWidget>

class QLabel;

namespace tess {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen();
    void initUI();
    void apply_stylesheet();

    QLabel* label_top = nullptr;
    QLabel* logo = nullptr;
    QLabel* label_bottom = nullptr;
};

}  // namespace tess
