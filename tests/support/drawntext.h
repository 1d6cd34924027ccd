// The texts a widget draws, as its painter hands them over: what the user reads, after the style has
// elided, wrapped and clipped it, rather than what the widget was given.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QWidget>

namespace wendrake::test {

namespace drawntext {
// A paint engine that keeps the text items drawn on it and ignores everything else.
class Recorder : public QPaintEngine {
 public:
  Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
  Type type() const override { return QPaintEngine::User; }
  QStringList texts;
};

class Device : public QPaintDevice {
 public:
  explicit Device(QSize size) : size_(size) {}
  QPaintEngine* paintEngine() const override { return &recorder; }
  mutable Recorder recorder;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 72;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return QPaintDevice::metric(m);
    }
  }

 private:
  QSize size_;
};
}  // namespace drawntext

// Every text item `widget` draws when it paints itself and its children, in painting order.
inline QStringList drawnTexts(QWidget* widget) {
  drawntext::Device device(widget->size());
  widget->render(&device);
  return device.recorder.texts;
}

}  // namespace wendrake::test
