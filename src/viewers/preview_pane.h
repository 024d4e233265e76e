#pragma once
// Stand-in for the preview pane (page 5): the page shows preview_widget.

#include <QObject>

class QTextEdit;
class QTimer;
class QWidget;

namespace tess {

class Workspace;

class PreviewPane : public QObject {
    Q_OBJECT
public:
    explicit PreviewPane(Workspace& workspace, QObject* parent = nullptr);
    void update_preview();

    Workspace& workspace;
    QWidget* preview_widget;
    QTextEdit* preview_text;
};

}  // namespace tess
