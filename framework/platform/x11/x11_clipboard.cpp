#include "platform/x11/x11_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/x11/x11_backend.h"
// Xlib last: its macros clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace qz::platform {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// A transfer that makes no progress for this long has failed: a reader
// stops waiting, an owner drops its INCR state.
constexpr auto kTransferTimeout = std::chrono::seconds(2);
// Offers larger than this go out in INCR pieces of this size.
constexpr std::size_t kIncrChunkBytes = 256 * 1024;
// The TARGETS list is a few dozen atoms.
constexpr std::size_t kMaxTargetsBytes = 64 * 1024;
// How long a clipboard manager may take to save our content at exit.
constexpr auto kHandOffTimeout = std::chrono::seconds(2);

struct ClipboardAtoms {
  Atom clipboard = 0;
  Atom targets = 0;
  Atom timestamp = 0;
  Atom incr = 0;
  Atom property = 0;  // where the selection is delivered to us
  Atom manager = 0;
  Atom saveTargets = 0;
  Atom multiple = 0;
};

ClipboardAtoms InternClipboardAtoms(Display* display) {
  ClipboardAtoms a;
  char* names[] = {const_cast<char*>("CLIPBOARD"),    const_cast<char*>("TARGETS"),
                   const_cast<char*>("TIMESTAMP"),    const_cast<char*>("INCR"),
                   const_cast<char*>("QZ_SELECTION"), const_cast<char*>("CLIPBOARD_MANAGER"),
                   const_cast<char*>("SAVE_TARGETS"), const_cast<char*>("MULTIPLE")};
  Atom atoms[8] = {};
  if (XInternAtoms(display, names, 8, False, atoms)) {
    a = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7]};
  }
  return a;
}

// A connection with one unmapped window that receives selection traffic.
struct Connection {
  Display* display = nullptr;
  Window window = 0;
  ClipboardAtoms atoms;

  ~Connection() {
    if (!display) return;
    if (window) XDestroyWindow(display, window);
    XCloseDisplay(display);
  }

  bool Open() {
    display = OpenX11Display();
    if (!display) return false;
    ::fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    atoms = InternClipboardAtoms(display);
    return window != 0 && atoms.clipboard != 0;
  }

  // Waits until an event is queued; false at the deadline.
  bool WaitForEvent(Clock::time_point deadline) const {
    while (!XPending(display)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left) + 1);
    }
    return true;
  }
};

// A window property read in full: 8-bit data as bytes, 32-bit data as the
// longs Xlib hands back.
struct Property {
  Atom type = None;
  int format = 0;
  Bytes bytes;
  std::vector<unsigned long> items;
};

// The property's size in bytes (without reading it), or nullopt when absent.
std::optional<std::uint64_t> PropertySize(Display* display, Window window, Atom property, Atom* type) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, type, &format, &count, &after,
                         &data) != Success) {
    return std::nullopt;
  }
  if (data) XFree(data);
  if (*type == None) return std::nullopt;
  return after;
}

// Reads and deletes the property; its size was checked by the caller.
std::optional<Property> TakeProperty(Display* display, Window window, Atom property, std::uint64_t size) {
  Property result;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const long words = static_cast<long>((size + 3) / 4);
  if (XGetWindowProperty(display, window, property, 0, words, True, AnyPropertyType, &result.type, &result.format,
                         &count, &after, &data) != Success) {
    return std::nullopt;
  }
  if (result.format == 8 && data) {
    result.bytes.assign(data, data + count);
  } else if (result.format == 32 && data) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    result.items.assign(longs, longs + count);
  } else if (result.format == 16 && data) {
    const auto* shorts = reinterpret_cast<const unsigned short*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      result.bytes.push_back(static_cast<std::uint8_t>(shorts[i]));
      result.bytes.push_back(static_cast<std::uint8_t>(shorts[i] >> 8));
    }
  }
  if (data) XFree(data);
  return result;
}

Bool MatchesSelectionNotify(Display*, XEvent* event, XPointer arg) {
  return event->type == SelectionNotify && event->xselection.requestor == *reinterpret_cast<Window*>(arg);
}

