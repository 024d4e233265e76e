#pragma once
// Stand-in for the preview pane (page 5): the page shows preview_widget.

#include <QObject>

class QTextEdit;
class QTimer;
class QWidget;

namespace tess {

class MainWindow;

class PreviewPane : public QObject {
    Q_OBJECT
public:
    explicit PreviewPane(MainWindow* window);
    void update_preview();

    MainWindow* window;
    QWidget* preview_widget;
    QTextEdit* preview_text;
};

}  // namespace tess
