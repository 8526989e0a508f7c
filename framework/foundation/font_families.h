#pragma once
// Font family lists: the families the program carries (embedded), the
// families installed on the system and the families of the custom collection,
// each sorted and cached with a revision counter so views can tell when to
// refresh; the mapping of old family names onto carried ones; and the two font
// file lists the custom collection is built from.
//
// Any thread may call these. FontLock() (fonts.h) serialises cache rebuilds,
// file list changes and every use of the custom collection; the revisions are
// atomic so views can poll them without the lock.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

class FontCollection;

// Most font files each list keeps.
inline constexpr std::size_t kMaxFontFiles = 64;

// Family names compare per UTF-16 unit after simple case folding; equal names
// have equal length.
bool FamilyEqualIgnoreCase(std::u16string_view a, std::u16string_view b);
// Sort order of all family lists: folded units compared as unsigned values
// over the common length, then the shorter name first.
bool FamilyLessIgnoreCase(const std::u16string& a, const std::u16string& b);
bool ContainsFamilyIgnoreCase(const std::vector<std::u16string>& names, std::u16string_view name);

// Maps old family names onto carried families ("Satoshi" -> "Urbanist",
// "Perfect DOS VGA 437 Win" -> "unscii", ...); any other name is returned
// unchanged.
std::u16string CanonicalFontFamily(std::u16string_view family);

// Embedded families, sorted; built once.
std::vector<std::u16string> AppFontFamilies();
// True when the canonical name is an embedded family; false for "".
bool IsAppFontFamily(std::u16string_view family);

// Installed families, sorted; re-read when the installed revision moved.
std::vector<std::u16string> InstalledFontFamilies();
// The installed revision. Also notices (at most every two seconds) when the
// system font configuration changed on disk and moves the revision then.
std::uint64_t InstalledFontFamiliesRevision();
// Moves the installed revision so the next query re-reads the system fonts.
void InvalidateInstalledFontFamilies();
// True for an embedded or installed family; false for "".
bool IsFontFamilyAvailable(std::u16string_view family);
// Embedded families that are not installed, sorted.
std::vector<std::u16string> AppOnlyFontFamilies();

// True when the custom collection has the family; false for "".
bool IsCustomFontFamily(std::u16string_view family);
std::uint64_t CustomFontFamiliesRevision();
// The custom collection (null when none), read under FontLock().
std::shared_ptr<const FontCollection> CustomFontCollection();
// Calls `use` with the custom collection (may be null) while FontLock() is
// held; `use` must not call back into the font code. Nothing for an empty
// callback.
void WithCustomFontCollection(const std::function<void(const FontCollection*)>& use);

// Replace one file list when the normalised list differs from the current
// one, then rebuild the custom collection from the application files followed
// by the document files not already among them. Paths are made lexically
// normal; empty and repeated paths are dropped; at most kMaxFontFiles are
// kept. Paths compare byte-exact (no case folding).
void SetApplicationFontFiles(std::vector<std::filesystem::path> files);
void SetDocumentFontFiles(std::vector<std::filesystem::path> files);

}  // namespace qz::platform
