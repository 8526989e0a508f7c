#include "foundation/font_families.h"

#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "foundation/fonts.h"

namespace qz::platform {

namespace {

char16_t FoldUnit(char16_t unit) {
  UChar32 folded = u_foldCase(unit, U_FOLD_CASE_DEFAULT);
  return folded >= 0 && folded <= 0xFFFF ? static_cast<char16_t>(folded) : unit;
}

struct Alias {
  std::u16string_view name;
  std::u16string_view family;
};
constexpr Alias kAliases[] = {
    {u"Urbanist", u"Urbanist"},
    {u"Satoshi", u"Urbanist"},
    {u"unscii", u"unscii"},
    {u"Perfect DOS VGA 437 Win", u"unscii"},
    {u"PxPlus IBM VGA 8x16", u"unscii"},
};

std::vector<std::u16string> SortedFamilies(std::vector<std::u16string> names) {
  std::sort(names.begin(), names.end(), FamilyLessIgnoreCase);
  // Only exact duplicates go: names differing in case both stay.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

struct FamilyCache {
  std::vector<std::u16string> names;
  std::uint64_t revision = 0;  // 0 never equals a live revision: stale
};

// Everything below is guarded by FontLock() except the atomics.
struct FamilyState {
  FamilyCache installed;
  FamilyCache custom;
  std::vector<std::filesystem::path> applicationFiles;
  std::vector<std::filesystem::path> documentFiles;
  std::atomic<std::uint64_t> installedRevision{1};
  std::atomic<std::uint64_t> customRevision{1};
  // Set once the system fonts were read, so that polling for changes never
  // loads the font configuration by itself.
  std::atomic<bool> systemFontsRead{false};
  // A change was seen and announced; cleared when the list is read again.
  std::atomic<bool> changeAnnounced{false};
  std::atomic<std::int64_t> lastPollMs{0};
};

FamilyState& State() {
  static FamilyState state;
  return state;
}

constexpr std::int64_t kPollIntervalMs = 2000;

// Notices fonts installed or removed since the last read, at most once per
// interval; the check only stats the configuration files and font folders.
void PollSystemFonts() {
  FamilyState& state = State();
  if (!state.systemFontsRead.load() || state.changeAnnounced.load()) return;
  std::int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  std::int64_t last = state.lastPollMs.load();
  if (now - last < kPollIntervalMs) return;
  if (!state.lastPollMs.compare_exchange_strong(last, now)) return;  // another thread polls
  if (!FcConfigUptoDate(nullptr)) {
    state.changeAnnounced.store(true);
    state.installedRevision.fetch_add(1);
  }
}

// Returns a copy of the installed list; the caller holds FontLock().
std::vector<std::u16string> InstalledLocked() {
  FamilyState& state = State();
  std::uint64_t revision = state.installedRevision.load();
  if (state.installed.revision != revision) {
    state.changeAnnounced.store(false);
    state.installed.names = SortedFamilies(SystemFontFamilies());
    state.installed.revision = revision;
    state.systemFontsRead.store(true);
  }
  return state.installed.names;
}

std::vector<std::filesystem::path> NormalizeFontFiles(std::vector<std::filesystem::path> files) {
  std::vector<std::filesystem::path> taken;
  for (std::filesystem::path& file : files) {
    if (taken.size() >= kMaxFontFiles) break;
    if (file.empty()) continue;
    std::filesystem::path normal = file.lexically_normal();
    if (std::find(taken.begin(), taken.end(), normal) != taken.end()) continue;
    taken.push_back(std::move(normal));
  }
  return taken;
}

// Rebuilds the custom collection from both lists; the caller holds FontLock().
void RebuildCustomLocked() {
  FamilyState& state = State();
  std::vector<std::filesystem::path> merged = state.applicationFiles;
  for (const std::filesystem::path& file : state.documentFiles) {
    if (std::find(merged.begin(), merged.end(), file) == merged.end()) merged.push_back(file);
  }
  BuildCustomFontCollection(merged);
  state.custom.names.clear();
  state.custom.revision = 0;
  state.customRevision.fetch_add(1);
}

void SetFontFiles(std::vector<std::filesystem::path> FamilyState::*list, std::vector<std::filesystem::path> files) {
  std::vector<std::filesystem::path> normal = NormalizeFontFiles(std::move(files));
  std::lock_guard<std::mutex> guard(FontLock());
  FamilyState& state = State();
  if (state.*list == normal) return;
  state.*list = std::move(normal);
  RebuildCustomLocked();
}

}  // namespace

bool FamilyEqualIgnoreCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldUnit(a[i]) != FoldUnit(b[i])) return false;
  }
  return true;
}

