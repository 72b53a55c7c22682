/*
 * Paints the program's pictures with QPainter and keeps every pixmap it makes in a cache for the
 * rest of the run. Every request goes through cachedPixmap. A disabled picture is derived from the
 * cached normal one by greying. A title-bar picture is painted whole onto an opaque square of the
 * title colour by drawTitleButton, and any other picture is painted by drawGlyph on a transparent
 * 16-unit square. Glyphs are built from small helpers that set their own pen and brush before
 * drawing, so painting order alone decides what lies on top. The public functions map image
 * indexes and commands onto Picture values and variants.
 */
#include "controls/pictures.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Pictures {
namespace {

// One flat palette that sits on the windows' blue-grey panels (title #B0BEDF,
// bottom panel #DCE3F1, lists #E9F1F8) and their accent blue.
constexpr QRgb ink = 0xFF274472;
constexpr QRgb accent = 0xFF0080FF;
constexpr QRgb accentDark = 0xFF0060C0;
constexpr QRgb paper = 0xFFFFFFFF;
constexpr QRgb paperLine = 0xFF8FA8D8;
constexpr QRgb steel = 0xFFC9D3E6;
constexpr QRgb folderFill = 0xFFF4C95D;
constexpr QRgb folderFront = 0xFFFBDB8A;
constexpr QRgb folderLine = 0xFFB8862B;
constexpr QRgb green = 0xFF2EA043;
constexpr QRgb red = 0xFFE0413A;
constexpr QRgb redDark = 0xFFB02A25;
constexpr QRgb grey = 0xFF8C96A8;
constexpr QRgb titleColour = 0xFFB0BEDF;

// Both sizes are logical units that paintPixmap scales to device pixels; drawGlyph's coordinates
// live in the 16 x 16 space and drawTitleButton's in the 21 x 21 one.
constexpr int glyphSize = 16;
constexpr int titleButtonSize = 21;

// cachedPixmap's key multiplies a picture's position by 4 and adds the variant's position, so
// these must stay four values at positions 0..3; a fifth would collide with the next picture's
// Normal key.
enum class Variant { Normal, Disabled, Hover, Pressed };

// Decides which painter cachedPixmap uses and which pictures titleButtonPictures answers for.
bool isTitleButton(Picture picture)
{
    return picture == Picture::Minimize || picture == Picture::Exit || picture == Picture::Close;
}

QColor colour(QRgb rgba)
{
    return QColor::fromRgba(rgba);
}

QPen line(QRgb rgba, qreal width = 1.0)
{
    return QPen(colour(rgba), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Closed, so the outline also joins the last point back to the first; polyline below leaves the
// path open for strokes and arrows.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    return path;
}

void shape(QPainter &painter, const QPainterPath &path, QRgb fill, QRgb outline)
{
    painter.setPen(line(outline));
    painter.setBrush(colour(fill));
    painter.drawPath(path);
}

void stroke(QPainter &painter, const QPainterPath &path, QRgb rgba, qreal width)
{
    painter.setPen(line(rgba, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void box(QPainter &painter, const QRectF &rect, QRgb fill, QRgb outline, qreal radius = 0)
{
    painter.setPen(line(outline));
    painter.setBrush(colour(fill));
    painter.drawRoundedRect(rect, radius, radius);
}

void dot(QPainter &painter, QPointF centre, qreal radius, QRgb fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(fill));
    painter.drawEllipse(centre, radius, radius);
}

// A stroked path ending in an open arrowhead along its last segment.
void arrow(QPainter &painter, std::initializer_list<QPointF> points, QRgb rgba, qreal width,
           qreal head = 3.0)
{
    // The list needs at least two points: the head is aimed along the segment from the second-last
    // point to the last, and the head is stroked separately, so it stays open.
    const QPointF tip = *(points.end() - 1);
    const QPointF before = *(points.end() - 2);
    // back runs from the tip toward the previous point, cut to the head length; copies turned 45
    // degrees each way about the tip give the wing ends. For Sort's arrow (13,2) to (13,14), head
    // 3, back points up to (13,11) and the wings end near (10.9,11.9) and (15.1,11.9).
    QLineF back(tip, before);
    back.setLength(head);
    QLineF wingA = back;
    wingA.setAngle(back.angle() + 45);
    QLineF wingB = back;
    wingB.setAngle(back.angle() - 45);
    stroke(painter, polyline(points), rgba, width);
    stroke(painter, polyline({wingA.p2(), tip, wingB.p2()}), rgba, width);
}

// A sheet of paper with a folded corner and ruled lines.
void page(QPainter &painter, const QRectF &r)
{
    // fold is the size of the cut top-right corner: the sheet's outline skips that corner and a
    // second triangle in the line colour fills the fold.
    constexpr qreal fold = 3;
    shape(painter,
          polygon({r.topLeft(), {r.right() - fold, r.top()}, {r.right(), r.top() + fold},
                   r.bottomRight(), r.bottomLeft()}),
          paper, ink);
    shape(painter,
          polygon({{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold},
                   {r.right(), r.top() + fold}}),
          paperLine, ink);
    painter.setPen(line(paperLine));
    // Rules start 5 units below the top and repeat every 2 while above the bottom less 1: for
    // standardPage (top 0.5, bottom 15.5) they fall at 5.5, 7.5, 9.5, 11.5 and 13.5, running from
    // x 4.5 to 10.5.
    for (qreal y = r.top() + 5; y < r.bottom() - 1; y += 2)
        painter.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Edges sit on half units so that, at a device ratio of 1, a one-unit antialiased line centred on
// them covers exactly one pixel row or column.
const QRectF standardPage(2.5, 0.5, 10, 15);

void twoPages(QPainter &painter)
{
    // The second page is drawn after the first and offset down-right, so it covers part of it.
    page(painter, QRectF(0.5, 0.5, 9, 12));
    page(painter, QRectF(5.5, 3.5, 9, 12));
}

// A folder drawn inside the given box; open folders tilt their front flap.
void folder(QPainter &painter, const QRectF &area, bool open, bool holdsFiles)
{
    const qreal l = area.left(), t = area.top(), r = area.right(), b = area.bottom();
    // The tab is 40 % of the width, the step drops 2 units on folders at least 8 high and 1 on
    // smaller ones, and the front starts 35 % of the height down, all rounded. standardFolder
    // gives a tab of 6, a drop of 2 and a front top at 6.5; an 8 x 6 folder at top 0.5 gives 3, 1
    // and 2.5.
    const qreal tabWidth = std::round(area.width() * 0.4);
    const qreal tabDrop = area.height() >= 8 ? 2 : 1;
    const qreal frontTop = t + std::round(area.height() * 0.35);
    shape(painter,
          polygon({{l, t}, {l + tabWidth, t}, {l + tabWidth + tabDrop, t + tabDrop},
                   {r, t + tabDrop}, {r, b}, {l, b}}),
          folderFill, folderLine);
    // The sheet is painted between the back and the front, so the front hides all of it below
    // frontTop and only its top shows.
    if (holdsFiles) {
        box(painter, QRectF(QPointF(l + 2, t + 1), QPointF(r - 2, frontTop + 2)), paper, ink);
        painter.setPen(line(accent));
        painter.drawLine(QPointF(l + 4, t + 3), QPointF(r - 4, t + 3));
    }
    // The open front's top edge starts 3 units in from the left and its bottom edge ends 3 units
    // short of the right, so the flap leans; the closed front is a plain box over the same rows.
    if (open) {
        shape(painter, polygon({{l, b}, {l + 3, frontTop}, {r, frontTop}, {r - 3, b}}),
              folderFront, folderLine);
    } else {
        box(painter, QRectF(QPointF(l, frontTop), QPointF(r, b)), folderFront, folderLine);
    }
}

const QRectF standardFolder(0.5, 2.5, 15, 11);

void magnifier(QPainter &painter, QPointF centre, qreal radius, qreal width)
{
    // The handle starts on the down-right diagonal at the outer edge of the lens rim (radius plus
    // half the pen) and runs one radius further, one unit thicker. The lens is drawn afterwards,
    // so its rim covers the handle's rounded start.
    const QPointF diagonal(M_SQRT1_2, M_SQRT1_2);
    const QPointF handleStart = centre + diagonal * (radius + width / 2);
    stroke(painter, polyline({handleStart, handleStart + diagonal * radius}), ink, width + 1);
    painter.setPen(line(ink, width));
    painter.setBrush(QColor(0xD6, 0xEA, 0xFF));
    painter.drawEllipse(centre, radius, radius);
}

void drive(QPainter &painter)
{
    box(painter, QRectF(0.5, 4.5, 15, 8), steel, ink, 2);
    painter.setPen(line(ink));
    painter.drawLine(QPointF(6.5, 8.5), QPointF(12.5, 8.5));
    dot(painter, QPointF(3.5, 8.5), 1.3, green);
}

enum class Mark { Plus, Minus, Cross, Check, Dots, Clock, Equal, ArrowDown, ArrowOut, ArrowRight, Turn };

// A coloured disc in the bottom-right corner with a white mark: green adds, red removes,
// blue acts, grey waits.
void badge(QPainter &painter, QRgb fill, Mark mark)
{
    // The radius-4 disc centred at 11.5 spans 7.5 to 15.5 both ways, inside the 16-unit square;
    // its white outline separates it from the glyph beneath, which is why callers draw it last.
    const QPointF c(11.5, 11.5);
    painter.setPen(line(paper));
    painter.setBrush(colour(fill));
    painter.drawEllipse(c, 4, 4);
    constexpr qreal w = 1.5;
    switch (mark) {
    case Mark::Plus:
        stroke(painter, polyline({c - QPointF(2.2, 0), c + QPointF(2.2, 0)}), paper, w);
        stroke(painter, polyline({c - QPointF(0, 2.2), c + QPointF(0, 2.2)}), paper, w);
        break;
    case Mark::Minus:
        stroke(painter, polyline({c - QPointF(2.2, 0), c + QPointF(2.2, 0)}), paper, w);
        break;
    case Mark::Cross:
        stroke(painter, polyline({c - QPointF(1.7, 1.7), c + QPointF(1.7, 1.7)}), paper, w);
        stroke(painter, polyline({c + QPointF(1.7, -1.7), c + QPointF(-1.7, 1.7)}), paper, w);
        break;
    case Mark::Check:
        stroke(painter, polyline({c + QPointF(-2, 0.2), c + QPointF(-0.6, 1.6), c + QPointF(2, -1.4)}),
               paper, w);
        break;
    case Mark::Dots:
        for (qreal dx : {-2.0, 0.0, 2.0})
            dot(painter, c + QPointF(dx, 0), 0.8, paper);
        break;
    case Mark::Clock:
        stroke(painter, polyline({c + QPointF(0, -2.4), c, c + QPointF(1.9, 0)}), paper, 1.25);
        break;
    case Mark::Equal:
        stroke(painter, polyline({c + QPointF(-2, -1.1), c + QPointF(2, -1.1)}), paper, 1.25);
        stroke(painter, polyline({c + QPointF(-2, 1.1), c + QPointF(2, 1.1)}), paper, 1.25);
        break;
    case Mark::ArrowDown:
        arrow(painter, {c + QPointF(0, -2.4), c + QPointF(0, 2.2)}, paper, 1.25, 2);
        break;
    case Mark::ArrowOut:
        arrow(painter, {c + QPointF(-1.8, 1.8), c + QPointF(1.8, -1.8)}, paper, 1.25, 2);
        break;
    case Mark::ArrowRight:
        arrow(painter, {c + QPointF(-2.3, 0), c + QPointF(2.2, 0)}, paper, 1.25, 2);
        break;
    case Mark::Turn: {
        QPainterPath turn;
        // The arc starts at the top (90 degrees) and sweeps 270 degrees counter-clockwise through
        // left and bottom to the rightmost point; the short arrow then points up from 1 unit below
        // that end, giving the turn its head.
        turn.arcMoveTo(QRectF(c - QPointF(2.2, 2.2), QSizeF(4.4, 4.4)), 90);
        turn.arcTo(QRectF(c - QPointF(2.2, 2.2), QSizeF(4.4, 4.4)), 90, 270);
        stroke(painter, turn, paper, 1.25);
        arrow(painter, {c + QPointF(2.2, 1), c + QPointF(2.2, 0)}, paper, 1.25, 1.6);
        break;
    }
    }
}

// Two arcs chasing each other round a circle.
void circularArrows(QPainter &painter, const QRectF &ring, int arcs)
{
    // Each arc leaves a 50-degree gap before the next: with two arcs each sweeps 130 degrees, one
    // from 90 and one from 270. The sweep stays positive only for 1 to 7 arcs.
    const qreal sweep = 360.0 / arcs - 50;
    for (int i = 0; i < arcs; ++i) {
        const qreal start = 90 + i * 360.0 / arcs;
        QPainterPath arc;
        arc.arcMoveTo(ring, start);
        arc.arcTo(ring, start, sweep);
        stroke(painter, arc, accent, 1.75);
        // With Qt's angles counter-clockwise and y growing downward, (sin a, cos a) is a unit step
        // back along the arc from its end at angle a, so the arrow from end plus back to end
        // points the way the arc was drawn.
        const QPointF end = arc.currentPosition();
        const qreal endAngle = qDegreesToRadians(start + sweep);
        const QPointF back(std::sin(endAngle), std::cos(endAngle));
        arrow(painter, {end + back, end}, accent, 1.75, 3);
    }
}

void expanderBox(QPainter &painter, bool withPlus)
{
    box(painter, QRectF(2.5, 2.5, 11, 11), paper, ink, 1.5);
    stroke(painter, polyline({{5, 8}, {11, 8}}), accent, 2);
    if (withPlus)
        stroke(painter, polyline({{8, 5}, {8, 11}}), accent, 2);
}

// Each case paints one picture in the 16 x 16 unit space; parts are drawn back to front, so
// swapping two calls within a case changes which overlaps which.
void drawGlyph(QPainter &painter, Picture picture)
{
    switch (picture) {
    case Picture::FolderEmpty:
        folder(painter, standardFolder, false, false);
        break;
    case Picture::FolderEmptySelected:
        folder(painter, standardFolder, true, false);
        break;
    case Picture::FolderFiles:
        folder(painter, standardFolder, false, true);
        break;
    case Picture::FolderFilesSelected:
        folder(painter, standardFolder, true, true);
        break;
    case Picture::FilePending:
        page(painter, standardPage);
        badge(painter, grey, Mark::Dots);
        break;
    case Picture::FileDone:
        page(painter, standardPage);
        badge(painter, green, Mark::Check);
        break;
    case Picture::FileMissing:
        page(painter, standardPage);
        badge(painter, red, Mark::Cross);
        break;
    case Picture::FileComputing:
        page(painter, standardPage);
        badge(painter, accent, Mark::Clock);
        break;
    case Picture::NewFolder:
        folder(painter, standardFolder, false, false);
        badge(painter, green, Mark::Plus);
        break;
    case Picture::RemoveFolder:
        folder(painter, standardFolder, false, false);
        badge(painter, red, Mark::Minus);
        break;
    case Picture::AddFiles:
        page(painter, standardPage);
        badge(painter, green, Mark::Plus);
        break;
    case Picture::AddFolder:
        folder(painter, standardFolder, true, true);
        badge(painter, accent, Mark::ArrowDown);
        break;
    case Picture::Comments:
        shape(painter, polygon({{1.5, 2.5}, {14.5, 2.5}, {14.5, 11.5}, {7.5, 11.5}, {3.5, 14.5},
                                {4.5, 11.5}, {1.5, 11.5}}),
              paper, accentDark);
        painter.setPen(line(accent));
        painter.drawLine(QPointF(4, 5.5), QPointF(12, 5.5));
        painter.drawLine(QPointF(4, 8.5), QPointF(10, 8.5));
        break;
    case Picture::RemoveFiles:
        page(painter, standardPage);
        badge(painter, red, Mark::Minus);
        break;
    case Picture::CheckDuplicates:
        twoPages(painter);
        badge(painter, accent, Mark::Equal);
        break;
    case Picture::CheckAllDuplicates:
        page(painter, QRectF(0.5, 0.5, 8, 10));
        page(painter, QRectF(3.5, 2.5, 8, 10));
        page(painter, QRectF(6.5, 4.5, 8, 10));
        badge(painter, accent, Mark::Equal);
        break;
    case Picture::LoadCatalogue:
        folder(painter, QRectF(0.5, 4.5, 15, 10), true, false);
        arrow(painter, {{12, 9}, {12, 2}}, accent, 2);
        break;
    case Picture::SaveCatalogue:
        shape(painter, polygon({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}),
              accent, ink);
        box(painter, QRectF(4.5, 1.5, 7, 4), steel, ink);
        box(painter, QRectF(8.5, 2.5, 1, 2), ink, ink);
        box(painter, QRectF(3.5, 8.5, 9, 6), paper, ink);
        break;
    case Picture::MoreOptions:
        painter.setPen(line(accentDark));
        painter.setBrush(colour(accent));
        painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        stroke(painter, polyline({{5, 6.5}, {8, 9.5}, {11, 6.5}}), paper, 2);
        break;
    case Picture::SelectAll:
        painter.setPen(QPen(colour(ink), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0.5, 0.5, 15, 15));
        for (qreal y : {4.0, 8.0, 12.0})
            box(painter, QRectF(3.5, y - 1.5, 9, 3), accent, accentDark);
        break;
    case Picture::Count:
        stroke(painter, polyline({{12, 4}, {12, 3}, {4, 3}, {8.5, 8}, {4, 13}, {12, 13}, {12, 12}}),
               accentDark, 2);
        break;
    case Picture::RealPath:
        drive(painter);
        break;
    case Picture::CheckExistence:
        page(painter, standardPage);
        magnifier(painter, QPointF(10, 10), 3.2, 1.5);
        break;
    case Picture::ShellOpen:
        box(painter, QRectF(0.5, 1.5, 15, 13), paper, ink, 1.5);
        box(painter, QRectF(0.5, 1.5, 15, 3), accent, ink, 1.5);
        arrow(painter, {{5, 12.5}, {11, 6.5}}, accentDark, 1.75);
        break;
    case Picture::OpenFolder:
        folder(painter, standardFolder, false, false);
        badge(painter, accent, Mark::ArrowOut);
        break;
    case Picture::RemoveRealPath:
        drive(painter);
        badge(painter, red, Mark::Minus);
        break;
    case Picture::DeleteFiles:
        stroke(painter, polyline({{6, 3}, {6, 1.5}, {10, 1.5}, {10, 3}}), ink, 1);
        stroke(painter, polyline({{2, 3.5}, {14, 3.5}}), ink, 1.5);
        shape(painter, polygon({{3.5, 4.5}, {12.5, 4.5}, {11.5, 15}, {4.5, 15}}), steel, ink);
        painter.setPen(line(red));
        for (qreal x : {6.0, 8.0, 10.0})
            painter.drawLine(QPointF(x, 7), QPointF(x, 12.5));
        break;
    case Picture::Tip:
        painter.setPen(line(folderLine));
        painter.setBrush(QColor(0xFF, 0xD5, 0x4A));
        painter.drawEllipse(QPointF(8, 6), 4.5, 4.5);
        box(painter, QRectF(5.5, 10.5, 5, 3), steel, ink, 1);
        stroke(painter, polyline({{6.5, 15}, {9.5, 15}}), ink, 1);
        stroke(painter, polyline({{8, 10}, {8, 7}}), folderLine, 1);
        break;
    case Picture::CopyMd5:
        box(painter, QRectF(2.5, 2.5, 11, 13), 0xFFC99A4E, folderLine, 1.5);
        box(painter, QRectF(4.5, 4.5, 7, 9), paper, ink);
        box(painter, QRectF(5.5, 1.5, 5, 3), ink, ink, 1);
        painter.setPen(line(accent));
        for (qreal y : {7.5, 9.5, 11.5})
            painter.drawLine(QPointF(6, y), QPointF(10, y));
        break;
    case Picture::AddSubfolder:
        folder(painter, QRectF(0.5, 0.5, 8, 6), false, false);
        stroke(painter, polyline({{3.5, 7}, {3.5, 11.5}, {6.5, 11.5}}), ink, 1);
        folder(painter, QRectF(7.5, 8.5, 8, 6), false, false);
        stroke(painter, polyline({{10, 3}, {14, 3}}), green, 2);
        stroke(painter, polyline({{12, 1}, {12, 5}}), green, 2);
        break;
    case Picture::Rename: {
        stroke(painter, polyline({{1.5, 14.5}, {14.5, 14.5}}), accent, 1);
        // The pencil is drawn about its own origin, moved to (8, 7.5) and turned 45 degrees
        // counter-clockwise so its tip points down-left; save and restore keep that transform to
        // the pencil.
        painter.save();
        painter.translate(8, 7.5);
        painter.rotate(-45);
        box(painter, QRectF(-3, -2, 8, 4), 0xFFF2B541, ink);
        box(painter, QRectF(5, -2, 2, 4), accent, ink);
        shape(painter, polygon({{-3, -2}, {-7, 0}, {-3, 2}}), paper, ink);
        dot(painter, QPointF(-6.3, 0), 0.8, ink);
        painter.restore();
        break;
    }
    case Picture::MoveToRoot:
        folder(painter, QRectF(0.5, 0.5, 8, 6), false, false);
        arrow(painter, {{13, 14}, {13, 4}, {10, 4}}, accent, 2);
        folder(painter, QRectF(0.5, 9.5, 8, 6), false, false);
        break;
    case Picture::Sort:
        for (int bar = 0; bar < 4; ++bar)
            stroke(painter, polyline({{2, 3.0 + 4 * bar}, {9.0 - 2 * bar, 3.0 + 4 * bar}}), ink, 2);
        arrow(painter, {{13, 2}, {13, 14}}, accent, 2);
        break;
    case Picture::Expand:
        expanderBox(painter, true);
        break;
    case Picture::Collapse:
        expanderBox(painter, false);
        break;
    case Picture::SearchMd5:
        magnifier(painter, QPointF(6.5, 6.5), 4.5, 2);
        break;
    case Picture::RestartAll:
        circularArrows(painter, QRectF(2, 2, 12, 12), 2);
        break;
    case Picture::Recalculate:
        page(painter, standardPage);
        badge(painter, accent, Mark::Turn);
        break;
    case Picture::Skip:
        shape(painter, polygon({{2.5, 2.5}, {10.5, 8}, {2.5, 13.5}}), accent, accentDark);
        box(painter, QRectF(11.5, 2.5, 2, 11), accent, accentDark);
        break;
    case Picture::Stop:
        box(painter, QRectF(2.5, 2.5, 11, 11), red, redDark, 2);
        break;
    case Picture::ExportCsv:
        box(painter, QRectF(0.5, 0.5, 12, 12), paper, ink);
        box(painter, QRectF(0.5, 0.5, 12, 3), green, ink);
        painter.setPen(line(ink));
        painter.drawLine(QPointF(0.5, 6.5), QPointF(12.5, 6.5));
        painter.drawLine(QPointF(0.5, 9.5), QPointF(12.5, 9.5));
        painter.drawLine(QPointF(4.5, 3.5), QPointF(4.5, 12.5));
        badge(painter, accent, Mark::ArrowRight);
        break;
    case Picture::PreviousFolder:
        arrow(painter, {{14, 13}, {6, 13}, {6, 2.5}}, accent, 2, 4);
        break;
    case Picture::LargeIcons:
        for (qreal x : {1.5, 9.5})
            for (qreal y : {1.5, 9.5})
                box(painter, QRectF(x, y, 5, 5), accent, accentDark, 1);
        break;
    case Picture::SmallIcons:
        for (qreal x : {1.5, 6.5, 11.5})
            for (qreal y : {1.5, 6.5, 11.5})
                box(painter, QRectF(x, y, 3, 3), accent, accentDark);
        break;
    case Picture::ListView:
        for (qreal y : {2.5, 7.0, 11.5}) {
            box(painter, QRectF(1.5, y - 1, 3, 3), accent, accentDark);
            stroke(painter, polyline({{7, y + 0.5}, {14.5, y + 0.5}}), ink, 1.5);
        }
        break;
    case Picture::ReportView:
        box(painter, QRectF(0.5, 1.5, 15, 13), paper, ink);
        box(painter, QRectF(0.5, 1.5, 15, 3), accent, ink);
        painter.setPen(line(paperLine));
        for (qreal y : {7.5, 10.5})
            painter.drawLine(QPointF(1, y), QPointF(15, y));
        painter.setPen(line(ink));
        painter.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 14.5));
        break;
    case Picture::Accept:
        stroke(painter, polyline({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}), green, 2.5);
        break;
    case Picture::Cancel:
        stroke(painter, polyline({{3.5, 3.5}, {12.5, 12.5}}), red, 2.5);
        stroke(painter, polyline({{12.5, 3.5}, {3.5, 12.5}}), red, 2.5);
        break;
    case Picture::DuplicateSet:
        twoPages(painter);
        break;
    case Picture::Minimize:
    case Picture::Exit:
    case Picture::Close:
        // cachedPixmap never passes these pictures here; the empty case keeps every enum value
        // covered.
        break; // drawn whole, background included, by drawTitleButton
    }
}

// A rounded face, painted over the title colour, that lightens under the mouse and darkens
// when pressed; a bar minimises, a cross closes.
void drawTitleButton(QPainter &painter, Picture picture, Variant variant)
{
    struct Face {
        QRgb fill;
        QRgb outline;
    };
    // Disabled would also take the third face, but cachedPixmap derives disabled pictures from the
    // normal one and never calls this with Disabled.
    const Face face = variant == Variant::Hover     ? Face{0xFFE4EAF6, accent}
                      : variant == Variant::Pressed ? Face{0xFF96A8D3, 0xFF5A72AC}
                                                    : Face{0xFFC6D1EA, 0xFF8397C6};
    box(painter, QRectF(1.5, 1.5, 18, 18), face.fill, face.outline, 3);
    // Shifting after the face is drawn moves only the mark, half a unit right and one down, while
    // the face stays put. Any picture but Minimize, so both Exit and Close, gets the cross.
    if (variant == Variant::Pressed)
        painter.translate(0.5, 1);
    if (picture == Picture::Minimize) {
        stroke(painter, polyline({{6.5, 14}, {14.5, 14}}), ink, 2);
    } else {
        stroke(painter, polyline({{7, 7}, {14, 14}}), ink, 2);
        stroke(painter, polyline({{14, 7}, {7, 14}}), ink, 2);
    }
}

template <typename Draw>
QPixmap paintPixmap(int size, QColor background, Draw draw)
{
    // The ratio is adjusted to whole device pixels so the picture keeps its exact logical size.
    const int pixels = qRound(size * std::max<qreal>(1.0, qGuiApp->devicePixelRatio()));
    // At a ratio of 1.25 a 16-unit glyph gets 20 pixels at ratio 1.25, while a 21-unit button gets
    // qRound(26.25) = 26 pixels at ratio 26/21, exactly 21 units again. Ratios below 1 are raised
    // to 1.
    QPixmap result(pixels, pixels);
    result.setDevicePixelRatio(qreal(pixels) / size);
    // The fill is transparent for glyphs and the title colour for title buttons, so antialiased
    // edges blend into it and the title faces come out opaque.
    result.fill(background);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return result;
}

// Grey, lightened towards white and faded, so a disabled command recedes on any panel.
QPixmap disabledFrom(const QPixmap &normal)
{
    // Unpremultiplied ARGB32 lets qGray read the true colour and the alpha be scaled on its own.
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int luma = qGray(pixels[x]);
            // Luma moves 40 % of the way to white and alpha drops to 60 %, in integer arithmetic:
            // luma 100 with alpha 255 becomes grey 162 with alpha 153.
            const int light = luma + (255 - luma) * 2 / 5;
            pixels[x] = qRgba(light, light, light, qAlpha(pixels[x]) * 3 / 5);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(normal.devicePixelRatio());
    return result;
}

QPixmap cachedPixmap(Picture picture, Variant variant)
{
    // One function-local cache holds every picture and variant made so far; nothing is ever
    // removed and there is no lock.
    static QHash<int, QPixmap> cache;
    // FileDone (position 5) in its Disabled variant (position 1) gives key 5 * 4 + 1 = 21.
    const int key = static_cast<int>(picture) * 4 + static_cast<int>(variant);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QPixmap made;
    // The normal picture is made and cached first if it is missing, so both variants come from the
    // same drawing.
    if (variant == Variant::Disabled)
        made = disabledFrom(cachedPixmap(picture, Variant::Normal));
    else if (isTitleButton(picture))
        made = paintPixmap(titleButtonSize, colour(titleColour), [&](QPainter &painter) {
            drawTitleButton(painter, picture, variant);
        });
    else
        made = paintPixmap(glyphSize, Qt::transparent,
                           [&](QPainter &painter) { drawGlyph(painter, picture); });
    cache.insert(key, made);
    return made;
}

} // namespace

QPixmap pixmap(Picture picture)
{
    return cachedPixmap(picture, Variant::Normal);
}

QIcon commandIcon(Picture picture)
{
    QIcon icon(pixmap(picture));
    icon.addPixmap(cachedPixmap(picture, Variant::Disabled), QIcon::Disabled);
    return icon;
}

QIcon folderIcon(int imageIndex)
{
    // The index is cast straight to a Picture, so this rests on the enum's first four values: 0
    // gives FolderEmpty with FolderEmptySelected when selected, 2 gives FolderFiles with
    // FolderFilesSelected. Odd indexes name the selected pictures themselves and are refused.
    if (imageIndex != 0 && imageIndex != 2)
        return {};
    QIcon icon(pixmap(static_cast<Picture>(imageIndex)));
    icon.addPixmap(pixmap(static_cast<Picture>(imageIndex + 1)), QIcon::Selected);
    return icon;
}

QPixmap fileImage(int index)
{
    if (index < 0 || index > 3)
        return {};
    // 0..3 give FilePending, FileDone, FileMissing and FileComputing in that order, so those four
    // must stay together and in order in the enum.
    return pixmap(static_cast<Picture>(static_cast<int>(Picture::FilePending) + index));
}

TitleButtonPictures titleButtonPictures(Picture picture)
{
    // A non-title picture gets a default TitleButtonPictures with three null pixmaps, before any
    // drawing or caching happens.
    if (!isTitleButton(picture))
        return {};
    return {cachedPixmap(picture, Variant::Normal), cachedPixmap(picture, Variant::Hover),
            cachedPixmap(picture, Variant::Pressed)};
}

} // namespace Pictures
