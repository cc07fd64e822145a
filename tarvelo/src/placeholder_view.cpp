#include "tarvelo/src/placeholder_view.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

namespace tarvelo::app {

PlaceholderView::PlaceholderView(engine::ModuleHost& host, QWidget* parent)
    : QWidget(parent), _channel(QStringLiteral("capture_native"), host.messenger()),
      _answer(new QLabel(tr("Asking the host…"), this)) {
    auto* title = new QLabel(QStringLiteral("Tarvelo %1").arg(host.appVersion()), this);
    title->setTextFormat(Qt::PlainText);
    _answer->setTextFormat(Qt::PlainText);
    _answer->setObjectName(QStringLiteral("hostAnswer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(_answer);
    layout->addStretch();
    askHost();
}

QCoro::Task<void> PlaceholderView::askHost() {
    QPointer<PlaceholderView> self = this;
    const engine::MethodResult result =
        co_await _channel.invokeMethod(QStringLiteral("onboardingComplete"));
    if (!self)
        co_return;
    QString text;
    if (result.isSuccess())
        text = QStringLiteral("onboardingComplete = %1").arg(result.value().toBool() ? "true" : "false");
    else if (result.isError())
        text = QStringLiteral("error %1: %2").arg(result.error().code, result.error().message);
    else
        text = QStringLiteral("not implemented");
    _answer->setText(QStringLiteral("Host answered: ") + text);
    qInfo().noquote() << "Tarvelo: channel round trip:" << text;
}

} // namespace tarvelo::app