bool FamilyLessIgnoreCase(const std::u16string& a, const std::u16string& b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    char16_t x = FoldUnit(a[i]);
    char16_t y = FoldUnit(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool ContainsFamilyIgnoreCase(const std::vector<std::u16string>& names, std::u16string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::u16string& entry) { return FamilyEqualIgnoreCase(entry, name); });
}

std::u16string CanonicalFontFamily(std::u16string_view family) {
  for (const Alias& alias : kAliases) {
    if (FamilyEqualIgnoreCase(alias.name, family)) return std::u16string(alias.family);
  }
  return std::u16string(family);
}

std::vector<std::u16string> AppFontFamilies() {
  static const std::vector<std::u16string> families = SortedFamilies(EmbeddedFontFamilies());
  return families;
}

bool IsAppFontFamily(std::u16string_view family) {
  if (family.empty()) return false;
  return ContainsFamilyIgnoreCase(AppFontFamilies(), CanonicalFontFamily(family));
}

std::vector<std::u16string> InstalledFontFamilies() {
  PollSystemFonts();
  std::lock_guard<std::mutex> guard(FontLock());
  return InstalledLocked();
}

std::uint64_t InstalledFontFamiliesRevision() {
  PollSystemFonts();
  return State().installedRevision.load();
}

void InvalidateInstalledFontFamilies() { State().installedRevision.fetch_add(1); }

bool IsFontFamilyAvailable(std::u16string_view family) {
  if (family.empty()) return false;
  if (IsAppFontFamily(family)) return true;
  return ContainsFamilyIgnoreCase(InstalledFontFamilies(), family);
}

std::vector<std::u16string> AppOnlyFontFamilies() {
  std::vector<std::u16string> installed = InstalledFontFamilies();
  std::vector<std::u16string> result;
  for (const std::u16string& family : AppFontFamilies()) {
    if (family.empty() || ContainsFamilyIgnoreCase(installed, family) || ContainsFamilyIgnoreCase(result, family)) {
      continue;
    }
    result.push_back(family);
  }
  std::sort(result.begin(), result.end(), FamilyLessIgnoreCase);
  return result;
}

bool IsCustomFontFamily(std::u16string_view family) {
  if (family.empty()) return false;
  std::vector<std::u16string> names;
  {
    std::lock_guard<std::mutex> guard(FontLock());
    FamilyState& state = State();
    std::uint64_t revision = state.customRevision.load();
    if (state.custom.revision != revision) {
      state.custom.names = SortedFamilies(CustomFontStateInstance().families);
      state.custom.revision = revision;
    }
    names = state.custom.names;
  }
  return ContainsFamilyIgnoreCase(names, family);
}

std::uint64_t CustomFontFamiliesRevision() { return State().customRevision.load(); }

std::shared_ptr<const FontCollection> CustomFontCollection() {
  std::lock_guard<std::mutex> guard(FontLock());
  return CustomFontStateInstance().collection;
}

void WithCustomFontCollection(const std::function<void(const FontCollection*)>& use) {
  if (!use) return;
  std::lock_guard<std::mutex> guard(FontLock());
  use(CustomFontStateInstance().collection.get());
}

void SetApplicationFontFiles(std::vector<std::filesystem::path> files) {
  SetFontFiles(&FamilyState::applicationFiles, std::move(files));
}

void SetDocumentFontFiles(std::vector<std::filesystem::path> files) {
  SetFontFiles(&FamilyState::documentFiles, std::move(files));
}

}  // namespace qz::platform
