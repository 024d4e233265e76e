// Draws every built-in picture of the program and writes it into assets/: the pictograms under
// assets/images/, the logo and the splash artwork under assets/logos/ and the window icon
// assets/icons/logo.ico. The build does not run this tool; the PNGs it writes are committed.
//
//   QT_QPA_PLATFORM=offscreen build/tools/tool_make_icons [repository root] [--sheet out.png]
//
// --sheet also renders every image on the window's dark background at 16, 24 and 64 px, to judge
// the set by eye.
//
// Every pictogram is drawn on a 24 x 24 grid with one rounded stroke of 2 units, scaled to 512 px.
// A glyph is first rendered as a white mask; the plain and the active file are that one mask in two
// colours, so the two variants can differ in nothing but colour.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

// Turns vector drawing functions into image files. main walks the catalogue: renderMask runs an
// entry's function through a Pen on a scaled painter, colourize tints the resulting mask, pngBytes
// encodes it and writeFile stores it. The logo and splash share drawMark instead and work directly
// in pixels, and icoBytes packs several logo sizes into one icon file. The names saved along the
// way are then compared in both directions with those in the resource file, and a mismatch makes
// the exit status 1. The contact sheet reads the saved files back, so it has to come last.
constexpr int kSize = 512;
constexpr double kGrid = 24.0;
// 512 / 24 gives about 21.33 pixels per grid unit, so the standard stroke of 2 units comes out
// about 42.7 pixels wide.
constexpr double kScale = kSize / kGrid;
constexpr double kStroke = 2.0;  // grid units
constexpr double kGap = 1.5;     // clear space around a glyph drawn over another (grid units)

const QColor kLight(0xF5, 0xF5, 0xF5);
const QColor kCopyRows(0xED, 0xED, 0xED);
const QColor kAccent(0x8B, 0xE9, 0xFD);
const QColor kHome(0xDE, 0x52, 0x46);
const QColor kTool(0xFF, 0xC0, 0xCB);
const QColor kMarkInk(0x28, 0x2A, 0x36);
const QColor kSplashBack(0x26, 0x29, 0x35);
const QColor kWindowBack(0x20, 0x22, 0x29);

// ---------------------------------------------------------------------------------------------
// Drawing on the 24-unit grid. Everything is drawn opaque white into a mask; `knock*` erases
// (used to keep a gap between a badge or a strike and what lies under it).

class Pen {
public:
    // The painter is borrowed, not owned: it must already be active and scaled, and must outlive
    // this object. The empty brush set here is what makes line, circle and rect draw outlines
    // only.
    explicit Pen(QPainter& p) : m_p(p) {
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_p.setBrush(Qt::NoBrush);
        setWidth(kStroke);
    }

    QPainter& painter() { return m_p; }

    // The width is in grid units and grows with the painter's scale. Change it here and not
    // through painter(), because knockStroke works out its erasing width from the copy kept in
    // m_width.
    void setWidth(double w) {
        QPen pen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.setPen(pen);
        m_width = w;
    }
    double width() const { return m_width; }

    void line(double x1, double y1, double x2, double y2) { m_p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }

    // Closing the path gives the last corner a round join like the others, where merely repeating
    // the first point would leave two separate line ends there.
    void poly(std::initializer_list<QPointF> pts, bool closed = false) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& pt : pts) {
            if (first) path.moveTo(pt);
            else path.lineTo(pt);
            first = false;
        }
        if (closed) path.closeSubpath();
        stroke(path);
    }

    void circle(double cx, double cy, double r) { m_p.drawEllipse(QPointF(cx, cy), r, r); }

    // The outline adds half the stroke width, so the visible radius is larger than `r`: dot(12, 5,
    // 1.7) with a stroke of 2 reaches 2.7 units from its centre.
    void dot(double cx, double cy, double r) {
        QPainterPath path;
        path.addEllipse(QPointF(cx, cy), r, r);
        fill(path);
    }

    void rect(double x1, double y1, double x2, double y2, double radius) {
        m_p.drawRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), radius, radius);
    }

    // An arc of the circle (cx, cy, r), from `start` degrees (0 = three o'clock, counter-clockwise)
    // over `sweep` degrees.
    void arc(double cx, double cy, double r, double start, double sweep) { stroke(arcPath(cx, cy, r, r, start, sweep)); }

    void stroke(const QPainterPath& path) {
        m_p.setBrush(Qt::NoBrush);
        m_p.drawPath(path);
    }

    // Filled and outlined with the stroke, so a filled shape has the same rounded corners and size
    // as an outlined one.
    void fill(const QPainterPath& path) {
        m_p.setBrush(Qt::white);
        m_p.drawPath(path);
        // The brush must go back to empty, since circle, rect and direct painter() calls use
        // whatever brush is set and would otherwise come out filled.
        m_p.setBrush(Qt::NoBrush);
    }

    // Without an outline the shape ends exactly at its path, which suits an area whose border is
    // already stroked.
    void fillOnly(const QPainterPath& path) { m_p.fillPath(path, Qt::white); }

    // Erases the area that `path` stroked with the current width would cover, widened by `gap`.
    void knockStroke(const QPainterPath& path, double gap = kGap) {
        // Clear mode sets the covered pixels to transparent whatever the pen colour, so black has
        // no meaning here. The gap counts on both sides: a stroke of 2 with the default 1.5 erases
        // a band 2 + 2 * 1.5 = 5 units wide.
        QPainter::CompositionMode old = m_p.compositionMode();
        m_p.setCompositionMode(QPainter::CompositionMode_Clear);
        QPen pen(Qt::black, m_width + 2 * gap, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.strokePath(path, pen);
        m_p.setCompositionMode(old);
    }

    // Erases the inside of `path` and a margin of `gap` beyond its stroke.
    void knockFill(const QPainterPath& path, double gap = kGap) {
        // The inside goes first, then knockStroke removes the border zone. With the default gap
        // and a stroke of 2 that zone reaches 1 + 1.5 = 2.5 units outside the path.
        QPainter::CompositionMode old = m_p.compositionMode();
        m_p.setCompositionMode(QPainter::CompositionMode_Clear);
        m_p.fillPath(path, Qt::black);
        m_p.setCompositionMode(old);
        knockStroke(path, gap);
    }

    // Strokes `path` after clearing a gap around it.
    void over(const QPainterPath& path, double gap = kGap) {
        // Erasing has to come before stroking, or the new stroke would be wiped out along with
        // what lies under it. For the same reason anything drawn with this method belongs after
        // the shapes it crosses.
        knockStroke(path, gap);
        stroke(path);
    }

    static QPainterPath arcPath(double cx, double cy, double rx, double ry, double start, double sweep) {
        QPainterPath path;
        QRectF box(cx - rx, cy - ry, 2 * rx, 2 * ry);
        // Moving to the arc's start first keeps arcTo from adding a straight line from the path's
        // current position to the arc.
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
        return path;
    }

    static QPainterPath polyPath(std::initializer_list<QPointF> pts, bool closed = false) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& pt : pts) {
            if (first) path.moveTo(pt);
            else path.lineTo(pt);
            first = false;
        }
        if (closed) path.closeSubpath();
        return path;
    }

    static QPainterPath linePath(double x1, double y1, double x2, double y2) {
        return polyPath({QPointF(x1, y1), QPointF(x2, y2)});
    }

    static QPainterPath roundRect(double x1, double y1, double x2, double y2, double radius) {
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), radius, radius);
        return path;
    }

    static QPainterPath circlePath(double cx, double cy, double r) {
        QPainterPath path;
        path.addEllipse(QPointF(cx, cy), r, r);
        return path;
    }

private:
    QPainter& m_p;
    // Mirrors the width of the painter's pen; only setWidth keeps the two equal.
    double m_width = kStroke;
};

