// The shrew: a round brown body, a long pointed snout with a pink nose, small
// ears, a thin tail and pink feet, drawn facing right into a 64 x 64 cell.
// One drawing routine covers standing and the bounding run cycle (a phase
// moves the legs, stretches the body and swings the tail); the curled ball and
// the dazed, upside-down shrew are their own drawings in the same colours.
#include "gen_common.h"

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

const Rgb OUTLINE = Hex(0x3a2215);
const Rgb FUR = Hex(0x9c6b45);
const Rgb FUR_LIGHT = Hex(0xc89a6c);
const Rgb FUR_DARK = Hex(0x6c4429);
const Rgb BELLY = Hex(0xf0d9b5);
const Rgb NOSE = Hex(0xff7f98);
const Rgb NOSE_LIGHT = Hex(0xffd3dc);
const Rgb FOOT = Hex(0xf2b09e);
const Rgb FOOT_FAR = Hex(0xc98878);
const Rgb EAR_INNER = Hex(0xf29aa6);
const Rgb TAIL = Hex(0xb98466);
const Rgb EYE = Hex(0x1c120e);
const Rgb BLUSH = Hex(0xff8fa0);

const double OUTLINE_WIDTH = 1.5;

struct Point {
    double x = 0, y = 0;
};

Point Bezier(Point a, Point b, Point c, Point d, double t) {
    double u = 1 - t;
    return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
            u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

// A curve that thins from w0 to w1, as a closed path.
void TaperedPath(cairo_t* cr, Point a, Point b, Point c, Point d, double w0, double w1) {
    const int steps = 24;
    Point left[steps + 1];
    Point right[steps + 1];
    for (int i = 0; i <= steps; i++) {
        double t = static_cast<double>(i) / steps;
        Point p = Bezier(a, b, c, d, t);
        Point q = Bezier(a, b, c, d, std::min(1.0, t + 0.01));
        Point o = Bezier(a, b, c, d, std::max(0.0, t - 0.01));
        double dx = q.x - o.x;
        double dy = q.y - o.y;
        double len = std::max(1e-6, std::hypot(dx, dy));
        double w = (w0 + (w1 - w0) * t) / 2;
        left[i] = {p.x - dy / len * w, p.y + dx / len * w};
        right[i] = {p.x + dy / len * w, p.y - dx / len * w};
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, left[0].x, left[0].y);
    for (int i = 1; i <= steps; i++) cairo_line_to(cr, left[i].x, left[i].y);
    // Round tip
    Point tip = Bezier(a, b, c, d, 1);
    cairo_arc(cr, tip.x, tip.y, std::max(0.3, w1 / 2), 0, 0);
    for (int i = steps; i >= 0; i--) cairo_line_to(cr, right[i].x, right[i].y);
    cairo_close_path(cr);
}

void FillAndOutline(cairo_t* cr, Rgb fill, double width = OUTLINE_WIDTH) {
    SetColour(cr, OUTLINE);
    cairo_set_line_width(cr, width * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    SetColour(cr, fill);
    cairo_fill(cr);
}

// A short leg from hip to foot with a pink foot pointing forward. Legs are
// drawn behind the body, so only the lower part and the foot show.
void DrawLeg(cairo_t* cr, Point hip, Point foot, double footLength, bool far) {
    Rgb fur = far ? FUR_DARK : FUR;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, hip.x, hip.y);
    cairo_line_to(cr, foot.x - 0.5, foot.y - 1.5);
    SetColour(cr, OUTLINE);
    cairo_set_line_width(cr, 6 + OUTLINE_WIDTH * 2);
    cairo_stroke_preserve(cr);
    SetColour(cr, fur);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    EllipsePath(cr, foot.x + footLength * 0.35, foot.y, footLength, 2.1);
    FillAndOutline(cr, far ? FOOT_FAR : FOOT, 1.1);
    // Toes
    SetColour(cr, OUTLINE, 0.5);
    cairo_set_line_width(cr, 0.7);
    cairo_move_to(cr, foot.x + footLength * 1.0, foot.y - 1.4);
    cairo_line_to(cr, foot.x + footLength * 1.0, foot.y + 0.5);
    cairo_stroke(cr);
}

struct Body {
    double cx = 28, cy = 45, rx = 17, ry = 14;
    double headX = 43, headY = 39, headR = 10;
    double noseX = 62, noseY = 43;
    double earTilt = 0;
};

// Body, head and snout as one outline (sub-paths unite when filled non-zero).
void SilhouettePath(cairo_t* cr, const Body& b) {
    EllipsePath(cr, b.cx, b.cy, b.rx, b.ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.headX, b.headY, b.headR, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Snout: a long cone from the head to the nose, dipping slightly and
    // turning up a little at the tip.
    double topX = b.headX + 1;
    double topY = b.headY - b.headR + 1.0;
    double botX = b.headX;
    double botY = b.headY + b.headR - 1.0;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, topX, topY);
    cairo_curve_to(cr, topX + 9, topY + 1.5, b.noseX - 7, b.noseY - 4.0, b.noseX - 0.8, b.noseY - 2.0);
    cairo_line_to(cr, b.noseX - 0.8, b.noseY + 1.4);
    cairo_curve_to(cr, b.noseX - 7, b.noseY + 2.6, botX + 8, botY + 0.5, botX, botY);
    cairo_close_path(cr);
}

void DrawEar(cairo_t* cr, const Body& b) {
    cairo_save(cr);
    cairo_translate(cr, b.headX - 5.5, b.headY - b.headR + 2.0);
    cairo_rotate(cr, -0.3 + b.earTilt);
    EllipsePath(cr, 0, -1.0, 3.6, 3.9);
    FillAndOutline(cr, FUR);
    EllipsePath(cr, 0.3, -0.7, 1.9, 2.3);
    SetColour(cr, EAR_INNER);
    cairo_fill(cr);
    cairo_restore(cr);
}

void DrawEye(cairo_t* cr, double x, double y, ShrewEye eye) {
    switch (eye) {
    case ShrewEye::Open:
        EllipsePath(cr, x, y, 2.3, 2.7);
        SetColour(cr, EYE);
        cairo_fill(cr);
        EllipsePath(cr, x + 0.7, y - 0.9, 0.95, 0.95);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        break;
    case ShrewEye::Closed:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 1.4);
        SetColour(cr, EYE);
        cairo_arc(cr, x, y + 1.2, 2.4, M_PI * 1.1, M_PI * 1.9);
        cairo_stroke(cr);
        break;
    case ShrewEye::Crossed:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 1.5);
        SetColour(cr, EYE);
        cairo_move_to(cr, x - 2.4, y - 2.4);
        cairo_line_to(cr, x + 2.4, y + 2.4);
        cairo_move_to(cr, x + 2.4, y - 2.4);
        cairo_line_to(cr, x - 2.4, y + 2.4);
        cairo_stroke(cr);
        break;
    }
}

