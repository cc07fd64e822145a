#pragma once

#include <QString>

namespace tarvelo::host {

// One capture, from its trigger to its snapshot event on "capture_native/snapshots". The
// capture hot key and the channel method "triggerCapture" start it. Main thread.
class CaptureRun {
public:
    virtual ~CaptureRun() = default;
    // Starts a capture in the background and returns at once; a newer trigger overtakes
    // an unfinished one.
    virtual void triggerCapture() = 0;
    // Captures from the next one on read the pages of `learningLanguage`, as the channel
    // method "setLearningLanguage" says; a run that recognises nothing itself ignores it.
    virtual void setLearningLanguage(const QString& learningLanguage) { (void)learningLanguage; }
    // Readies recognition in the background, so that the first capture does not wait for it;
    // called once the first window has painted. Returns at once.
    virtual void warmUp() {}
};

} // namespace tarvelo::host
