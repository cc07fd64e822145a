/*
 * Encodes a host call and hands it to the messenger on the method channel. Before open() a call is
 * dropped silently; a codec error ends as a warning, so the caller sees neither.
 */
#include "capture_native/host/plugin/ui_calls.h"

#include "capture_native/protocol/channel_names.h"
#include "engine/message_codec.h"
#include "engine/method_codec.h"

#include <QDebug>

namespace tarvelo::host {

void UiCalls::send(const QString& method, const QVariant& arguments) const {
    if (!_messenger)
        return;
    try {
        _messenger->send(capture_native::protocol::kMethodChannel,
                         engine::method_codec::encodeMethodCall({method, arguments}));
    } catch (const engine::CodecError& e) {
        qWarning().noquote() << "Tarvelo: host call" << method << "not sent:" << e.what();
    }
}

} // namespace tarvelo::host