void DrawFace(cairo_t* cr, const Body& b, ShrewEye eye) {
    // Cheek blush
    EllipsePath(cr, b.headX + 3.5, b.headY + 4.0, 3.0, 1.8);
    SetColour(cr, BLUSH, 0.45);
    cairo_fill(cr);
    DrawEye(cr, b.headX + 3.2, b.headY - 2.2, eye);
    // Mouth line under the snout
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, OUTLINE, 0.7);
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, b.noseX - 8, b.noseY + 2.4);
    cairo_curve_to(cr, b.noseX - 10, b.noseY + 3.6, b.noseX - 12.5, b.noseY + 3.6, b.noseX - 14, b.noseY + 2.6);
    cairo_stroke(cr);
    // Nose
    EllipsePath(cr, b.noseX - 0.3, b.noseY - 0.3, 2.5, 2.2);
    FillAndOutline(cr, NOSE, 0.9);
    EllipsePath(cr, b.noseX - 0.4, b.noseY - 1.2, 1.0, 0.7);
    SetColour(cr, NOSE_LIGHT);
    cairo_fill(cr);
    // Whiskers
    SetColour(cr, OUTLINE, 0.55);
    cairo_set_line_width(cr, 0.6);
    double wx = b.noseX - 5;
    double wy = b.noseY - 0.5;
    const double ends[3][2] = {{6.0, -4.5}, {6.5, 0.2}, {5.5, 4.0}};
    for (const auto& e : ends) {
        cairo_move_to(cr, wx, wy);
        cairo_curve_to(cr, wx + e[0] * 0.4, wy + e[1] * 0.2, wx + e[0] * 0.8, wy + e[1] * 0.7, wx + e[0], wy + e[1]);
    }
    cairo_stroke(cr);
}

