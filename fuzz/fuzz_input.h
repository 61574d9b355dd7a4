// The readers take file names, so each fuzz input is stored in one
// temporary file of this process before a reader opens it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzinput {

// Fuzz runs keep pictures small so that each input decodes quickly; the
// readers' refusal of larger headers is the same code as for the full limit.
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{64} << 20;

// Writes the input to this process's temporary file and returns its path.
const std::string& Store(const std::uint8_t* data, std::size_t size);

} // namespace fuzzinput