// Boolean operations flatten curves; doing them at pixel scale keeps the flattening invisible.
QPainterPath unite(const std::vector<QPainterPath>& parts) {
    // The parts are merged at pixel scale and the result is brought back to grid units. After
    // simplified() only the common outline remains, so stroking it shows no lines where the parts
    // overlap.
    const QTransform up = QTransform::fromScale(kScale, kScale);
    const QTransform down = QTransform::fromScale(1 / kScale, 1 / kScale);
    QPainterPath result;
    for (const QPainterPath& part : parts) result = result.united(up.map(part));
    return down.map(result.simplified());
}

// A path of several line strokes, each a list of points.
QPainterPath strokes(std::initializer_list<std::initializer_list<QPointF>> lines) {
    QPainterPath path;
    for (const auto& pts : lines) path.addPath(Pen::polyPath(pts));
    return path;
}

// Only the direction from `tip` to `towards` counts, not the distance, but the two points must
// differ because the vector is divided by its length.
QPainterPath arrowHead(QPointF tip, QPointF towards, double size) {
    // Two strokes leaving the tip at 45 degrees either side of the shaft.
    QPointF d = towards - tip;
    const double len = std::hypot(d.x(), d.y());
    d /= len;
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    // `a` and `b` are the unit vector turned by 45 degrees one way and the other. For a tip at
    // (12, 3) with the shaft below it, d is (0, 1) and a size of 4.5 puts the ends at about (8.8,
    // 6.2) and (15.2, 6.2).
    const QPointF a(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
    const QPointF b(d.x() * c + d.y() * s, -d.x() * s + d.y() * c);
    return Pen::polyPath({tip + a * size, tip, tip + b * size});
}

// Shaft and head form one path, so over() clears the gap around both before either is drawn.
// Cleared one after the other, the head's gap would eat into the shaft.
QPainterPath arrow(QPointF from, QPointF to, double head = 4.5) {
    QPainterPath path = Pen::polyPath({from, to});
    path.addPath(arrowHead(to, from, head));
    return path;
}

// ---------------------------------------------------------------------------------------------
// Shared parts

// A page with a folded top-right corner.
QPainterPath pageOutline(double x1, double y1, double x2, double y2, double fold) {
    return Pen::polyPath({{x1, y1}, {x2 - fold, y1}, {x2, y1 + fold}, {x2, y2}, {x1, y2}}, true);
}
// The crease must get the same y1, x2 and fold as the page's pageOutline call, or its ends miss
// the cut corner.
QPainterPath pageFold(double y1, double x2, double fold) {
    return Pen::polyPath({{x2 - fold, y1}, {x2 - fold, y1 + fold}, {x2, y1 + fold}});
}

// A table: frame, header rule and a column rule.
void table(Pen& g, double x1, double y1, double x2, double y2) {
    g.rect(x1, y1, x2, y2, 2);
    // The header is a fixed 5 units high whatever the size of the table, and the column rule
    // starts below it. A table from (2.5, 3.5) to (19.5, 18.5) gets its header rule at y = 8.5 and
    // its column rule at x = 11.
    const double header = y1 + 5;
    g.line(x1, header, x2, header);
    const double mid = (x1 + x2) / 2;
    g.line(mid, header, mid, y2);
}

// `arm` is the distance from the centre to the end of a stroke.
QPainterPath plusPath(double cx, double cy, double arm) {
    return strokes({{{cx - arm, cy}, {cx + arm, cy}}, {{cx, cy - arm}, {cx, cy + arm}}});
}
// Here `arm` is measured along each axis, so a stroke reaches about 1.41 times as far from the
// centre: an arm of 2.8 gives nearly 4 units.
QPainterPath crossPath(double cx, double cy, double arm) {
    return strokes({{{cx - arm, cy - arm}, {cx + arm, cy + arm}}, {{cx + arm, cy - arm}, {cx - arm, cy + arm}}});
}

// A database cylinder.
void cylinder(Pen& g, double cx, double top, double bottom, double rx, double ry, int bands) {
    // The full ellipse is the lid. The arcs below start at 180 degrees and run counter-clockwise
    // to 360, which is the lower half only, the part of a rim that shows from the front.
    g.painter().drawEllipse(QPointF(cx, top), rx, ry);
    g.line(cx - rx, top, cx - rx, bottom);
    g.line(cx + rx, top, cx + rx, bottom);
    g.stroke(Pen::arcPath(cx, bottom, rx, ry, 180, 180));
    for (int i = 1; i <= bands; ++i) {
        // The bands divide the height evenly: with top 5.5, bottom 18.5 and one band, the arc sits
        // at y = 12.
        const double y = top + (bottom - top) * i / (bands + 1);
        g.stroke(Pen::arcPath(cx, y, rx, ry, 180, 180));
    }
}

QPainterPath eyeOutline() {
    QPainterPath path;
    // The four curves mirror each other about x = 12 and y = 12. A control point moved in one of
    // them has to be moved in the other three to keep the shape even.
    path.moveTo(2, 12);
    path.cubicTo(4.6, 7.6, 8.1, 5.2, 12, 5.2);
    path.cubicTo(15.9, 5.2, 19.4, 7.6, 22, 12);
    path.cubicTo(19.4, 16.4, 15.9, 18.8, 12, 18.8);
    path.cubicTo(8.1, 18.8, 4.6, 16.4, 2, 12);
    path.closeSubpath();
    return path;
}

void eye(Pen& g) {
    g.stroke(eyeOutline());
    g.circle(12, 12, 3.2);
}

// Shared by the crossed-out signs so that their strikes have the same position and length; both
// callers draw it last, with over().
QPainterPath slashPath() { return Pen::linePath(3.5, 3.5, 20.5, 20.5); }

// Monoline capitals on a box of width w and height h with its top-left corner at (x, y); only the
// letters the artwork needs.
QPainterPath letter(QChar c, double x, double y, double w, double h) {
    // The result is a centre line for the caller to stroke, so the visible letter exceeds the box
    // by half the stroke width on each side.
    QPainterPath p;
    const double r = x + w, b = y + h, my = y + h / 2;
    switch (c.unicode()) {
    case 'A':
        p = strokes({{{x, b}, {x + w / 2, y}, {r, b}}});
        // At 62% of the height the legs stand 0.5 * (1 - 0.62) = 0.19 of the width in from the
        // box's sides, so a bar inset by 0.2 ends practically on them.
        p.addPath(Pen::linePath(x + w * 0.2, y + h * 0.62, r - w * 0.2, y + h * 0.62));
        break;
    case 'B': {
        // Two bowls, the upper one a little narrower.
        const double lower = h / 4, upper = lower * 0.9;
        QPainterPath q;
        q.moveTo(x, my);
        q.lineTo(x, y);
        q.lineTo(r - w * 0.1 - upper, y);
        // This bowl runs clockwise from its top to the middle line. The lower one starts at its
        // bottom and runs counter-clockwise back up to the middle, so the whole letter is one
        // continuous path.
        q.arcTo(QRectF(r - w * 0.1 - 2 * upper, y, 2 * upper, h / 2), 90, -180);
        q.lineTo(x, my);
        q.lineTo(x, b);
        q.lineTo(r - lower, b);
        q.arcTo(QRectF(r - 2 * lower, my, 2 * lower, h / 2), -90, 180);
        q.lineTo(x, my);
        p = q;
        break;
    }
    case 'D': {
        // The limit keeps the bowl within the letter's width. In a box of 3.2 by 4.6, k is 2.3 and
        // a straight piece of 0.9 is left before the curve.
        const double k = std::min(w, h / 2);
        QPainterPath q;
        q.moveTo(x, y);
        q.lineTo(r - k, y);
        q.arcTo(QRectF(r - 2 * k, y, 2 * k, h), 90, -180);
        q.lineTo(x, b);
        q.closeSubpath();
        p = q;
        break;
    }
    case 'F':
        p = strokes({{{r, y}, {x, y}, {x, b}}, {{x, my}, {r - w * 0.15, my}}});
        break;
    case 'M':
        p = strokes({{{x, b}, {x, y}, {x + w / 2, y + h * 0.6}, {r, y}, {r, b}}});
        break;
    case 'P': {
        QPainterPath q;
        // The radius is half of the bowl's height of 0.6 * h, which makes the bowl a true half
        // circle.
        const double k = h * 0.3;
        q.moveTo(x, b);
        q.lineTo(x, y);
        q.lineTo(r - k, y);
        q.arcTo(QRectF(r - 2 * k, y, 2 * k, h * 0.6), 90, -180);
        q.lineTo(x, y + h * 0.6);
        p = q;
        break;
    }
    case 'T':
        p = strokes({{{x, y}, {r, y}}, {{x + w / 2, y}, {x + w / 2, b}}});
        break;
    case 'X':
        p = strokes({{{x, y}, {r, b}}, {{r, y}, {x, b}}});
        break;
    case 'Z':
        p = strokes({{{x, y}, {r, y}, {x, b}, {r, b}}});
        break;
    default:
        // An undrawn letter ends the program at once, so a label cannot be written with a letter
        // silently left out.
        qFatal("no drawing for letter %c", char(c.unicode()));
    }
    return p;
}

// A file-type label: a filled band across a page, with the letters cut out of it.
void fileBadge(Pen& g, const QString& text) {
    const QPainterPath page = pageOutline(5.5, 2.5, 19.5, 21.5, 5);
    g.stroke(page);
    g.stroke(pageFold(2.5, 19.5, 5));
    const QPainterPath band = Pen::roundRect(2, 11, 17.5, 19, 1.5);
    // The page is already stroked, so its lines under the band and close around it are erased
    // before the band is filled.
    g.knockFill(band);
    g.fill(band);
    // The letters, cut out of the band with a thinner stroke.
    const double lw = 1.35;
    const int n = int(text.size());
    const double letterW = 3.2, space = 1.4, h = 4.6;
    // Three letters take 3 * 3.2 + 2 * 1.4 = 12.4 units and start at x = 9.75 - 6.2 = 3.55, inside
    // the band from 2 to 17.5. Four would take 17 and no longer fit.
    const double total = n * letterW + (n - 1) * space;
    double x = (2 + 17.5) / 2 - total / 2;
    const double y = 15 - h / 2;
    QPainterPath letters;
    for (QChar c : text) {
        letters.addPath(letter(c, x, y, letterW, h));
        x += letterW + space;
    }
    QPainter& p = g.painter();
    QPainter::CompositionMode old = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The erasing is done on the painter directly because knockStroke starts from the pen's width
    // of 2, which is too thick for letters this small.
    p.strokePath(letters, QPen(Qt::black, lw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setCompositionMode(old);
}

// ---------------------------------------------------------------------------------------------
// The pictograms

void drawAbout(Pen& g) {
    g.dot(12, 5, 1.7);
    g.poly({{9.5, 10}, {12, 10}, {12, 19.5}});
    g.line(9.5, 19.5, 14.5, 19.5);
}

void drawSystemInfo(Pen& g) {
    g.rect(5.5, 5.5, 18.5, 18.5, 2);
    QPainterPath core;
    core.addRoundedRect(QRectF(QPointF(10, 10), QPointF(14, 14)), 0.6, 0.6);
    // The outline widens the 4-unit core to 6 units, from 9 to 15 on both axes.
    g.fill(core);
    // Each value serves as x for a pin at the top and bottom and as y for one at the left and
    // right, giving twelve pins in all.
    for (double t : {8.5, 12.0, 15.5}) {
        g.line(t, 2.5, t, 5.5);
        g.line(t, 18.5, t, 21.5);
        g.line(2.5, t, 5.5, t);
        g.line(18.5, t, 21.5, t);
    }
}

void drawLicenseAgreement(Pen& g) {
    QPainterPath shield;
    // The two halves mirror about x = 12, so a point at x on one side has its partner at 24 - x:
    // 19.5 with 4.5, and 16.4 with 7.6.
    shield.moveTo(12, 2.5);
    shield.lineTo(19.5, 5.3);
    shield.lineTo(19.5, 11);
    shield.cubicTo(19.5, 15.8, 16.4, 19.4, 12, 21.5);
    shield.cubicTo(7.6, 19.4, 4.5, 15.8, 4.5, 11);
    shield.lineTo(4.5, 5.3);
    shield.closeSubpath();
    g.stroke(shield);
    g.poly({{8.5, 11.8}, {11, 14.3}, {15.6, 9.5}});
}

void drawUserGuide(Pen& g) {
    // A notepad page hanging from rings along its top edge.
    g.rect(4.5, 5, 19.5, 21.5, 2);
    // The gap is smaller than usual because the rings stand only 3.5 units apart. Clearing around
    // the middle one covers x from 10 to 14, which stops short of the left ring's stroke ending at
    // 9.5.
    for (double x : {8.5, 12.0, 15.5}) g.over(Pen::linePath(x, 2.5, x, 7), 1.0);
    g.line(8, 11.5, 16, 11.5);
    g.line(8, 15, 16, 15);
    g.line(8, 18.5, 12.5, 18.5);
}

void drawShortcuts(Pen& g) {
    g.rect(2.5, 5.5, 21.5, 18.5, 2.5);
    for (double x : {6.5, 10.2, 13.8, 17.5}) g.dot(x, 9.7, 0.55);
    g.line(8, 14.3, 16, 14.3);
}

QPainterPath heartPath() {
    QPainterPath h;
    h.moveTo(12, 20.3);
    // The first control point lies on the start point, and the last curve ends the same way, which
    // gives the heart a sharp corner at the bottom instead of a rounded one.
    h.cubicTo(12, 20.3, 2.8, 14.6, 2.8, 8.9);
    h.cubicTo(2.8, 6.0, 4.9, 3.9, 7.6, 3.9);
    h.cubicTo(9.5, 3.9, 11.1, 4.9, 12, 6.6);
    h.cubicTo(12.9, 4.9, 14.5, 3.9, 16.4, 3.9);
    h.cubicTo(19.1, 3.9, 21.2, 6.0, 21.2, 8.9);
    h.cubicTo(21.2, 14.6, 12, 20.3, 12, 20.3);
    h.closeSubpath();
    return h;
}

void drawDonate(Pen& g) { g.stroke(heartPath()); }

QPainterPath cloudPath() {
    // The outer circles both end at y = 17.5 (13.5 + 4 and 13.8 + 3.7), level with the rectangle's
    // lower edge, so the united outline gets a flat base.
    return unite({Pen::circlePath(7.5, 13.5, 4), Pen::circlePath(12.8, 10, 5.5), Pen::circlePath(17.2, 13.8, 3.7),
                  Pen::roundRect(7.5, 13, 17.2, 17.5, 0)});
}

void drawUpdates(Pen& g) {
    g.stroke(cloudPath());
    g.over(arrow({12, 11.5}, {12, 21.5}, 3.5));
}

void wifi(Pen& g) {
    const double cx = 12, cy = 18.8;
    g.dot(cx, cy, 1.1);
    // Each sweep is centred on 90 degrees, straight up from the dot. The largest arc is 4 degrees
    // shorter than these two, which holds its ends further in from the sides of the grid.
    for (double r : {4.6, 9.2}) g.arc(cx, cy, r, 45, 90);
    g.arc(cx, cy, 13.8, 47, 86);
}

void drawConnectionOff(Pen& g) {
    wifi(g);
    g.over(slashPath());
}

// The same drawing as under the strike in drawConnectionOff; the catalogue also gives this one a
// different plain colour.
void drawConnectionOn(Pen& g) { wifi(g); }

void drawMinimize(Pen& g) { g.line(5, 12, 19, 12); }

// Four arrows along the diagonals; `out` points them at the corners, otherwise at the centre.
void cornerArrows(Pen& g, bool out) {
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            const QPointF outer(12 + sx * 8.5, 12 + sy * 8.5);
            const QPointF inner(12 + sx * 2.5, 12 + sy * 2.5);
            const QPointF tip = out ? outer : inner;
            const QPointF tail = out ? inner : outer;
            g.line(tail.x(), tail.y(), tip.x(), tip.y());
            // The sign of k folds the head's arms back along the shaft. For sx = sy = 1 pointing
            // out, the tip is (20.5, 20.5) and the arms end at (15.5, 20.5) and (20.5, 15.5);
            // pointing in, the tip is (14.5, 14.5) and they end at (19.5, 14.5) and (14.5, 19.5).
            const double k = out ? -5 : 5;
            g.poly({{tip.x() + sx * k, tip.y()}, tip, {tip.x(), tip.y() + sy * k}});
        }
    }
}

void drawExpand(Pen& g) { cornerArrows(g, true); }
void drawContract(Pen& g) { cornerArrows(g, false); }

void drawExit(Pen& g) { g.stroke(crossPath(12, 12, 6)); }

void drawHome(Pen& g) { g.circle(12, 12, 8.5); }

void drawPm(Pen& g) {
    g.poly({{5.8, 4.5}, {18.2, 4.5}, {21.5, 12.5}, {21.5, 19.5}, {2.5, 19.5}, {2.5, 12.5}}, true);
    g.poly({{2.5, 12.5}, {8, 12.5}, {9.5, 15.5}, {14.5, 15.5}, {16, 12.5}, {21.5, 12.5}});
}

void drawTranslationTable(Pen& g) {
    const QPointF apex(12, 2.5), left(2.5, 16.5), front(13.8, 21.3), right(21.5, 15.2);
    g.poly({apex, left, front, right}, true);
    g.poly({apex, front});
}

void drawStats(Pen& g) {
    QPainterPath body;
    body.moveTo(11, 13);
    body.lineTo(11, 4.5);
    // The arc is centred on (11, 13) and runs counter-clockwise from the top round to the right,
    // leaving the upper right quarter open.
    body.arcTo(QRectF(2.5, 4.5, 17, 17), 90, 270);
    body.closeSubpath();
    g.stroke(body);
    QPainterPath slice;
    slice.moveTo(13.5, 10.5);
    slice.lineTo(13.5, 2.5);
    // This quarter has its centre at (13.5, 10.5), 2.5 units right of and above the body's, so it
    // stands apart from the opening. Its negative sweep runs clockwise from the top to the right.
    slice.arcTo(QRectF(5.5, 2.5, 16, 16), 90, -90);
    slice.closeSubpath();
    g.stroke(slice);
}

void drawTermbase(Pen& g) { cylinder(g, 12, 5.5, 18.5, 8, 3, 1); }

void drawPreview(Pen& g) { eye(g); }

// outerHalf and rootHalf are half the angular width of a tooth, in degrees, at its tip and at its
// foot. 360 / teeth must exceed 2 * rootHalf, or no valley remains between teeth: with 8 teeth and
// 13 degrees, 45 - 26 leaves 19.
QPainterPath gearPath(double cx, double cy, int teeth, double outer, double root, double outerHalf, double rootHalf) {
    QPainterPath path;
    const double step = 360.0 / teeth;
    auto pt = [&](double r, double deg) {
        const double a = qDegreesToRadians(deg);
        return QPointF(cx + r * std::cos(a), cy - r * std::sin(a));
    };
    const QRectF rootBox(cx - root, cy - root, 2 * root, 2 * root);
    for (int i = 0; i < teeth; ++i) {
        const double c = 90 + i * step;
        // Only the first tooth needs a starting point, because the valley arc of each tooth ends
        // where the next begins. The first foot runs from 77 to 103 degrees and its arc ends at
        // 122, which is 135 - 13.
        if (i == 0) path.moveTo(pt(root, c - rootHalf));
        path.lineTo(pt(outer, c - outerHalf));
        path.lineTo(pt(outer, c + outerHalf));
        path.lineTo(pt(root, c + rootHalf));
        path.arcTo(rootBox, c + rootHalf, step - 2 * rootHalf);
    }
    path.closeSubpath();
    return path;
}

void drawSettings(Pen& g) {
    g.stroke(gearPath(12, 12, 8, 9.8, 7.2, 7.5, 13));
    g.circle(12, 12, 3);
}

void drawAligner(Pen& g) {
    // fill() also strokes the edge, so the solid triangle has the same outer size as its outlined
    // mirror image.
    g.fill(Pen::polyPath({{3.5, 5}, {9.8, 12}, {3.5, 19}}, true));
    g.poly({{20.5, 5}, {14.2, 12}, {20.5, 19}}, true);
}

void drawNmt(Pen& g) {
    // A character for "writing" on the left...
    g.line(6.6, 3.2, 6.6, 5);
    g.line(2.5, 8, 10.7, 8);
    QPainterPath a;
    a.moveTo(9.2, 8.5);
    a.quadTo(8, 16, 2.5, 19.5);
    g.stroke(a);
    QPainterPath b;
    b.moveTo(4, 8.5);
    b.quadTo(5.6, 16, 11, 19.5);
    g.stroke(b);
    // ...beside a Latin capital A.
    g.stroke(letter(QLatin1Char('A'), 13.5, 4.5, 8, 15));
}

void drawGrammarChecker(Pen& g) {
    // Taking the centre as base - r makes all three bowls rest on the line y = 11.3 where the
    // stems end.
    const double r = 2.2, base = 11.3, cy = base - r;
    g.circle(4.6, cy, r);
    g.line(4.6 + r, cy - r, 4.6 + r, base);
    g.line(9.9, 3.2, 9.9, base);
    g.circle(9.9 + r, cy, r);
    // The sweep leaves the quarter between 315 and 45 degrees open, on the right-hand side.
    g.arc(19.6, cy, r, 45, 270);
    g.poly({{5.5, 16}, {9.5, 20}, {18.5, 14.3}});
}

void drawPdfReader(Pen& g) { fileBadge(g, QStringLiteral("PDF")); }

void drawCreateTable(Pen& g) {
    table(g, 2.5, 3.5, 19.5, 18.5);
    const QPainterPath plus = plusPath(18.5, 18.5, 3.5);
    // The sign sits almost on the table's lower right corner, and over() cuts the frame back
    // around it.
    g.over(plus);
}

void drawClearTable(Pen& g) {
    table(g, 2.5, 3.5, 19.5, 18.5);
    g.over(crossPath(18.5, 18.5, 2.8));
}

void openFolder(Pen& g) {
    g.poly({{2.5, 18.5}, {2.5, 4.5}, {8.5, 4.5}, {10.5, 7}, {18, 7}, {18, 10.5}});
    // The front flap shares its lower left corner with the back and starts at the height where the
    // back's right edge ends, so the two outlines join up.
    g.poly({{2.5, 18.5}, {5.5, 10.5}, {21.5, 10.5}, {18.5, 18.5}}, true);
}

void drawOpenSourceFile(Pen& g) { openFolder(g); }

QPainterPath swapArrows(double cx, double cy, double halfW, double halfH) {
    QPainterPath p = arrow({cx - halfW, cy - halfH}, {cx + halfW, cy - halfH}, 2.2);
    p.addPath(arrow({cx + halfW, cy + halfH}, {cx - halfW, cy + halfH}, 2.2));
    return p;
}

void drawOpenSourceTargetFiles(Pen& g) {
    openFolder(g);
    const QPainterPath swap = swapArrows(17.5, 18.5, 3.5, 2.4);
    // The folder is cleared as one rounded block and not along the arrows. The arrows span 14 to
    // 21 by 16.1 to 20.9, inside the rectangle erased for them.
    g.knockFill(Pen::roundRect(13, 15, 22, 22, 1), 0.8);
    g.stroke(swap);
}

void drawOpenSourceAndTargetFiles(Pen& g) {
    const QPainterPath back = pageOutline(9.5, 2.5, 20.5, 17, 4);
    g.stroke(back);
    g.stroke(pageFold(2.5, 20.5, 4));
    const QPainterPath front = pageOutline(3.5, 7, 14.5, 21.5, 4);
    // The back page is complete by now; clearing the inside of the front one as well keeps its
    // lines from showing through.
    g.knockFill(front);
    g.stroke(front);
    g.stroke(pageFold(7, 14.5, 4));
    g.line(6.5, 14, 11.5, 14);
    g.line(6.5, 17.5, 11.5, 17.5);
}

void drawExport(Pen& g) {
    g.poly({{3.5, 13.5}, {3.5, 20.5}, {20.5, 20.5}, {20.5, 13.5}});
    g.stroke(arrow({12, 15.5}, {12, 3}, 4.5));
}

void drawCopySourceToTarget(Pen& g) {
    g.rect(2.5, 4, 21.5, 20, 2);
    g.line(12, 4, 12, 20);
    // The arrow crosses the divider, so the divider has to be drawn first for over() to break it
    // on both sides of the shaft.
    g.over(arrow({5.5, 12}, {18.5, 12}, 3.5));
}

// The point takes up the first 3.2 units from `tip`, so `end` must lie further away than that or
// the body would fold back over the point.
QPainterPath pencilPath(QPointF tip, QPointF end, double halfWidth) {
    QPointF d = end - tip;
    d /= std::hypot(d.x(), d.y());
    // `n` is perpendicular to the axis, so the body is 2 * halfWidth wide whatever way the pencil
    // leans. From (12, 21.5) to (21.5, 12) the neck comes to about (14.3, 19.2).
    const QPointF n(-d.y(), d.x());
    const QPointF neck = tip + d * 3.2;
    QPainterPath p = Pen::polyPath({tip, neck + n * halfWidth, end + n * halfWidth, end - n * halfWidth, neck - n * halfWidth}, true);
    return p;
}

void drawEditLanguageCodes(Pen& g) {
    g.rect(2.5, 3.5, 19.5, 18.5, 2);
    // The second rectangle squares off the lower corners of the rounded one, so the filled header
    // follows the frame's curve at the top and ends straight at the bottom.
    g.fillOnly(unite({Pen::roundRect(2.5, 3.5, 19.5, 8.5, 2), Pen::roundRect(2.5, 6, 19.5, 8.5, 0)}));
    g.line(2.5, 8.5, 19.5, 8.5);
    const QPainterPath pencil = pencilPath({12, 21.5}, {21.5, 12}, 1.9);
    g.knockFill(pencil);
    g.stroke(pencil);
}

void drawCopyRows(Pen& g) {
    g.rect(8.5, 2.5, 21.5, 15.5, 2);
    const QPainterPath front = Pen::roundRect(2.5, 8.5, 15.5, 21.5, 2);
    g.knockFill(front);
    g.stroke(front);
    g.line(6, 13, 12, 13);
    g.line(6, 17, 12, 17);
}

void drawSearchText(Pen& g) {
    g.circle(10.5, 10.5, 7);
    // The handle begins on the rim: at 45 degrees the circle passes through 10.5 + 7 * 0.707,
    // about 15.45 on both axes.
    g.line(15.5, 15.5, 21, 21);
}

void drawFindAndReplace(Pen& g) {
    // A magnifier whose lens is two arrows chasing each other round.
    const double cx = 10, cy = 10, r = 7;
    auto pointAt = [&](double deg) {
        const double a = qDegreesToRadians(deg);
        return QPointF(cx + r * std::cos(a), cy - r * std::sin(a));
    };
    auto aheadAt = [&](double deg) {  // direction of travel, counter-clockwise on screen
        // The derivative of pointAt by the angle, without the radius. Screen y grows downwards,
        // hence the minus sign on the cosine.
        const double a = qDegreesToRadians(deg);
        return QPointF(-std::sin(a), -std::cos(a));
    };
    // The arcs cover 100 to 250 and 280 to 430 degrees, leaving two breaks of 30 degrees opposite
    // each other.
    for (double start : {100.0, 280.0}) {
        const double sweep = 150, end = start + sweep;
        g.arc(cx, cy, r, start, sweep);
        const QPointF tip = pointAt(end);
        // arrowHead wants a point on the shaft, so the reference is a step back from the tip,
        // against the direction of travel.
        g.stroke(arrowHead(tip, tip - aheadAt(end), 2.8));
    }
    // 315 degrees falls within the second arc, so the handle starts on a drawn part of the rim and
    // not in a break.
    const QPointF rim = pointAt(315);
    g.line(rim.x(), rim.y(), 20.5, 20.5);
}

// The import sign: an arrow coming down into the picture's lower right corner.
QPainterPath importBadge(double cx, double top, double bottom) { return arrow({cx, top}, {cx, bottom}, 2.8); }

void drawImportTermbase(Pen& g) {
    cylinder(g, 10, 5, 17.5, 7, 2.6, 1);
    const QPainterPath badge = importBadge(18.5, 11.5, 21.5);
    g.over(badge);
}

void drawImportTranslationMemory(Pen& g) {
    // A clock whose rim turns back: the memory of what was translated before.
    const double cx = 10.5, cy = 11, r = 7.5;
    // A negative sweep runs clockwise: from 200 degrees over the top and the right side to the
    // bottom, leaving the lower left open.
    g.arc(cx, cy, r, 200, -290);
    // The head sits where the arc starts. Its reference point (3, 7.5) lies above the tip, so it
    // points down, against the clockwise sweep.
    g.stroke(arrowHead(QPointF(cx + r * std::cos(qDegreesToRadians(200.0)), cy - r * std::sin(qDegreesToRadians(200.0))),
                       QPointF(cx - r, cy - 3.5), 2.6));
    g.poly({{cx, cy - 4}, {cx, cy}, {cx + 3, cy + 2}});
    g.over(importBadge(18.5, 12, 21.5));
}

QPainterPath sparkle(double cx, double cy, double r) {
    // Control points this close to the centre pull the four sides inwards. For a radius of 4 they
    // lie 1.12 units out on each axis; a smaller factor makes the rays thinner.
    const double k = r * 0.28;
    QPainterPath p;
    p.moveTo(cx, cy - r);
    p.quadTo(cx + k, cy - k, cx + r, cy);
    p.quadTo(cx + k, cy + k, cx, cy + r);
    p.quadTo(cx - k, cy + k, cx - r, cy);
    p.quadTo(cx - k, cy - k, cx, cy - r);
    p.closeSubpath();
    return p;
}

void drawAutomaticTranslation(Pen& g) {
    g.line(3.5, 20.5, 14.5, 9.5);
    g.line(14.5, 9.5, 16, 8);
    // fill() adds half the stroke width all round, and at the usual 2 units that would swallow the
    // fine points of the small stars.
    g.setWidth(1.2);
    g.fill(sparkle(17.5, 6.5, 4));
    g.fill(sparkle(8.5, 5, 2.3));
    g.fill(sparkle(19.5, 15.5, 2.3));
    // The width stays with the pen, so strokes added after this point would come out thin without
    // the reset.
    g.setWidth(kStroke);
}

void rows(Pen& g) {
    g.line(3, 5, 21, 5);
    g.line(3, 11, 21, 11);
    // The last row stops at x = 10 to leave room for the badge that both callers place at the
    // lower right.
    g.line(3, 17, 10, 17);
}

// A round badge at the lower right with a sign inside.
void rowBadge(Pen& g, bool plus) {
    const QPainterPath ring = Pen::circlePath(17.5, 17.5, 4.7);
    // The rows inside the ring are erased too, so the sign drawn last stands on empty ground.
    g.knockFill(ring);
    g.stroke(ring);
    g.stroke(plus ? plusPath(17.5, 17.5, 2) : Pen::linePath(15.5, 17.5, 19.5, 17.5));
}

void drawAddRow(Pen& g) {
    rows(g);
    rowBadge(g, true);
}

void drawRemoveRow(Pen& g) {
    rows(g);
    rowBadge(g, false);
}

void drawSortAlpha(Pen& g) {
    g.stroke(letter(QLatin1Char('A'), 3, 2.5, 6.5, 8));
    g.stroke(letter(QLatin1Char('Z'), 3.2, 13.5, 6, 8));
    g.stroke(arrow({17, 3}, {17, 21}, 4));
}

// `reach` is the x at which the left half's open ends stop; the right half uses 24 - reach. At 10
// the ends are 4 units apart, at 9 they are 6. Below 7, the arc's centre, the straight parts would
// run back into the loop.
QPainterPath linkHalf(bool left, double reach) {
    // A C-shaped loop of a chain, open towards the middle.
    const double cx = left ? 7 : 17;
    QPainterPath p;
    if (left) {
        p.moveTo(reach, 7);
        p.lineTo(cx, 7);
        p.arcTo(QRectF(cx - 5, 7, 10, 10), 90, 180);
        p.lineTo(reach, 17);
    } else {
        p.moveTo(24 - reach, 7);
        p.lineTo(cx, 7);
        p.arcTo(QRectF(cx - 5, 7, 10, 10), 90, -180);
        p.lineTo(24 - reach, 17);
    }
    return p;
}

void drawLink(Pen& g) {
    g.stroke(linkHalf(true, 10));
    g.stroke(linkHalf(false, 10));
    g.line(8, 12, 16, 12);
}

void drawUnlink(Pen& g) {
    g.stroke(linkHalf(true, 9));
    g.stroke(linkHalf(false, 9));
    g.line(12, 2.5, 12, 4.5);
    g.line(12, 19.5, 12, 21.5);
    g.line(7.5, 3, 8.5, 4.5);
    g.line(16.5, 3, 15.5, 4.5);
    g.line(7.5, 21, 8.5, 19.5);
    g.line(16.5, 21, 15.5, 19.5);
}

// Mirrors drawMoveLineDown about y = 12, so a y in one is 24 - y in the other; change both
// together to keep them a pair.
void drawMoveLineUp(Pen& g) {
    g.stroke(arrow({12, 17}, {12, 3.5}, 5));
    g.line(5, 20.5, 19, 20.5);
}

void drawMoveLineDown(Pen& g) {
    g.stroke(arrow({12, 7}, {12, 20.5}, 5));
    g.line(5, 3.5, 19, 3.5);
}

void drawSaveAsTmx(Pen& g) { fileBadge(g, QStringLiteral("TMX")); }
void drawSaveAsTbx(Pen& g) { fileBadge(g, QStringLiteral("TBX")); }
void drawSaveAsTxt(Pen& g) { fileBadge(g, QStringLiteral("TXT")); }

void drawEye(Pen& g) { eye(g); }

void drawEyeOff(Pen& g) {
    eye(g);
    g.over(slashPath());
}

void drawWebsite(Pen& g) {
    g.circle(12, 12, 9.5);
    // Drawn on the painter because circle() takes a single radius. It stays an outline thanks to
    // the pen's empty brush.
    g.painter().drawEllipse(QPointF(12, 12), 4.2, 9.5);
    g.line(2.5, 12, 21.5, 12);
}

void drawEmail(Pen& g) {
    // The letter stands out of the opened envelope.
    g.poly({{6.5, 11}, {6.5, 3.5}, {17.5, 3.5}, {17.5, 11}});
    g.line(9.5, 7, 14.5, 7);
    const QPainterPath body = Pen::polyPath({{2.5, 10}, {2.5, 20.5}, {21.5, 20.5}, {21.5, 10}});
    g.stroke(body);
    g.poly({{2.5, 10}, {12, 16}, {21.5, 10}});
    // These two short edges lead from the envelope's corners up to the sides of the letter and
    // stop there, as if they went on behind it.
    g.line(2.5, 10, 6.5, 7.2);
    g.line(21.5, 10, 17.5, 7.2);
}

void drawLinkedin(Pen& g) {
    // Two people, the second standing behind the first.
    const QPainterPath backHead = Pen::circlePath(16.5, 7.5, 3);
    QPainterPath backBody;
    // The back figure has only its right shoulder, since the left one would fall behind the front
    // figure.
    backBody.moveTo(17, 13.5);
    backBody.cubicTo(19.8, 13.8, 21.5, 15.8, 21.5, 18.5);
    backBody.lineTo(21.5, 20);
    g.stroke(backHead);
    g.stroke(backBody);
    const QPainterPath frontHead = Pen::circlePath(9, 8, 3.5);
    QPainterPath frontBody;
    frontBody.moveTo(2.5, 20);
    frontBody.lineTo(2.5, 18.5);
    frontBody.cubicTo(2.5, 15.5, 5, 13.5, 8, 13.5);
    frontBody.lineTo(10, 13.5);
    frontBody.cubicTo(13, 13.5, 15.5, 15.5, 15.5, 18.5);
    frontBody.lineTo(15.5, 20);
    // Clearing reaches 3.5 + 1 + 1.5 = 6 units from this head's centre, to x = 15, and so cuts
    // into the back head, whose left side is at 13.5.
    g.knockFill(frontHead);
    g.stroke(frontHead);
    g.stroke(frontBody);
}

void drawInstagram(Pen& g) {
    // A camera body with a raised viewfinder and a round lens.
    QPainterPath body;
    body.moveTo(2.5, 9);
    body.quadTo(2.5, 7, 4.5, 7);
    body.lineTo(7.5, 7);
    body.lineTo(9.2, 4.5);
    body.lineTo(14.8, 4.5);
    body.lineTo(16.5, 7);
    body.lineTo(19.5, 7);
    body.quadTo(21.5, 7, 21.5, 9);
    body.lineTo(21.5, 18);
    body.quadTo(21.5, 20, 19.5, 20);
    body.lineTo(4.5, 20);
    body.quadTo(2.5, 20, 2.5, 18);
    body.closeSubpath();
    g.stroke(body);
    g.circle(12, 13, 3.7);
}

void drawYoutube(Pen& g) {
    g.circle(12, 12, 9.5);
    g.poly({{9.8, 8}, {16.2, 12}, {9.8, 16}}, true);
}

// ---------------------------------------------------------------------------------------------
// The product's mark: a capital T laid in five tiles, with a sixth, smaller tile still being set
// at its foot.

struct MarkGeometry {
    double left, top;  // top-left corner of the T's first tile
    // `tile` is a side length and `gap` the space between neighbours, so the T measures 3 * tile +
    // 2 * gap both across and down. Callers give these in pixels.
    double tile, gap, radius;
};

// Works in the painter's current coordinates. The save and restore pair keeps the pen, the brush
// and above all the rotation of the loose tile from leaking into the caller's later drawing.
void drawMark(QPainter& p, const MarkGeometry& m, const QColor& ink, bool withLooseTile = true) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double step = m.tile + m.gap;
    auto at = [&](int col, int row) { return QRectF(m.left + col * step, m.top + row * step, m.tile, m.tile); };
    for (const QRectF& r : {at(0, 0), at(1, 0), at(2, 0), at(1, 1), at(1, 2)}) p.drawRoundedRect(r, m.radius, m.radius);
    if (withLooseTile) {
        const QRectF r = at(2, 2);
        const double s = m.tile * 0.55;
        // Moving the origin before rotating turns the tile about its own centre. That centre lies
        // 12% of a tile up and left of the middle of its cell.
        p.translate(r.center() - QPointF(m.tile * 0.12, m.tile * 0.12));
        p.rotate(45);
        p.drawRoundedRect(QRectF(-s / 2, -s / 2, s, s), m.radius * 0.6, m.radius * 0.6);
    }
    p.restore();
}

