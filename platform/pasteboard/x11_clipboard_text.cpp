/*
 * Asks the clipboard's owner for its text over a separate X connection, without Qt, and gives up
 * at a deadline. readX11ClipboardText() opens the connection and hands it to a Reader, whose
 * text() first asks which kinds are offered and then requests them in order of preference. A
 * conversion runs through convert(): send the request, wait for the owner's notice, take the
 * property; increments() carries on when the answer comes in parts. The waits for the owner share
 * one deadline, and the first one missed ends the read.
 */
#include "platform/pasteboard/x11_clipboard_text.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace tarvelo::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Replies and events from xcb are allocated with malloc, so free() has to release them.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
using Event = std::unique_ptr<xcb_generic_event_t, FreeDeleter>;
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeDeleter>;

// Creates the atom if the server does not know it yet; XCB_ATOM_NONE when the request fails. The X
// server answers this itself, so a silent clipboard owner does not delay it.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The next event that `wanted` accepts, or none once the deadline passed.
Event waitFor(xcb_connection_t* connection, Clock::time_point deadline,
              const std::function<bool(const xcb_generic_event_t&)>& wanted) {
    for (;;) {
        // Events may already sit in xcb's own queue, where ::poll() cannot see them, so the queue
        // is emptied before sleeping. An event that is not wanted is dropped.
        while (Event event{xcb_poll_for_event(connection)}) {
            if (wanted(*event))
                return event;
        }
        if (xcb_connection_has_error(connection))
            return nullptr;
        // Rounded up: 0.4 ms left becomes a wait of 1 ms rather than an early end; past the
        // deadline the result is 0 or less.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&ready, 1, int(left));
    }
}

// The top bit marks an event sent by another client, as the owner's selection notice is, so it is
// masked off.
bool isEventOf(const xcb_generic_event_t& event, uint8_t type) {
    return (event.response_type & 0x7f) == type;
}

PropertyReply takeProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                           qsizetype maxBytes) {
    // In 32-bit units; one more than allowed shows an answer that is too long.
    const auto units = uint32_t(maxBytes / 4 + 1);
    // The 1 deletes the property once it is read to its end. With maxBytes 1048576 the request is
    // for 262145 units, or 1048580 bytes; anything beyond shows in bytes_after, and the property
    // then stays.
    return PropertyReply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units),
        nullptr));
}

QByteArray valueOf(xcb_get_property_reply_t& reply) {
    return QByteArray(static_cast<const char*>(xcb_get_property_value(&reply)),
                      xcb_get_property_value_length(&reply));
}

class Reader {
public:
    Reader(xcb_connection_t* connection, Clock::time_point deadline, qsizetype maxBytes)
        : _connection(connection)
        , _deadline(deadline)
        , _maxBytes(maxBytes) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        _window = xcb_generate_id(connection);
        // increments() waits for these events; the selection notice comes without being selected.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, _window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK,
                          &events);
        _clipboard = atom(connection, "CLIPBOARD");
        _property = atom(connection, "TARVELO_CLIPBOARD");
        _incr = atom(connection, "INCR");
        _utf8 = atom(connection, "UTF8_STRING");
        _plainUtf8 = atom(connection, "text/plain;charset=utf-8");
        _targets = atom(connection, "TARGETS");
    }

    // The text in the first kind the owner offers of UTF8_STRING, text/plain in UTF-8 and
    // STRING; none when it offers none of them (an image, say). An owner that does not
    // list its kinds is asked for them in that order.
    std::optional<QString> text() {
        const std::optional<QByteArray> targets = convert(_targets);
        // A missed deadline ends the read, whereas a refused list goes on to try each kind.
        if (_timedOut)
            return std::nullopt;
        const auto offered = [&](xcb_atom_t kind) {
            if (!targets)
                return true;
            // The answer is an array of 32-bit atoms: 12 bytes list 3 kinds.
            const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets->constData());
            return std::find(atoms, atoms + targets->size() / sizeof(xcb_atom_t), kind) !=
                   atoms + targets->size() / sizeof(xcb_atom_t);
        };
        for (const xcb_atom_t kind : {_utf8, _plainUtf8}) {
            if (!offered(kind))
                continue;
            if (std::optional<QByteArray> bytes = convert(kind))
                return QString::fromUtf8(*bytes);
        }
        if (offered(XCB_ATOM_STRING)) {
            if (std::optional<QByteArray> bytes = convert(XCB_ATOM_STRING))
                return QString::fromLatin1(*bytes);
        }
        return std::nullopt;
    }

    bool timedOut() const { return _timedOut; }