Bool MatchesProperty(Display*, XEvent* event, XPointer arg) {
  const auto* want = reinterpret_cast<const XPropertyEvent*>(arg);
  return event->type == PropertyNotify && event->xproperty.window == want->window &&
         event->xproperty.atom == want->atom;
}

Bool MatchesNewProperty(Display*, XEvent* event, XPointer arg) {
  const auto* want = reinterpret_cast<const XPropertyEvent*>(arg);
  return event->type == PropertyNotify && event->xproperty.window == want->window &&
         event->xproperty.atom == want->atom && event->xproperty.state == PropertyNewValue;
}

// The reading side: converts the selection into a property of our window.
// It also counts the clipboard's changes: its connection hears the XFixes
// notices, so a count taken after a round trip includes every change the
// server made before it.
class SelectionReader {
 public:
  explicit SelectionReader(std::atomic<std::uint32_t>& sequence) : sequence_(sequence) {}

  bool Open() {
    if (!connection_.Open()) return false;
    int errorBase = 0;
    if (!XFixesQueryExtension(connection_.display, &fixesEvent_, &errorBase)) return false;
    fixesEvent_ += XFixesSelectionNotify;
    XFixesSelectSelectionInput(connection_.display, connection_.window, connection_.atoms.clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XSync(connection_.display, False);
    return true;
  }

  // Our own window owns the clipboard after our writes, which count
  // themselves.
  void SetOwnWindow(Window window) { ownWindow_ = window; }

  // Counts every change the server made up to now.
  void Sync() {
    XSync(connection_.display, False);
    XEvent event;
    while (XPending(connection_.display)) {
      XNextEvent(connection_.display, &event);
      Note(event);
    }
  }

  bool HasOwner() { return XGetSelectionOwner(connection_.display, connection_.atoms.clipboard) != None; }

  // The target's content, at most `limit` bytes; nullopt when refused, too
  // large or stalled.
  std::optional<Property> Convert(Atom target, std::size_t limit) {
    Display* d = connection_.display;
    const Window w = connection_.window;
    const Atom property = connection_.atoms.property;
    XDeleteProperty(d, w, property);
    // Replies to earlier requests that timed out are no answer to this one.
    Sync();
    XConvertSelection(d, connection_.atoms.clipboard, target, property, w, CurrentTime);
    XFlush(d);
    XEvent event;
    Window requestor = w;
    if (!WaitFor(MatchesSelectionNotify, reinterpret_cast<XPointer>(&requestor), event)) return std::nullopt;
    if (event.xselection.property == None) return std::nullopt;
    Atom type = None;
    const std::optional<std::uint64_t> size = PropertySize(d, w, property, &type);
    if (!size) return std::nullopt;
    if (type == connection_.atoms.incr) return ReadIncremental(limit);
    if (*size > limit) {
      XDeleteProperty(d, w, property);
      return std::nullopt;
    }
    return TakeProperty(d, w, property, *size);
  }

  Atom Intern(std::string_view name) { return XInternAtom(connection_.display, std::string(name).c_str(), False); }

  std::vector<std::string> Names(const std::vector<unsigned long>& atoms) {
    std::vector<std::string> names;
    for (unsigned long atom : atoms) {
      if (atom == None) continue;
      char* name = XGetAtomName(connection_.display, atom);
      if (!name) continue;
      names.emplace_back(name);
      XFree(name);
    }
    return names;
  }

 private:
  void Note(const XEvent& event) {
    if (event.type != fixesEvent_) return;
    const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (notify.subtype != XFixesSetSelectionOwnerNotify || notify.owner != ownWindow_) ++sequence_;
  }

  // Waits for the event `match` picks; the others are counted when they
  // are changes, and dropped.
  bool WaitFor(Bool (*match)(Display*, XEvent*, XPointer), XPointer arg, XEvent& event) {
    const auto deadline = Clock::now() + kTransferTimeout;
    for (;;) {
      while (XPending(connection_.display)) {
        XNextEvent(connection_.display, &event);
        if (match(connection_.display, &event, arg)) return true;
        Note(event);
      }
      if (!connection_.WaitForEvent(deadline)) return false;
    }
  }

  // INCR: the owner's size hint, then pieces until an empty one; each piece
  // is taken (deleting the property asks for the next).
  std::optional<Property> ReadIncremental(std::size_t limit) {
    Display* d = connection_.display;
    const Window w = connection_.window;
    const Atom property = connection_.atoms.property;
    const std::optional<Property> hint = TakeProperty(d, w, property, 4);
    if (!hint || hint->items.empty() || hint->items[0] > limit) return std::nullopt;
    Property result;
    result.bytes.reserve(hint->items[0]);
    for (;;) {
      XEvent event;
      XPropertyEvent want{};
      want.window = w;
      want.atom = property;
      if (!WaitFor(MatchesNewProperty, reinterpret_cast<XPointer>(&want), event)) return std::nullopt;
      Atom type = None;
      const std::optional<std::uint64_t> size = PropertySize(d, w, property, &type);
      if (!size) continue;  // a notice of a property we already took
      if (*size > limit - result.bytes.size()) {
        XDeleteProperty(d, w, property);
        return std::nullopt;
      }
      std::optional<Property> piece = TakeProperty(d, w, property, *size);
      if (!piece) return std::nullopt;
      result.type = piece->type;
      result.format = piece->format;
      if (piece->bytes.empty()) return result;
      result.bytes.insert(result.bytes.end(), piece->bytes.begin(), piece->bytes.end());
    }
  }

  Connection connection_;
  std::atomic<std::uint32_t>& sequence_;
  int fixesEvent_ = -1;
  Window ownWindow_ = None;
};

// One offer as the owner keeps it: shared, so an INCR transfer in progress
// keeps its bytes when a new write replaces the offers.
struct OwnedOffer {
  Atom target = None;
  std::shared_ptr<const Bytes> bytes;
};

struct IncrTransfer {
  Window requestor = None;
  Atom property = None;
  Atom type = None;
  std::shared_ptr<const Bytes> bytes;
  std::size_t sent = 0;
  Clock::time_point deadline;
};

class X11Clipboard final : public ClipboardService {
 public:
  ~X11Clipboard() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    Wake();
    if (worker_.joinable()) worker_.join();
    if (wakeFd_ >= 0) ::close(wakeFd_);
  }

