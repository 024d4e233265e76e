#pragma once
// Stand-in for the machine-translation page (page 7).

#include <QWidget>

namespace tess {

class MainWindow;
class Settings;

class NMT : public QWidget {
    Q_OBJECT
public:
    explicit NMT(MainWindow* window, QWidget* parent = nullptr);
    MainWindow* window;
    Settings* settings;
    int translation_timer_interval = 1000;
};

}  // namespace tess
