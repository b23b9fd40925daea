// Draws the log window's pictures into the folder given as the argument:
//   make_pictures <folder>
// Simple coloured shapes, so that the program carries no picture files.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Draw has one case for each value and no default, so a value added here without a case there
// gives a picture with nothing but its ground.
enum class Shape { Disc, Square, Diamond, Triangle, Ring, Bars, Funnel, Arrows, Page, Printer };

struct Picture {
    const char* file;
    // Width and height in pixels; Draw scales its shapes by it.
    int size;
    // Laid out as 0xAARRGGBB. Draw takes the colour through QColor::fromRgb, which ignores the
    // alpha byte.
    QRgb colour;
    Shape shape;
};

// The ending of a file name decides more than the name: main picks the ground by it and
// QImage::save the file format.
const Picture kPictures[] = {
    {"tel_logo_16b.png", 16, 0xff1f5fa8, Shape::Ring}, {"iconnection.bmp", 16, 0xff2e8b57, Shape::Disc},
    {"isession.bmp", 16, 0xff4169e1, Shape::Square},   {"iaction.bmp", 16, 0xffdaa520, Shape::Triangle},
    {"isecurity.bmp", 16, 0xffb22222, Shape::Diamond}, {"iconfiguration.bmp", 16, 0xff708090, Shape::Bars},
    {"igateway.bmp", 16, 0xff8a2be2, Shape::Ring},     {"itavo_host.bmp", 16, 0xff006400, Shape::Square},
    {"itavo.bmp", 16, 0xff00688b, Shape::Disc},        {"itavo_guest.bmp", 16, 0xffcd6600, Shape::Triangle},
    {"tb_refresh.png", 32, 0xff228b22, Shape::Arrows}, {"tb_filter.png", 32, 0xff1e90ff, Shape::Funnel},
    {"tb_raport.bmp", 32, 0xff555555, Shape::Page},    {"tb_print.bmp", 32, 0xff333333, Shape::Printer},
    {"tb_tavo_log.png", 32, 0xff00688b, Shape::Page},  {"settings.png", 32, 0xff708090, Shape::Bars},
    {"edit_filters.png", 32, 0xff1e90ff, Shape::Funnel}, {"edit_session.png", 32, 0xff4169e1, Shape::Square},
    {"session_norm.png", 16, 0xff4169e1, Shape::Square}, {"session_def.png", 16, 0xffdaa520, Shape::Diamond},
    {"session_norm.bmp", 16, 0xff4169e1, Shape::Square}, {"session_def.bmp", 16, 0xffdaa520, Shape::Diamond},
    {"filtr_norm.bmp", 16, 0xff1e90ff, Shape::Funnel},   {"filtr_def.bmp", 16, 0xffdaa520, Shape::Funnel},
};

// Coordinates are fractions of the side, with y growing downwards, so one set of numbers serves
// both 16 and 32 pixels.
void Draw(QPainter& p, const Picture& picture) {
    const double s = picture.size;
    const QColor colour = QColor::fromRgb(picture.colour);
    // The outline is 1 pixel wide at size 16 and 2 at size 32. The cases that set no pen of their
    // own rely on it.
    p.setPen(QPen(colour.darker(150), s / 16));
    p.setBrush(colour);
    switch (picture.shape) {
        case Shape::Disc:
            p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
            break;
        case Shape::Square:
            p.drawRect(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
            break;
        case Shape::Diamond:
            p.drawPolygon(QPolygonF({{s / 2, s * 0.1}, {s * 0.9, s / 2}, {s / 2, s * 0.9}, {s * 0.1, s / 2}}));
            break;
        case Shape::Triangle:
            p.drawPolygon(QPolygonF({{s / 2, s * 0.1}, {s * 0.9, s * 0.85}, {s * 0.1, s * 0.85}}));
            break;
        case Shape::Ring:
            p.setBrush(Qt::NoBrush);
            // The stroke lies half on each side of the ellipse, so the ring reaches from about
            // 0.12 to 0.88 of the side.
            p.setPen(QPen(colour, s / 6));
            p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
            break;
        case Shape::Bars:
            // The tops lie at 0.15, 0.42 and 0.69 of the side; the last bar ends at 0.84.
            for (int i = 0; i < 3; ++i) p.drawRect(QRectF(s * 0.15, s * (0.15 + i * 0.27), s * 0.7, s * 0.15));
            break;
        case Shape::Funnel:
            p.drawPolygon(QPolygonF({{s * 0.1, s * 0.15},
                                     {s * 0.9, s * 0.15},
                                     {s * 0.58, s * 0.5},
                                     {s * 0.58, s * 0.9},
                                     {s * 0.42, s * 0.8},
                                     {s * 0.42, s * 0.5}}));
            break;
        case Shape::Arrows: {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colour, s / 8));
            // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The
            // arc runs from 30 to 330 degrees and leaves a gap of 60 on the right, with the
            // arrowhead at its upper end.
            p.drawArc(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), 30 * 16, 300 * 16);
            p.setBrush(colour);
            // Without this the wide pen of the arc would also outline the arrowhead and swell it.
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({{s * 0.62, s * 0.08}, {s * 0.9, s * 0.3}, {s * 0.6, s * 0.42}}));
            break;
        }
        case Shape::Page:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(s * 0.2, s * 0.1, s * 0.6, s * 0.8));
            // The lines lie at 0.3, 0.44, 0.58 and 0.72 of the side, inside the page that ends at
            // 0.9.
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(s * 0.3, s * (0.3 + i * 0.14)), QPointF(s * 0.7, s * (0.3 + i * 0.14)));
            break;
        case Shape::Printer:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(s * 0.28, s * 0.1, s * 0.44, s * 0.35));
            p.setBrush(colour);
            // Order matters: the body covers the foot of the sheet behind it, and the sheet drawn
            // next covers the lower edge of the body.
            p.drawRect(QRectF(s * 0.1, s * 0.4, s * 0.8, s * 0.35));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(s * 0.28, s * 0.65, s * 0.44, s * 0.25));
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (const Picture& picture : kPictures) {
        // BMP has no transparency: those pictures get a white ground.
        const bool bmp = QByteArray(picture.file).endsWith(".bmp");
        QImage image(picture.size, picture.size, bmp ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so the fill must come before any drawing.
        image.fill(bmp ? Qt::white : Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Draw(painter, picture);
        // Painting has to be finished before the image is saved.
        painter.end();
        const QString path = QString::fromLocal8Bit(argv[1]) + "/" + picture.file;
        // save creates no folder, so the given one must exist. The first failure ends the run, and
        // pictures written before it stay.
        if (!image.save(path)) {
            fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    return 0;
}
