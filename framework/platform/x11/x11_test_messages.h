#pragma once
// The UI test messages (test_messages.h) on the X11 wire.
//
// A request is a ClientMessage of format 32 sent with XSendEvent to the
// window's X window, of type "QZ_TEST":
//   data.l[0] the message (TestMessage), data.l[1] its first parameter,
//   data.l[2] its second parameter, data.l[3] a window to answer (0: no
//   answer), data.l[4] a token the answer repeats.
// The answer is a ClientMessage of type "QZ_TEST_RESULT" sent to that
// window: data.l[0] the message, data.l[1] the result, data.l[2] the token,
// data.l[3] the window that handled the request. The protocol carries 32
// bits per item.
//
// Header free of Xlib: drivers use the names; the decoding and the answer
// are declared in the backend's internal headers.
namespace qz::platform {

inline constexpr char kTestMessageAtomName[] = "QZ_TEST";
inline constexpr char kTestResultAtomName[] = "QZ_TEST_RESULT";

}  // namespace qz::platform
