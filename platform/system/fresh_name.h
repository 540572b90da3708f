// Internal: names for files and folders made where nothing was, six letters or digits
// after a prefix. Only names that do not clash are needed, not secret ones: what is made
// under them is made only where no entry of that name stands (O_EXCL, mkdir).
#pragma once
#include <cstddef>
#include <string>

namespace platform {

inline constexpr char kFreshLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t kFreshLength = 6;

// Six letters or digits that no other name made here is likely to have. Drawn without
// opening anything, since a full descriptor table is one reason to need a fresh name.
std::string FreshSuffix();

// Whether the name is the prefix and such a suffix.
bool IsFreshName(const std::string& name, const std::string& prefix);

}  // namespace platform
