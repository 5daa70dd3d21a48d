// Benchmark fixtures built once per argument and kept for the whole run, so
// that a fixture's set-up (a device of 10,000 titles, an index) is not paid
// again by each benchmark or repetition that uses it. Benchmark thread only.
#pragma once

#include <map>
#include <memory>

namespace quorvel::bench {

// The Fixture made from argument, built by Fixture(argument) on first use.
template <typename Fixture>
Fixture& CachedFixture(int argument) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  std::unique_ptr<Fixture>& fixture = fixtures[argument];
  if (!fixture) fixture = std::make_unique<Fixture>(argument);
  return *fixture;
}

}  // namespace quorvel::bench