void ShadeBody(cairo_t* cr, const Body& b) {
    cairo_save(cr);
    SilhouettePath(cr, b);
    cairo_clip(cr);
    // Round shading: lit from the upper left.
    cairo_pattern_t* shade = cairo_pattern_create_radial(b.cx - 5, b.cy - 9, 2, b.cx, b.cy, b.rx + 8);
    AddStop(shade, 0, FUR_LIGHT);
    AddStop(shade, 0.45, FUR);
    AddStop(shade, 1, FUR_DARK);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    // Head highlight
    cairo_pattern_t* head = cairo_pattern_create_radial(b.headX - 2, b.headY - 4, 0.5, b.headX, b.headY, b.headR + 2);
    AddStop(head, 0, FUR_LIGHT, 0.9);
    AddStop(head, 1, FUR_LIGHT, 0);
    cairo_set_source(cr, head);
    cairo_paint(cr);
    cairo_pattern_destroy(head);
    // Pale belly and chin
    EllipsePath(cr, b.cx + 5, b.cy + b.ry * 0.78, b.rx * 0.78, b.ry * 0.42);
    EllipsePath(cr, b.headX + 4, b.headY + b.headR * 0.9, 7, 2.4);
    SetColour(cr, BELLY);
    cairo_fill(cr);
    // A few fur strokes along the back
    SetColour(cr, FUR_DARK, 0.5);
    cairo_set_line_width(cr, 0.9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 4; i++) {
        double a = M_PI * (1.18 + i * 0.13);
        double x = b.cx + std::cos(a) * b.rx * 0.82;
        double y = b.cy + std::sin(a) * b.ry * 0.82;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 1.8, y + 2.2);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawTail(cairo_t* cr, Point root, double swing, double lift) {
    Point a = root;
    Point b = {root.x - 7, root.y + 2 - lift * 0.3};
    Point c = {root.x - 12, root.y - 3 - lift * 0.6 + swing * 0.5};
    Point d = {std::max(2.0, root.x - 12 + swing * 0.3), root.y - 13 - lift + swing};
    TaperedPath(cr, a, b, c, d, 4.0, 1.3);
    FillAndOutline(cr, TAIL, 1.1);
}

}  // namespace