// The mark centred on (cx, cy), `size` being the height of the T.
MarkGeometry markAt(double cx, double cy, double size) {
    const double tile = size * 0.3;
    // Tiles of 30% leave 10% of the size for the two gaps. A size of 196 gives tiles of 58.8 and
    // gaps of 9.8, and 3 * 58.8 + 2 * 9.8 is 196 again.
    const double gap = (size - 3 * tile) / 2;
    return {cx - size / 2, cy - size / 2, tile, gap, tile * 0.22};
}

// From 128 pixels up the mark is scaled freely; below that its tiles are fitted to the pixel grid.
QImage renderLogo(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    const double c = size / 2.0;
    // The radius is a little short of half the image, 2 pixels at a size of 512, so the smoothed
    // edge of the disc is not cut off at the border.
    p.drawEllipse(QPointF(c, c), c - size / 256.0, c - size / 256.0);
    if (size >= 128) {
        drawMark(p, markAt(c, c * 1.02, size * 0.54), kMarkInk);
    } else {
        // Small icon sizes get whole-pixel tiles and gaps, which stay sharp.
        struct Grid { int size, tile, gap; };
        static const Grid grids[] = {{16, 2, 1}, {32, 5, 1}, {48, 7, 2}, {64, 10, 2}};
        // The computed values serve sizes missing from the table: 24 would give tiles of 4 and
        // gaps of 1. A matching table row replaces them, so 16 gets tiles of 2 where the formula
        // would give 3.
        Grid g{size, std::max(1, int(std::lround(size * 0.16))), std::max(1, size / 32)};
        for (const Grid& k : grids)
            if (k.size == size) g = k;
        const int t = 3 * g.tile + 2 * g.gap;
        // Whole-number division keeps the origin on a pixel. At 32 the T is 3 * 5 + 2 = 17 wide
        // and starts at 7, leaving 8 on the far side.
        const int origin = (size - t) / 2;
        // Below 32 pixels the loose tile is left out; at 16 its side would be about one pixel.
        drawMark(p, {double(origin), double(origin), double(g.tile), double(g.gap), g.tile * 0.2}, kMarkInk, size >= 32);
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage renderSplash() {
    QImage img(kSize, kSize, QImage::Format_RGB32);
    img.fill(kSplashBack);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    drawMark(p, markAt(256, 200, 196), Qt::white);

    // The font is loaded from a fixed file and its absence ends the program, so the lettering
    // cannot silently fall back to another typeface.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (id < 0) qFatal("the DejaVu Sans font (fonts-dejavu-core) is needed for the splash artwork");
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(62);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath name;
    // Text turned into a path can be placed by its actual ink and not by the font's metrics.
    name.addText(0, 0, font, QStringLiteral("Tessaroven"));
    const QRectF box = name.boundingRect();
    // Centres the ink on x = 256 and puts its lowest point at y = 396. A wording with descenders
    // would therefore have its baseline lifted.
    name.translate(256 - box.center().x(), 396 - box.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(name);
    p.end();
    return img;
}

// ---------------------------------------------------------------------------------------------
// The catalogue

struct Icon {
    // Becomes the file name, so it must agree with the resource file's alias, which main checks.
    const char* name;
    // Receives a pen in grid units on an empty mask; what it draws counts only by its opacity.
    std::function<void(Pen&)> draw;
    QColor plain;
    bool active;  // also written as "<name>_.png" in the accent colour
};

// Built on the first call and shared afterwards. A new entry also needs its alias in
// resources.qrc, and a second one ending in "_.png" if it is active; otherwise main counts a
// failure. The order here is also the order on the sheet.
const std::vector<Icon>& catalogue() {
    static const std::vector<Icon> icons = {
        // title tool bar
        {"about", drawAbout, kLight, false},
        {"system_info", drawSystemInfo, kLight, true},
        {"license_agreement", drawLicenseAgreement, kLight, false},
        {"user_guide", drawUserGuide, kLight, true},
        {"shortcuts", drawShortcuts, kLight, false},
        {"donate", drawDonate, kLight, false},
        {"updates", drawUpdates, kLight, false},
        {"check_connection_off", drawConnectionOff, kLight, false},
        {"check_connection_on", drawConnectionOn, kAccent, false},
        {"minimize", drawMinimize, kLight, false},
        {"expand", drawExpand, kLight, false},
        {"contract", drawContract, kLight, false},
        {"exit", drawExit, kLight, false},
        // navigation tool bar
        {"home", drawHome, kHome, true},
        {"pm", drawPm, kLight, true},
        {"translation_table", drawTranslationTable, kLight, true},
        {"stats", drawStats, kLight, true},
        {"termbase", drawTermbase, kLight, true},
        {"preview", drawPreview, kLight, true},
        {"aligner", drawAligner, kTool, true},
        {"nmt", drawNmt, kTool, true},
        {"grammar_checker", drawGrammarChecker, kTool, true},
        {"pdf_reader", drawPdfReader, kTool, true},
        {"settings", drawSettings, kLight, true},
        // home page links
        {"website", drawWebsite, kLight, false},
        {"email", drawEmail, kLight, false},
        {"linkedin", drawLinkedin, kLight, false},
        {"instagram", drawInstagram, kLight, false},
        {"youtube", drawYoutube, kLight, false},
        // page tool strips
        {"create_table", drawCreateTable, kLight, true},
        {"clear_table", drawClearTable, kLight, true},
        {"open_source_file", drawOpenSourceFile, kLight, true},
        {"open_source_target_files", drawOpenSourceTargetFiles, kLight, true},
        {"open_source_and_target_files", drawOpenSourceAndTargetFiles, kLight, true},
        {"export", drawExport, kLight, true},
        {"copy_source_to_target", drawCopySourceToTarget, kLight, true},
        {"edit_language_codes", drawEditLanguageCodes, kLight, true},
        {"copy_rows", drawCopyRows, kCopyRows, true},
        {"search_text", drawSearchText, kLight, true},
        {"find_and_replace", drawFindAndReplace, kLight, true},
        {"import_termbase", drawImportTermbase, kLight, true},
        {"import_translation_memory", drawImportTranslationMemory, kLight, true},
        {"automatic_translation", drawAutomaticTranslation, kLight, true},
        {"add_row", drawAddRow, kLight, true},
        {"remove_row", drawRemoveRow, kLight, true},
        {"sort_alpha", drawSortAlpha, kLight, true},
        {"link", drawLink, kLight, true},
        {"unlink", drawUnlink, kLight, true},
        {"move_line_up", drawMoveLineUp, kLight, true},
        {"move_line_down", drawMoveLineDown, kLight, true},
        {"save_as_tmx", drawSaveAsTmx, kLight, true},
        {"save_as_tbx", drawSaveAsTbx, kLight, true},
        {"save_as_txt", drawSaveAsTxt, kLight, true},
        // settings page
        {"eye", drawEye, kLight, false},
        {"eye-off", drawEyeOff, kLight, false},
    };
    return icons;
}

QImage renderMask(const Icon& icon) {
    QImage mask(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined content, and whatever is not drawn on must end up with zero
    // opacity.
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    // Set before drawing so that both coordinates and stroke widths are taken in grid units.
    p.scale(kScale, kScale);
    Pen pen(p);
    icon.draw(pen);
    p.end();
    return mask;
}

// One colour everywhere; the mask decides only the opacity. Fully transparent pixels keep the
// colour too, so a scaler that ignores premultiplication draws no dark fringe.
QImage colourize(const QImage& mask, const QColor& colour) {
    QImage out(mask.size(), QImage::Format_ARGB32);
    // The colour's own alpha byte is dropped to make room for the mask's. A mask opacity of 128
    // with the accent colour gives 0x808BE9FD.
    const QRgb rgb = colour.rgb() & 0x00FFFFFF;
    for (int y = 0; y < mask.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Only the top byte is read from the mask, so its premultiplied colour values do not
        // matter. The output is not premultiplied and keeps the colour at full strength.
        for (int x = 0; x < mask.width(); ++x) dst[x] = rgb | (QRgb(qAlpha(src[x])) << 24);
    }
    return out;
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // A failed encoding ends the program, so callers need not check for an empty result.
        if (!writer.write(image)) qFatal("cannot encode PNG: %s", qPrintable(writer.errorString()));
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The data goes to a temporary file that replaces the target only in commit(), so a write that
    // fails halfway leaves the previous file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A Windows icon file whose entries are PNG images, largest last.
QByteArray icoBytes(const std::vector<QImage>& images) {
    QByteArray out;
    // Multi-byte fields of this format are little-endian; writing them byte by byte makes the
    // result independent of the machine's own order.
    auto u16 = [&](quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
    };
    std::vector<QByteArray> pngs;
    // All images are encoded up front, because the directory that precedes the data has to state
    // each one's size and position.
    for (const QImage& img : images) pngs.push_back(pngBytes(img));
    u16(0);  // reserved
    u16(1);  // icon
    u16(quint16(images.size()));
    // The data starts behind the 6-byte header and one 16-byte entry per image: with five images
    // at 6 + 80 = 86.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int w = images[i].width(), h = images[i].height();
        // One byte cannot hold 256, so the format uses 0 for that size.
        out.append(char(w >= 256 ? 0 : w));
        out.append(char(h >= 256 ? 0 : h));
        out.append(char(0));  // no palette
        out.append(char(0));
        u16(1);   // colour planes
        u16(32);  // bits per pixel
        u32(quint32(pngs[i].size()));
        u32(offset);
        // These running positions hold only as long as the data is appended below in the same
        // order as the entries.
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs) out.append(png);
    return out;
}

// The names the resource collection lists, so that the tool writes exactly those files.
QSet<QString> namesInQrc(const QString& qrcPath) {
    QFile f(qrcPath);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(qrcPath));
    const QString text = QString::fromUtf8(f.readAll());
    QSet<QString> names;
    // Only aliases under images and logos are collected. Others, such as one for the window icon,
    // are ignored here, which matches main leaving logo.ico out of its own set.
    static const QRegularExpression alias(QStringLiteral("alias=\"(assets/(?:images|logos)/[^\"]+)\""));
    for (auto it = alias.globalMatch(text); it.hasNext();) names.insert(it.next().captured(1));
    return names;
}

QImage sheet(const QString& root) {
    struct Entry {
        QString label;
        QImage image;
    };
    std::vector<Entry> entries;
    for (const Icon& icon : catalogue()) {
        // The pictures are loaded from disk and not rendered again, so the sheet shows the saved
        // files and must be made after them.
        entries.push_back({QString::fromLatin1(icon.name), QImage(root + "/assets/images/" + icon.name + ".png")});
        if (icon.active)
            entries.push_back({QString::fromLatin1(icon.name) + "_", QImage(root + "/assets/images/" + icon.name + "_.png")});
    }
    entries.push_back({QStringLiteral("logo"), QImage(root + "/assets/logos/logo.png")});
    entries.push_back({QStringLiteral("splash"), QImage(root + "/assets/logos/splash.png")});

    const int cols = 8, cellW = 190, cellH = 104;
    // Rounds up so that a partly filled last row gets its space: 17 entries in 8 columns need 3
    // rows.
    const int rowsCount = int((entries.size() + cols - 1) / cols);
    QImage out(cols * cellW, rowsCount * cellH, QImage::Format_RGB32);
    out.fill(kWindowBack);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QFont font;
    font.setPixelSize(11);
    p.setFont(font);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int x = int(i % cols) * cellW, y = int(i / cols) * cellH;
        const QImage& img = entries[i].image;
        p.drawImage(x + 8, y + 8, img.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.drawImage(x + 82, y + 28, img.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.drawImage(x + 116, y + 32, img.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.setPen(QColor(0x9A, 0x9C, 0xA8));
        p.drawText(QRect(x + 4, y + 78, cellW - 8, 20), Qt::AlignLeft | Qt::AlignVCenter, entries[i].label);
    }
    p.end();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Needed before the font loading and text drawing further on.
    QGuiApplication app(argc, argv);
    QString root = QStringLiteral(".");
    QString sheetPath;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // The index also moves past the sheet's path, so that it is not read as the root. Of
        // several other arguments the last one counts.
        if (args[i] == QLatin1String("--sheet") && i + 1 < args.size()) sheetPath = args[++i];
        else root = args[i];
    }
    const QString qrc = root + QStringLiteral("/assets/resources.qrc");
    // Checked before anything is written, because writeFile creates missing directories and would
    // build a new assets tree under a wrong root.
    if (!QFileInfo::exists(qrc)) {
        std::fprintf(stderr, "%s not found: give the repository root\n", qPrintable(qrc));
        return 1;
    }

    QSet<QString> written;
    // A file that cannot be written is counted and the run goes on, so one pass reports all such
    // files and mismatched names together.
    int failures = 0;
    auto save = [&](const QString& rel, const QImage& image) {
        if (!writeFile(root + QLatin1Char('/') + rel, pngBytes(image))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(rel));
            ++failures;
        }
        // The name is recorded even when writing failed; otherwise the same file would be reported
        // again below as not drawn.
        written.insert(rel);
    };

    for (const Icon& icon : catalogue()) {
        const QImage mask = renderMask(icon);
        const QString base = QStringLiteral("assets/images/") + QString::fromLatin1(icon.name);
        save(base + QStringLiteral(".png"), colourize(mask, icon.plain));
        if (icon.active) save(base + QStringLiteral("_.png"), colourize(mask, kAccent));
    }
    save(QStringLiteral("assets/logos/logo.png"), renderLogo(kSize));
    save(QStringLiteral("assets/logos/splash.png"), renderSplash());

    std::vector<QImage> icoImages;
    // The first four sizes take the whole-pixel branch of renderLogo, the last one the freely
    // scaled branch.
    for (int s : {16, 32, 48, 64, 256}) icoImages.push_back(renderLogo(s));
    if (!writeFile(root + QStringLiteral("/assets/icons/logo.ico"), icoBytes(icoImages))) {
        std::fprintf(stderr, "cannot write assets/icons/logo.ico\n");
        ++failures;
    }

    // Both differences matter: the first finds resources that have no drawing, the second finds
    // drawings that the resource file does not list.
    const QSet<QString> listed = namesInQrc(qrc);
    for (const QString& name : listed - written) {
        std::fprintf(stderr, "listed in resources.qrc but not drawn: %s\n", qPrintable(name));
        ++failures;
    }
    for (const QString& name : written - listed) {
        std::fprintf(stderr, "drawn but not listed in resources.qrc: %s\n", qPrintable(name));
        ++failures;
    }

    if (!sheetPath.isEmpty()) {
        QImageWriter writer(sheetPath, "png");
        if (!writer.write(sheet(root))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(sheetPath));
            ++failures;
        }
    }
    std::printf("%d images written\n", int(written.size()));
    return failures == 0 ? 0 : 1;
}
