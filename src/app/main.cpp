#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Wendrake");
  window.resize(228, 245);
  window.show();
  return app.exec();
}
