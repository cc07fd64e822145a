/*
 * Keeps a stack of pages as child widgets. Each change edits the stack, then starts a slide or
 * settles the view directly, and emits routesChanged() last, so listeners see the new depth and
 * top while an animation may still be running. A sliding push leaves the page below visible until
 * the slide ends; a sliding pop drops the route at once and keeps only its page alive for the
 * animation. Pages are held by QPointer, so one deleted elsewhere reads as null and is skipped.
 */
#include "tarvelo/src/shell/surface_navigator.h"

#include <QResizeEvent>
#include <QVariantAnimation>

namespace tarvelo {

SurfaceNavigator::SurfaceNavigator(QWidget* parent)
    : QWidget(parent) {}

void SurfaceNavigator::setFirst(QWidget* page) {
    page->setParent(this);
    page->setGeometry(rect());
    if (_routes.empty()) {
        _routes.push_back(Route{page, rootSurfaceRoute()});
    } else {
        // Deletion waits for the event loop, so code of the old page that is still running can
        // return first.
        if (_routes.front().page)
            _routes.front().page->deleteLater();
        _routes.front().page = page;
    }
    showTop();
    Q_EMIT routesChanged();
}

void SurfaceNavigator::push(QWidget* page, const SurfaceTransition& transition) {
    page->setParent(this);
    page->setGeometry(rect());
    _routes.push_back(Route{page, transition});
    page->show();
    page->raise();
    page->setFocus();
    // showTop() would hide the page below, so a sliding page leaves that call to the end of its
    // animation.
    if (transition.slides && transition.enter.count() > 0)
        slide(page, 1.0, 0.0, int(transition.enter.count()), transition.enterCurve, false);
    else
        showTop();
    Q_EMIT routesChanged();
}

void SurfaceNavigator::pop() {
    if (_routes.size() < 2)
        return;
    // A copy, since pop_back() destroys the entry whose page and transition are still needed.
    const Route leaving = _routes.back();
    _routes.pop_back();
    // The page below shows again at once; the leaving one slides away above it.
    if (QWidget* below = top()) {
        below->show();
        below->setFocus();
    }
    if (leaving.page) {
        if (leaving.transition.slides && leaving.transition.leave.count() > 0) {
            leaving.page->raise();
            slide(leaving.page, 0.0, 1.0, int(leaving.transition.leave.count()),
                  leaving.transition.leaveCurve, true);
        } else {
            leaving.page->hide();
            leaving.page->deleteLater();
        }
    }
    Q_EMIT routesChanged();
}

void SurfaceNavigator::popToFirst() {
    if (_routes.size() < 2)
        return;
    while (_routes.size() > 1) {
        if (QWidget* page = _routes.back().page) {
            page->hide();
            page->deleteLater();
        }
        _routes.pop_back();
    }
    showTop();
    if (QWidget* page = top())
        page->setFocus();
    Q_EMIT routesChanged();
}

void SurfaceNavigator::slide(QWidget* page, qreal from, qreal to, int durationMs,
                             const QEasingCurve& curve, bool deleteAtEnd) {
    // Parented to the page, so deleting the page also ends its animation.
    auto* animation = new QVariantAnimation(page);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    QPointer<QWidget> target = page;
    // Offsets are fractions of the width read at each tick, so a resize during the slide is
    // followed: 0.5 at 900 pixels gives x = 450.
    const auto place = [this, target](const QVariant& offset) {
        if (target)
            target->move(int(offset.toReal() * width()), 0);
    };
    place(from);
    connect(animation, &QVariantAnimation::valueChanged, page, place);
    connect(animation, &QVariantAnimation::finished, this, [this, target, deleteAtEnd] {
        if (!target)
            return;
        if (deleteAtEnd) {
            target->hide();
            target->deleteLater();
        } else {
            showTop();
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SurfaceNavigator::showTop() {
    QWidget* shown = top();
    for (const Route& route : _routes) {
        if (!route.page)
            continue;
        if (route.page == shown) {
            route.page->move(0, 0);
            route.page->show();
            route.page->raise();
        } else {
            route.page->hide();
        }
    }
}

void SurfaceNavigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Hidden pages are resized too, so they already fit when a pop uncovers them.
    for (const Route& route : _routes) {
        if (route.page)
            route.page->resize(event->size());
    }
}

} // namespace tarvelo
