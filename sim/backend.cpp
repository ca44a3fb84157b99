/*
 * Keeps the one backend in use and frees the old one when another is chosen.
 */
#include "backend.h"

#include "world_backend.h"

namespace stsim {
namespace {

std::unique_ptr<Backend>& Chosen() {
    static std::unique_ptr<Backend> chosen;
    return chosen;
}

}  // namespace

Backend& TheBackend() {
    std::unique_ptr<Backend>& chosen = Chosen();
    // The first call builds the world when nothing was chosen before.
    if (!chosen) {
        chosen = std::make_unique<WorldBackend>();
    }
    return *chosen;
}

void ChooseBackend(std::unique_ptr<Backend> backend) { Chosen() = std::move(backend); }

void ChooseWorldBackend() { ChooseBackend(std::make_unique<WorldBackend>()); }

}  // namespace stsim
