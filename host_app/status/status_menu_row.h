#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace tarvelo::host_app {

// One line of the drop-down below its header: a clickable item or a separator.
struct StatusMenuRow {
    bool separator = false;
    QString title;
    // The display text of a global shortcut ("Alt+R"), shown as key caps.
    std::optional<QString> shortcut;
    std::function<void()> action;

    static StatusMenuRow item(QString title, std::optional<QString> shortcut,
                              std::function<void()> action) {
        return {false, std::move(title), std::move(shortcut), std::move(action)};
    }
    static StatusMenuRow line() { return {true, {}, std::nullopt, {}}; }
};

} // namespace tarvelo::host_app