  bool Open() {
    InitializeXThreads();
    if (!reader_.Open() || !owner_.Open()) return false;
    reader_.SetOwnWindow(owner_.window);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return false;
    worker_ = std::thread([this] { Serve(); });
    return true;
  }

  std::uint32_t SequenceNumber() override {
    std::lock_guard lock(readMutex_);
    reader_.Sync();
    return sequence_.load();
  }

  std::optional<std::vector<std::string>> Targets() override {
    std::lock_guard lock(readMutex_);
    if (!reader_.HasOwner()) return std::vector<std::string>();
    const std::optional<Property> targets = reader_.Convert(owner_.atoms.targets, kMaxTargetsBytes);
    if (!targets || targets->format != 32) return std::nullopt;
    return reader_.Names(targets->items);
  }

  std::optional<Bytes> Read(std::string_view target, std::size_t limit) override {
    std::lock_guard lock(readMutex_);
    if (!reader_.HasOwner()) return std::nullopt;
    std::optional<Property> content = reader_.Convert(reader_.Intern(target), limit);
    if (!content || content->format != 8) return std::nullopt;
    return std::move(content->bytes);
  }

  bool Write(std::vector<ClipboardOffer> offers) override {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = ++writesAsked_;
    pendingOffers_ = std::move(offers);
    hasPendingWrite_ = true;
    lock.unlock();
    Wake();
    lock.lock();
    const bool answered = written_.wait_for(lock, kTransferTimeout, [&] { return writesDone_ >= ticket || stop_; });
    return answered && writesDone_ >= ticket && lastWriteOwned_;
  }

 private:
  void Wake() {
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
  }

