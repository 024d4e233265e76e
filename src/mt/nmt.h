#pragma once
// Stand-in for the machine-translation page (page 7).

#include <QWidget>

namespace tess {

class Workspace;
class Settings;

class NMT : public QWidget {
    Q_OBJECT
public:
    explicit NMT(Workspace& workspace, QWidget* parent = nullptr);
    Workspace& workspace;
    Settings* settings;
    int translation_timer_interval = 1000;
};

}  // namespace tess
