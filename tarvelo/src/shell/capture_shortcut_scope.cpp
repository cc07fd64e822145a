/*
 * Keeps the shortcut text on a container widget that descendants find by walking up their parent
 * chain, so a lookup succeeds only once the asking widget is parented beneath a scope.
 */
#include "tarvelo/src/shell/capture_shortcut_scope.h"

#include <QVBoxLayout>

namespace tarvelo {

CaptureShortcutScope::CaptureShortcutScope(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CaptureShortcutScope::setChild(QWidget* child) {
    layout()->addWidget(child);
}

void CaptureShortcutScope::setDisplay(const QString& display) {
    if (display == _display)
        return;
    _display = display;
    Q_EMIT displayChanged(_display);
}

CaptureShortcutScope* CaptureShortcutScope::of(const QWidget* context) {
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* scope = qobject_cast<CaptureShortcutScope*>(const_cast<QWidget*>(widget)))
            return scope;
    }
    return nullptr;
}

QString CaptureShortcutScope::displayOf(const QWidget* context) {
    const CaptureShortcutScope* scope = of(context);
    // An empty display counts as no scope at all, so callers get the default text instead of blank
    // key caps.
    return scope && !scope->display().isEmpty() ? scope->display()
                                                : QString::fromLatin1(kDefaultDisplay);
}

} // namespace tarvelo
