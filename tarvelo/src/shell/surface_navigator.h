#pragma once

#include "tarvelo/src/shell/surface_transitions.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QVariantAnimation;

namespace tarvelo {

// The module window's routes: a first page (the home or the first-run flow) and the
// surfaces pushed above it, each with its transition. Only the top page shows, filling the
// navigator. Takes the pages it is given and deletes them once they left. Main thread.
class SurfaceNavigator : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceNavigator(QWidget* parent = nullptr);

    // Replaces the first page; the routes above it stay.
    void setFirst(QWidget* page);
    QWidget* first() const { return _routes.empty() ? nullptr : _routes.front().page.data(); }
    // Pushes `page` above the others; it takes the focus.
    void push(QWidget* page, const SurfaceTransition& transition);
    // The top route leaves with its transition; the first page never does.
    void pop();
    // Every route above the first leaves at once.
    void popToFirst();

    int depth() const { return int(_routes.size()); }
    QWidget* top() const { return _routes.empty() ? nullptr : _routes.back().page.data(); }

Q_SIGNALS:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Route {
        QPointer<QWidget> page;
        SurfaceTransition transition;
    };

    void slide(QWidget* page, qreal from, qreal to, int durationMs, const QEasingCurve& curve,
               bool deleteAtEnd);
    void showTop();

    std::vector<Route> _routes;
};

} // namespace tarvelo
