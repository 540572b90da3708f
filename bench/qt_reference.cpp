// The benchmark's Qt reference: what the toolkit alone costs for a window of the clock's
// size that wakes every 100 ms. One 118 x 80 widget, a 100 ms QTimer, nothing drawn.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget widget;
    widget.setFixedSize(118, 80);
    widget.setWindowTitle("qt-reference");
    widget.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start(100);
    return app.exec();
}