  // The owner's thread: takes writes, serves requests, counts changes.
  void Serve() {
    Display* d = owner_.display;
    for (;;) {
      bool stopping = false;
      std::optional<std::vector<ClipboardOffer>> write;
      std::uint64_t ticket = 0;
      {
        std::lock_guard lock(mutex_);
        stopping = stop_;
        if (hasPendingWrite_) {
          write = std::move(pendingOffers_);
          hasPendingWrite_ = false;
          ticket = writesAsked_;
        }
      }
      if (write) TakeOwnership(std::move(*write), ticket);
      if (stopping) break;
      while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        Handle(event);
      }
      DropStalledTransfers();
      pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      ::poll(fds, 2, transfers_.empty() ? 1000 : 100);
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        (void)!::read(wakeFd_, &count, sizeof count);
      }
    }
    HandOffToManager();
  }

  void TakeOwnership(std::vector<ClipboardOffer> offers, std::uint64_t ticket) {
    Display* d = owner_.display;
    offers_.clear();
    for (ClipboardOffer& offer : offers) {
      const Atom target = XInternAtom(d, offer.target.c_str(), False);
      offers_.push_back({target, std::make_shared<const Bytes>(std::move(offer.bytes))});
    }
    ownedSince_ = ServerTime();
    XSetSelectionOwner(d, owner_.atoms.clipboard, owner_.window, ownedSince_);
    const bool owned = XGetSelectionOwner(d, owner_.atoms.clipboard) == owner_.window;
    if (!owned) offers_.clear();
    if (owned) ++sequence_;
    {
      std::lock_guard lock(mutex_);
      writesDone_ = ticket;
      lastWriteOwned_ = owned;
    }
    written_.notify_all();
  }

  // The server's time now: a zero-length append changes nothing but brings a
  // PropertyNotify stamped with it (the owner's time, as ICCCM asks).
  Time ServerTime() {
    Display* d = owner_.display;
    XChangeProperty(d, owner_.window, owner_.atoms.property, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XPropertyEvent want{};
    want.window = owner_.window;
    want.atom = owner_.atoms.property;
    XIfEvent(d, &event, MatchesProperty, reinterpret_cast<XPointer>(&want));
    return event.xproperty.time;
  }

  void Handle(const XEvent& event) {
    if (event.type == SelectionRequest) {
      Answer(event.xselectionrequest);
    } else if (event.type == SelectionClear) {
      if (event.xselectionclear.selection == owner_.atoms.clipboard) offers_.clear();
    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
      SendNextPiece(event.xproperty.window, event.xproperty.atom);
    } else if (event.type == SelectionNotify && event.xselection.selection == owner_.atoms.manager) {
      handedOff_ = true;
    }
  }

  const OwnedOffer* FindOffer(Atom target) const {
    for (const OwnedOffer& offer : offers_) {
      if (offer.target == target) return &offer;
    }
    return nullptr;
  }

  void Answer(const XSelectionRequestEvent& request) {
    Display* d = owner_.display;
    const ClipboardAtoms& a = owner_.atoms;
    // Obsolete requestors name no property: the target serves as one.
    const Atom property = request.property != None ? request.property : request.target;
    bool served = false;
    if (request.selection == a.clipboard && request.owner == owner_.window && !offers_.empty()) {
      if (request.target == a.targets) {
        std::vector<long> atoms = {static_cast<long>(a.targets), static_cast<long>(a.timestamp)};
        for (const OwnedOffer& offer : offers_) atoms.push_back(static_cast<long>(offer.target));
        XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        served = true;
      } else if (request.target == a.timestamp) {
        const long time = static_cast<long>(ownedSince_);
        XChangeProperty(d, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        served = true;
      } else if (const OwnedOffer* offer = FindOffer(request.target)) {
        served = SendOffer(request.requestor, property, *offer);
      }
    }
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.property = served ? property : None;
    reply.time = request.time;
    XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(d);
  }

  bool SendOffer(Window requestor, Atom property, const OwnedOffer& offer) {
    Display* d = owner_.display;
    const Bytes& bytes = *offer.bytes;
    if (bytes.size() <= kIncrChunkBytes) {
      XChangeProperty(d, requestor, property, offer.target, 8, PropModeReplace, bytes.data(),
                      static_cast<int>(bytes.size()));
      return true;
    }
    // INCR: announce the size; each deletion of the property by the
    // requestor asks for the next piece.
    XSelectInput(d, requestor, PropertyChangeMask);
    const long size = static_cast<long>(bytes.size());
    XChangeProperty(d, requestor, property, owner_.atoms.incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    std::erase_if(transfers_,
                  [&](const IncrTransfer& t) { return t.requestor == requestor && t.property == property; });
    transfers_.push_back({requestor, property, offer.target, offer.bytes, 0, Clock::now() + kTransferTimeout});
    return true;
  }

  void SendNextPiece(Window requestor, Atom property) {
    const auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const IncrTransfer& t) {
      return t.requestor == requestor && t.property == property;
    });
    if (it == transfers_.end()) return;
    const Bytes& bytes = *it->bytes;
    const std::size_t size = std::min(kIncrChunkBytes, bytes.size() - it->sent);
    XChangeProperty(owner_.display, requestor, property, it->type, 8, PropModeReplace, bytes.data() + it->sent,
                    static_cast<int>(size));
    XFlush(owner_.display);
    it->sent += size;
    it->deadline = Clock::now() + kTransferTimeout;
    if (size == 0) {
      XSelectInput(owner_.display, requestor, NoEventMask);
      transfers_.erase(it);
    }
  }

  void DropStalledTransfers() {
    const auto now = Clock::now();
    std::erase_if(transfers_, [&](const IncrTransfer& t) { return t.deadline < now; });
  }

  // At exit, a clipboard manager may keep what we own: it reads our targets
  // while we keep serving, then answers.
  void HandOffToManager() {
    Display* d = owner_.display;
    const ClipboardAtoms& a = owner_.atoms;
    if (offers_.empty() || XGetSelectionOwner(d, a.clipboard) != owner_.window) return;
    if (XGetSelectionOwner(d, a.manager) == None) return;
    XConvertSelection(d, a.manager, a.saveTargets, a.property, owner_.window, CurrentTime);
    XFlush(d);
    const auto deadline = Clock::now() + kHandOffTimeout;
    handedOff_ = false;
    while (!handedOff_ && owner_.WaitForEvent(deadline)) {
      XEvent event;
      XNextEvent(d, &event);
      Handle(event);
    }
  }

  std::atomic<std::uint32_t> sequence_{1};
  SelectionReader reader_{sequence_};
  std::mutex readMutex_;

  Connection owner_;
  int wakeFd_ = -1;
  std::thread worker_;
  // Only the worker thread touches these.
  std::vector<OwnedOffer> offers_;
  std::deque<IncrTransfer> transfers_;
  bool handedOff_ = false;
  Time ownedSince_ = CurrentTime;

  std::mutex mutex_;
  std::condition_variable written_;
  bool stop_ = false;
  bool hasPendingWrite_ = false;
  std::vector<ClipboardOffer> pendingOffers_;
  std::uint64_t writesAsked_ = 0;
  std::uint64_t writesDone_ = 0;
  bool lastWriteOwned_ = false;
};