private:
    // The selection converted to `target`; none when refused, too long or late.
    std::optional<QByteArray> convert(xcb_atom_t target) {
        // Nothing more is sent after a missed deadline, so a late notice cannot be taken for the
        // answer to another request.
        if (_timedOut)
            return std::nullopt;
        xcb_convert_selection(_connection, _window, _clipboard, target, _property,
                              XCB_CURRENT_TIME);
        // xcb buffers requests and waitFor() only listens, so an unsent request would wait in vain
        // until the deadline.
        xcb_flush(_connection);
        const Event event = waitFor(_connection, _deadline, [this](const auto& e) {
            return isEventOf(e, XCB_SELECTION_NOTIFY) &&
                   reinterpret_cast<const xcb_selection_notify_event_t&>(e).requestor == _window;
        });
        if (!event) {
            _timedOut = true;
            return std::nullopt;
        }
        if (reinterpret_cast<const xcb_selection_notify_event_t&>(*event).property == XCB_NONE)
            return std::nullopt;
        const PropertyReply reply = takeProperty(_connection, _window, _property, _maxBytes);
        if (!reply || reply->bytes_after > 0)
            return std::nullopt;
        // Taking the property also deleted it, which tells the owner to send the first part.
        if (reply->type == _incr)
            return increments();
        return valueOf(*reply);
    }

    // An answer sent in parts: each lands in the property; an empty part ends it.
    std::optional<QByteArray> increments() {
        xcb_flush(_connection);
        QByteArray whole;
        for (;;) {
            const Event event = waitFor(_connection, _deadline, [this](const auto& e) {
                const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                return isEventOf(e, XCB_PROPERTY_NOTIFY) && change.window == _window &&
                       change.atom == _property && change.state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!event) {
                _timedOut = true;
                return std::nullopt;
            }
            // Asks for what is left of the limit: after two parts of 400000 bytes, 248576 of
            // 1048576 remain. Deleting each part lets the owner send the next.
            const PropertyReply part =
                takeProperty(_connection, _window, _property, _maxBytes - whole.size());
            if (!part || part->bytes_after > 0)
                return std::nullopt;
            xcb_flush(_connection);
            if (xcb_get_property_value_length(part.get()) == 0)
                return whole;
            whole += valueOf(*part);
        }
    }

    xcb_connection_t* _connection;
    // One moment for the whole read: if listing the kinds takes 300 ms of 1000, 700 remain for the
    // text.
    Clock::time_point _deadline;
    qsizetype _maxBytes;
    xcb_window_t _window = 0;
    xcb_atom_t _clipboard = XCB_ATOM_NONE;
    xcb_atom_t _property = XCB_ATOM_NONE;
    xcb_atom_t _incr = XCB_ATOM_NONE;
    xcb_atom_t _utf8 = XCB_ATOM_NONE;
    xcb_atom_t _plainUtf8 = XCB_ATOM_NONE;
    xcb_atom_t _targets = XCB_ATOM_NONE;
    bool _timedOut = false;
};

} // namespace

std::optional<QString> readX11ClipboardText(const QByteArray& display,
                                            std::chrono::milliseconds timeLimit,
                                            qsizetype maxBytes) {
    // xcb_connect() returns an object even when it fails, and that one has to be released too.
    // Given no name, it takes the display from the environment.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    Reader reader(connection.get(), Clock::now() + timeLimit, maxBytes);
    std::optional<QString> text = reader.text();
    if (reader.timedOut())
        qWarning("Tarvelo: the clipboard's owner did not answer within %lld ms",
                 static_cast<long long>(timeLimit.count()));
    return text;
}

} // namespace tarvelo::platform
