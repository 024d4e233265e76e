#pragma once
// The preview pane on the preview page: the grid's target column as formatted text, one
// paragraph a row, kept current by a 1000 ms auto-refresh (on from construction, switched by the
// toggle button) and by every change of the grid's selection.
//
// A refresh costs next to nothing unless the target column or the style map changed since the
// last one: the grid's model bumps a generation counter on every change that can reach column 1.
// A rebuild reads only the rows whose target cell changed (the whole column after rows were
// inserted, removed, moved or reset, a slice at a time) and the updater rewrites only the
// paragraphs of rows that differ from what the text box shows, a slice at a time (a few
// milliseconds each, the event loop running between slices); the text box's own layout places
// only what changed.
//
// The reader's place is the paragraph at the top of the text box and how far into it the box
// starts, taken at every scroll (the end instead, when the end is in view). The layout changes
// heights long after a change (a new width or font lays every paragraph out again in idle
// slices), so the pane puts that place back after every report of the layout's size and every
// change of the scroll range: what the reader looks at stays where it is.

#include "platform/style_map.h"
#include "viewers/core/preview_document.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class QWidget;

namespace tess {

class Workspace;
namespace viewers {
class PreviewLayout;
}

class PreviewPane : public QObject {
    Q_OBJECT
public:
    // Builds the widgets and starts the auto-refresh. The pane owns preview_widget until a page
    // takes it into a layout.
    explicit PreviewPane(Workspace& workspace, QObject* parent = nullptr);
    ~PreviewPane() override;

    void setupUI();
    void start_auto_refresh();
    void stop_auto_refresh();
    void toggle_auto_refresh();
    // Starts a rebuild when the target column or the style map changed since the last one and
    // none is running; otherwise returns at once.
    void update_preview();

    // The longest stretch one slice of a build may take before the event loop runs again.
    void setSliceBudget(int ms) { m_sliceBudgetMs = ms; }
    bool isBuilding() const;

    Workspace& workspace;
    QPointer<QWidget> preview_widget;
    QGridLayout* preview_layout = nullptr;
    QLabel* preview_label = nullptr;
    QPushButton* toggle_button = nullptr;
    QTextEdit* preview_text = nullptr;
    QLabel* status_label = nullptr;
    QTimer* timer = nullptr;

Q_SIGNALS:
    // A new preview has been put in place.
    void preview_updated();

private:
    // Where the reader is: a paragraph and the distance from its top to the top of the view, or
    // the end of the document.
    struct Place {
        qsizetype block = 0;
        qreal offset = 0;
        bool atEnd = false;
    };

    void watchTable();
    void keepPlace();
    void takePlace();
    void restorePlace();
    void follow();
    void noteChangedRows(int first, int last);
    bool upToDate();
    void startBuild();
    void readSlice();
    void buildSlice();
    void abandonBuild();

    quint64 m_generation = 1;       // bumped by every change that can reach the target column
    quint64 m_builtGeneration = 0;  // the generation the shown (or coming) preview was taken at
    StyleMap m_builtStyles;         // the style map the last build read
    bool m_columnStale = true;  // rows came, went or moved: the next build reads the column whole
    QList<int> m_changedRows;   // rows whose target cell changed since the last build read them
    std::unique_ptr<viewers::PreviewUpdater> m_updater;  // keeps preview_text's document
    viewers::PreviewLayout* m_layout = nullptr;          // owned by preview_text's document
    QTimer* m_sliceTimer = nullptr;
    int m_sliceBudgetMs = 8;
    // A whole column being read for the running rebuild, a slice at a time: the rows read so far.
    std::optional<viewers::PreviewSnapshot> m_reading;
    qsizetype m_rowsToRead = 0;
    Place m_place;
    bool m_placing = false;  // the pane itself moves the scroll bar
};

}  // namespace tess
