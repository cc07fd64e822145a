/*
 * Builds two pages whose content sits in the middle between equal stretches. The upper stretch
 * comes from centredColumn(), so each constructor has to add the lower one after its last widget.
 */
#include "tarvelo/src/shell/shell_pages.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvelo {
namespace {

QVBoxLayout* centredColumn(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addStretch();
    return layout;
}

QLabel* centredLabel(const QString& text, int pixelSize) {
    auto* label = new QLabel(text);
    // Plain text shows a reason that contains markup characters literally instead of parsing it as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace

LoadingPage::LoadingPage(QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* layout = centredColumn(this);
    auto* indicator = new QProgressBar;
    // A minimum and maximum of 0 put the bar in its busy state, without a percentage.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedWidth(120);
    indicator->setAccessibleName(QStringLiteral("Loading"));
    layout->addWidget(indicator, 0, Qt::AlignHCenter);
    layout->addStretch();
}

StoreErrorPage::StoreErrorPage(std::function<void()> retry, QWidget* parent)
    : QWidget(parent)
    , _reason(centredLabel(QString(), 12)) {
    QVBoxLayout* layout = centredColumn(this);
    layout->addWidget(centredLabel(QStringLiteral("Couldn\u2019t open the local store."), 18));
    _reason->setObjectName(QStringLiteral("storeErrorReason"));
    // The label was made without a parent; adding it here makes the page its owner.
    layout->addWidget(_reason);
    auto* button = new QPushButton(QStringLiteral("Retry"));
    // The callback is called without a test, so it must not be empty.
    connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void StoreErrorPage::setReason(const QString& reason) {
    _reason->setText(reason);
}

} // namespace tarvelo
