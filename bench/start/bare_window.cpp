// A bare Qt window of the app's first-run size: the reference the app's start is held to.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Tarvelo"));
    window.resize(960, 680);
    window.show();
    return app.exec();
}