void DrawShrew(cairo_t* cr, const ShrewPose& pose) {
    bool running = pose.phase >= 0;
    double t = running ? pose.phase : 0;
    double tau = 2 * M_PI * t;
    // stretch: -1 gathered (all feet under the body), +1 extended in flight.
    double stretch = running ? -std::cos(tau) : 0;
    double lift = running ? 1.5 * (1 - std::cos(tau)) : 0;

    Body b;
    b.rx = 17 + 1.3 * stretch;
    b.ry = 14 - 0.9 * stretch;
    b.cx = 27.5 + (running ? 0.6 * stretch : 0);
    b.cy = 43.8 - lift + (running ? 0.9 * stretch : 0);
    b.headX = b.cx + b.rx * 0.84;
    b.headY = b.cy - 6 + (running ? 0.8 * std::sin(tau + 1.2) : 0);
    b.noseX = b.headX + 19.5;
    b.noseY = b.headY + 4.5;
    b.earTilt = running ? -0.25 * std::sin(tau) - 0.15 : 0;

    const double ground = 61;
    Point backHip = {b.cx - b.rx * 0.45, b.cy + b.ry * 0.45};
    Point frontHip = {b.cx + b.rx * 0.55, b.cy + b.ry * 0.5};

    auto backFoot = [&](double ph, double shift) {
        if (!running) return Point{backHip.x - 1 + shift, ground};
        double s = -std::cos(2 * M_PI * ph);
        double x = 18.5 - 11 * s + shift;
        double y = ground;
        double w = std::fmod(ph + 1 - 0.5, 1.0);
        if (w < 0.45) y -= 4 * std::sin(M_PI * w / 0.45);
        return Point{x, y};
    };
    auto frontFoot = [&](double ph, double shift) {
        if (!running) return Point{frontHip.x + 0.5 + shift, ground};
        double s = -std::cos(2 * M_PI * ph);
        double x = 38 + 10.5 * s + shift;
        double y = ground;
        double w = std::fmod(ph + 1 - 0.2, 1.0);
        if (w < 0.45) y -= 4.5 * std::sin(M_PI * w / 0.45);
        return Point{x, y};
    };

    // Tail from the rear
    double swing = running ? 3.0 * std::sin(tau + 0.6) : 0;
    DrawTail(cr, {b.cx - b.rx + 2.5, b.cy + 3.5}, swing, running ? 1.5 * stretch : 0);

    // Legs behind the body: far pair darker, near pair in front of them.
    DrawLeg(cr, {backHip.x + 4, backHip.y}, backFoot(t + 0.08, 4), 5.0, true);
    DrawLeg(cr, {frontHip.x - 3, frontHip.y}, frontFoot(t + 0.08, -4), 3.6, true);
    DrawLeg(cr, backHip, backFoot(t, 0), 5.0, false);
    DrawLeg(cr, frontHip, frontFoot(t, 0), 3.6, false);

    DrawEar(cr, b);

    // Outline of the whole silhouette, then the fill over it.
    SilhouettePath(cr, b);
    SetColour(cr, OUTLINE);
    cairo_set_line_width(cr, OUTLINE_WIDTH * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    ShadeBody(cr, b);

    // Haunch: the curve of the hind thigh on the body
    cairo_save(cr);
    SilhouettePath(cr, b);
    cairo_clip(cr);
    double haunch = running ? 0.35 * stretch : 0;
    cairo_arc(cr, backHip.x + 1, backHip.y - 1, 7.0, M_PI * (1.3 + haunch * 0.3), M_PI * (1.75 + haunch * 0.3));
    SetColour(cr, FUR_DARK, 0.6);
    cairo_set_line_width(cr, 1.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);

    DrawFace(cr, b, pose.eye);
}

void DrawShrewBall(cairo_t* cr) {
    const double cx = 32;
    const double cy = 32;
    const double r = 19;
    // Tail wrapped round the back of the ball
    {
        Point a = {cx - 9, cy + 16};
        Point b = {cx - 26, cy + 10};
        Point c = {cx - 25, cy - 16};
        Point d = {cx - 9, cy - 22.5};
        TaperedPath(cr, a, b, c, d, 4.2, 1.5);
        FillAndOutline(cr, TAIL, 1.1);
    }
    // Ear on top
    cairo_save(cr);
    cairo_translate(cr, cx + 5, cy - r + 2);
    cairo_rotate(cr, 0.3);
    EllipsePath(cr, 0, -1, 4.4, 5);
    FillAndOutline(cr, FUR);
    EllipsePath(cr, 0.2, -0.8, 2.5, 3);
    SetColour(cr, EAR_INNER);
    cairo_fill(cr);
    cairo_restore(cr);
    // The ball
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColour(cr, OUTLINE);
    cairo_set_line_width(cr, OUTLINE_WIDTH * 2);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* shade = cairo_pattern_create_radial(cx - 6, cy - 7, 2, cx, cy, r + 4);
    AddStop(shade, 0, FUR_LIGHT);
    AddStop(shade, 0.5, FUR);
    AddStop(shade, 1, FUR_DARK);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // Curled belly: a pale crescent on the lower right
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_clip(cr);
    EllipsePath(cr, cx + 8, cy + 9, 11, 9);
    SetColour(cr, BELLY);
    cairo_fill(cr);
    cairo_restore(cr);
    // Snout curled down round the front of the ball, nose at its tip
    {
        Point a = {cx + 12, cy - 8};
        Point b = {cx + 24, cy - 2};
        Point c = {cx + 23, cy + 12};
        Point d = {cx + 13, cy + 17};
        TaperedPath(cr, a, b, c, d, 9, 3.2);
        FillAndOutline(cr, FUR);
        EllipsePath(cr, d.x - 0.5, d.y + 0.3, 2.6, 2.3);
        FillAndOutline(cr, NOSE, 0.9);
        EllipsePath(cr, d.x - 0.2, d.y - 0.5, 0.9, 0.7);
        SetColour(cr, NOSE_LIGHT);
        cairo_fill(cr);
    }
    // Tucked paws
    const Point paws[3] = {{cx - 1, cy + 15}, {cx + 5, cy + 16}, {cx - 7, cy + 12}};
    for (const Point& p : paws) {
        EllipsePath(cr, p.x, p.y, 3, 2.2);
        FillAndOutline(cr, FOOT, 1.0);
    }
    // Closed eye and blush
    EllipsePath(cr, cx + 7, cy - 2, 2.8, 1.7);
    SetColour(cr, BLUSH, 0.45);
    cairo_fill(cr);
    DrawEye(cr, cx + 4, cy - 7.5, ShrewEye::Closed);
    // Motion curl marks on the back
    SetColour(cr, FUR_DARK, 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, cx - 2, cy, r - 6, M_PI * 0.95, M_PI * 1.45);
    cairo_stroke(cr);
}

void DrawShrewDazed(cairo_t* cr) {
    // On its back: the standing shrew turned upside down, eyes crossed.
    cairo_save(cr);
    cairo_translate(cr, 32, 32);
    cairo_rotate(cr, -0.12);
    cairo_translate(cr, -32, 38);
    cairo_scale(cr, 1, -1);
    ShrewPose pose;
    pose.eye = ShrewEye::Crossed;
    DrawShrew(cr, pose);
    cairo_restore(cr);
    // Stars circling the head
    const Point stars[3] = {{50, 46}, {59, 53}, {42, 55}};
    for (int i = 0; i < 3; i++) {
        StarPath(cr, stars[i].x, stars[i].y, 4.2 - i * 0.5, 1.8 - i * 0.2, 5, 0.3 * i);
        FillAndOutline(cr, Hex(0xffe14a), 0.7);
    }
}

}  // namespace gen
