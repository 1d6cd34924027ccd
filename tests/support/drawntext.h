// The texts a widget draws, as its painter hands them over: what the user reads, after the style has
// elided and wrapped it, rather than what the widget was given; and where each lands, so that a text
// running past its widget's edge (which the screen would clip) shows.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTransform>
#include <QWidget>
#include <vector>

namespace wendrake::test {

// One text item as drawn: its characters, and the box its glyphs take up (advance by ascent and
// descent) in the coordinates of the widget rendered.
struct DrawnText {
  QString text;
  QRectF area;
};

namespace drawntext {
// A paint engine that keeps the text items drawn on it and ignores everything else.
class Recorder : public QPaintEngine {
 public:
  Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QRectF glyphs(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    items.push_back({item.text(), transform_.mapRect(glyphs)});
  }
  Type type() const override { return QPaintEngine::User; }
  std::vector<DrawnText> items;

 private:
  QTransform transform_;
};

class Device : public QPaintDevice {
 public:
  // At the screen's resolution, so that fonts take the sizes they take on the screen.
  Device(QSize size, int dpi) : size_(size), dpi_(dpi) {}
  QPaintEngine* paintEngine() const override { return &recorder; }
  mutable Recorder recorder;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return dpi_;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return QPaintDevice::metric(m);
    }
  }

 private:
  QSize size_;
  int dpi_;
};
}  // namespace drawntext

// Every text item `widget` draws when it paints itself and its children, in painting order.
inline std::vector<DrawnText> drawnTextItems(QWidget* widget) {
  drawntext::Device device(widget->size(), widget->logicalDpiY());
  widget->render(&device);
  return std::move(device.recorder.items);
}

inline QStringList drawnTexts(QWidget* widget) {
  QStringList texts;
  for (const DrawnText& item : drawnTextItems(widget)) texts << item.text;
  return texts;
}

}  // namespace wendrake::test
