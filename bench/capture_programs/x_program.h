#pragma once

#include <QProcess>
#include <QRect>
#include <QStringList>

namespace tarvelo::bench {

// A program of the machine showing one window on the X display, ended when this is destroyed.
// The window is found by the program's process, or by its class where the program does not
// say its process (mupdf). Throws std::runtime_error when it does not start or shows no window
// within a few seconds.
class XProgram {
public:
    XProgram(const QString& program, const QStringList& arguments, const QString& windowClass = {});
    ~XProgram();
    XProgram(const XProgram&) = delete;
    XProgram& operator=(const XProgram&) = delete;

    // The window's place on the screen, in pixels, as the X server has it now.
    QRect geometry() const;

private:
    QProcess _process;
    QString _window;
};

} // namespace tarvelo::bench