// Opens the X11 clipboard when first used; a program that never touches
// the clipboard opens no connection for it.
class LazyX11Clipboard final : public ClipboardService {
 public:
  std::uint32_t SequenceNumber() override {
    auto* c = Get();
    return c ? c->SequenceNumber() : 0;
  }
  std::optional<std::vector<std::string>> Targets() override {
    auto* c = Get();
    return c ? c->Targets() : std::nullopt;
  }
  std::optional<Bytes> Read(std::string_view target, std::size_t limit) override {
    auto* c = Get();
    return c ? c->Read(target, limit) : std::nullopt;
  }
  bool Write(std::vector<ClipboardOffer> offers) override {
    auto* c = Get();
    return c && c->Write(std::move(offers));
  }

 private:
  ClipboardService* Get() {
    std::call_once(once_, [this] { clipboard_ = OpenX11Clipboard(); });
    return clipboard_.get();
  }

  std::once_flag once_;
  std::shared_ptr<ClipboardService> clipboard_;
};

}  // namespace

std::shared_ptr<ClipboardService> OpenX11Clipboard() {
  auto clipboard = std::make_shared<X11Clipboard>();
  if (!clipboard->Open()) return nullptr;
  return clipboard;
}

void InstallX11Clipboard() { InstallClipboardService(std::make_shared<LazyX11Clipboard>()); }

}  // namespace qz::platform
