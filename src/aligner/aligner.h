#pragma once
// Stand-in for the aligner page (page 6).

#include <QWidget>

namespace tess {

class Workspace;

class Aligner : public QWidget {
    Q_OBJECT
public:
    explicit Aligner(Workspace& workspace);
    Workspace& workspace;
};

}  // namespace tess
