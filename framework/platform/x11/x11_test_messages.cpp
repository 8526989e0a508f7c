// The UI test messages on the X11 wire: decoding a driver's client message
// into a record for the window's test message handler, and sending the
// answer back.
#include "platform/x11/x11_test_messages.h"

#include <cstdint>

// Xlib last.
#include "platform/x11/x11_display.h"

namespace qz::platform {

bool DecodeTestMessage(const XClientMessageEvent& message, Atom requestAtom, NativeEvent& out) {
  if (requestAtom == None || message.format != 32 || message.message_type != requestAtom) return false;
  const long* data = message.data.l;
  const auto kind = static_cast<std::int32_t>(data[0]);
  if (kind < static_cast<std::int32_t>(TestMessage::Key) || kind > static_cast<std::int32_t>(TestMessage::Wheel)) {
    out.type = NativeEventType::Other;
    return true;
  }
  out.type = NativeEventType::TestMessage;
  out.test.message = static_cast<TestMessage>(kind);
  out.test.first = static_cast<std::int32_t>(data[1]);
  out.test.second = static_cast<std::int32_t>(data[2]);
  out.reply.to = static_cast<unsigned long>(data[3]) & 0xFFFFFFFFul;
  out.reply.token = data[4];
  return true;
}

void SendTestAnswer(Display* display, Atom resultAtom, const TestReply& reply, TestMessage message, std::int32_t result,
                    std::uint64_t handledBy) {
  XEvent answer{};
  answer.xclient.type = ClientMessage;
  answer.xclient.window = static_cast<::Window>(reply.to);
  answer.xclient.message_type = resultAtom;
  answer.xclient.format = 32;
  answer.xclient.data.l[0] = static_cast<long>(message);
  answer.xclient.data.l[1] = result;
  answer.xclient.data.l[2] = static_cast<long>(reply.token);
  answer.xclient.data.l[3] = static_cast<long>(handledBy);
  XSendEvent(display, static_cast<::Window>(reply.to), False, NoEventMask, &answer);
  XFlush(display);
}

}  // namespace qz::platform
