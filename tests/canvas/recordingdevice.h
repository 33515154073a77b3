/*
 * Captures painting as data instead of pixels. A QPainter opened on RecordingDevice gets its
 * RecordingEngine, which follows the transform, pen and brush through updateState and uses them to
 * complete each record at the moment of drawing. Rectangles, pictures and text are kept in detail,
 * other shapes only as counts. Nothing clears the log, so the records of several painters on one
 * device add up; a test wanting a fresh log needs a fresh device.
 */
#pragma once

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

// A paint device that draws nothing and records what was asked of it, in the painter's
// logical coordinates, so that drawing tests can compare geometry exactly.
struct PaintLog
{
    // The rectangle is the mapped one. The pen colour is stored whatever the pen style, and filled
    // is false only for a brush of style NoBrush.
    struct Rect { QRectF rect; QColor fill; QColor pen; bool filled; };
    // The target is mapped by the transform, while the source stays in the picture's own pixels.
    // The image flag tells drawImage (true) from drawPixmap (false).
    struct Picture { QRectF target; QRectF source; QSize size; bool image; };
    struct Text { QPointF position; QString text; QFont font; };

    QList<Rect> rects;
    QList<Picture> pictures;
    QList<Text> texts;
    int shapes = 0;
    int lines = 0;
    int ellipses = 0;
};

class RecordingEngine : public QPaintEngine, public PaintLog
{
public:

    // Claiming every feature keeps QPainter from emulating what an engine lacks, so calls arrive
    // close to how they were made.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        // The state carries flags for what changed since the last update; the rest must keep its
        // earlier value.
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
    }
    void drawRects(const QRectF *rects, int count) override
    {
        // A 5 by 5 rectangle at (0, 0), drawn after translate(10, 20), is kept at (10, 20). Under
        // a rotation mapRect gives the bounding rectangle. The this-> is needed because the
        // parameter hides the list.
        for (int i = 0; i < count; ++i)
            this->rects << PaintLog::Rect{m_transform.mapRect(rects[i]), m_brush.color(), m_pen.color(),
                                m_brush.style() != Qt::NoBrush};
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            // Goes through the QRectF overload, so both kinds of rectangle are recorded alike.
            drawRects(&r, 1);
        }
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        pictures << PaintLog::Picture{m_transform.mapRect(r), sr, pm.size(), false};
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        pictures << PaintLog::Picture{m_transform.mapRect(r), sr, image.size(), true};
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // Only the position is mapped: a scaled painter does not change the recorded font size.
        texts << PaintLog::Text{m_transform.map(p), item.text(), item.font()};
    }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++shapes; }
    void drawPath(const QPainterPath &) override { ++shapes; }
    void drawLines(const QLineF *, int count) override { lines += count; }
    void drawEllipse(const QRectF &) override { ++ellipses; }

    // Copies just the PaintLog part, a snapshot that later drawing does not alter.
    PaintLog log() const { return *this; }

private:
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const yet has to return a pointer the painter can change.
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: case PdmHeight: return 4000;
        case PdmWidthMM: case PdmHeightMM: return 1000;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this ratio as a scaled integer, so the bare scale means a ratio of 1.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};
