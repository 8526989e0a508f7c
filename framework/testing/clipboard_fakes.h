#pragma once
// A clipboard in memory for tests of the clipboard logic and of controls
// that copy and paste (binaries that link qz_platform).
#include <functional>
#include <map>
#include <utility>

#include "platform/clipboard.h"

namespace qz::test {

class FakeClipboardService final : public platform::ClipboardService {
 public:
  std::uint32_t SequenceNumber() override { return sequence; }
  std::optional<std::vector<std::string>> Targets() override {
    if (unreachable) return std::nullopt;
    std::vector<std::string> targets;
    for (const auto& offer : offers) targets.push_back(offer.target);
    return targets;
  }
  std::optional<std::vector<std::uint8_t>> Read(std::string_view target, std::size_t limit) override {
    reads.emplace_back(target);
    if (onRead) onRead(target);
    for (const auto& offer : offers) {
      if (offer.target != target) continue;
      if (offer.bytes.size() > limit) return std::nullopt;
      return offer.bytes;
    }
    return std::nullopt;
  }
  bool Write(std::vector<platform::ClipboardOffer> newOffers) override {
    if (unreachable) return false;
    offers = std::move(newOffers);
    ++sequence;
    return true;
  }

  // Adds an offer whose bytes are the text's.
  void Offer(std::string target, std::string_view bytes) {
    offers.push_back({std::move(target), std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  }
  // The bytes of an offer as text; empty when not offered.
  std::string OfferText(std::string_view target) const {
    for (const auto& offer : offers) {
      if (offer.target == target) return std::string(offer.bytes.begin(), offer.bytes.end());
    }
    return {};
  }

  std::vector<platform::ClipboardOffer> offers;
  std::uint32_t sequence = 1;
  bool unreachable = false;
  std::vector<std::string> reads;                // the targets read, in order
  std::function<void(std::string_view)> onRead;  // runs before each read
};

}  // namespace qz::test
