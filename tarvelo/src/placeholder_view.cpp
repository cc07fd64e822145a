/*
 * Shows a title with the host's version and an answer line that starts as a waiting text. The
 * constructor starts one asynchronous question, and its result or its error replaces that text.
 */
#include "tarvelo/src/placeholder_view.h"

#include "capture_native/ui/platform_call_error.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

namespace tarvelo::app {

PlaceholderView::PlaceholderView(engine::ModuleHost& host, QWidget* parent)
    : QWidget(parent)
    , _answer(new QLabel(tr("Asking the host…"), this)) {
    auto* title = new QLabel(QStringLiteral("Tarvelo %1").arg(host.appVersion()), this);
    title->setTextFormat(Qt::PlainText);
    _answer->setTextFormat(Qt::PlainText);
    _answer->setObjectName(QStringLiteral("hostAnswer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(_answer);
    layout->addStretch();
    // Comes last because the coroutine writes to _answer when it finishes.
    askHost();
}

QCoro::Task<void> PlaceholderView::askHost() {
    // The view can be destroyed while the coroutine is suspended, so this guard is checked before
    // any member is used again. The text is a local of the coroutine and does not depend on the
    // view.
    QPointer<PlaceholderView> self = this;
    QString text;
    try {
        const bool complete = co_await _captureNative.onboardingComplete();
        text = QStringLiteral("onboardingComplete = %1")
                   .arg(complete ? QLatin1String("true") : QLatin1String("false"));
    } catch (const capture_native::PlatformCallError& e) {
        text = QStringLiteral("error %1: %2").arg(e.code(), e.message());
    } catch (const std::exception& e) {
        text = QStringLiteral("error: %1").arg(QString::fromStdString(e.what()));
    }
    if (!self)
        co_return;
    _answer->setText(QStringLiteral("Host answered: ") + text);
    qInfo().noquote() << "Tarvelo: channel round trip:" << text;
}

} // namespace tarvelo::app
