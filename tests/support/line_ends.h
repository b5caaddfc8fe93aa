#pragma once

#include <string>

// Output of a Windows program, with each CR LF read back as a plain LF (a CR
// at the very end is taken to be waiting for its LF). everyLineEndHadCr is
// false when some LF came without a CR before it.
inline std::string FromCrLf(const std::string& raw, bool* everyLineEndHadCr = nullptr) {
  std::string plain;
  bool all = true;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && (i + 1 == raw.size() || raw[i + 1] == '\n')) continue;
    if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) all = false;
    plain += raw[i];
  }
  if (everyLineEndHadCr) *everyLineEndHadCr = all;
  return plain;
}
