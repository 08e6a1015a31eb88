#pragma once
// How a machine closes the files it owns at the restart and at every program end.

#include <functional>
#include <span>

namespace doomtools::picbatch {

// Runs every close, in order. A failing close does not keep the ones after it from running:
// every file is closed, then the first failure is raised again. Each close must do nothing
// (and raise nothing) when its file is not open.
void closeEach(std::span<const std::function<void()>> closes);

}  // namespace doomtools::picbatch
