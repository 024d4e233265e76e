#pragma once
// Stand-in for the aligner page (page 6).

#include <QWidget>

namespace tess {

class MainWindow;

class Aligner : public QWidget {
    Q_OBJECT
public:
    explicit Aligner(MainWindow* window);
    MainWindow* window;
};

}  // namespace tess
