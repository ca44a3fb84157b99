// The process environment, as our programs read and change it (the names are
// environment_names.h's). One implementation per platform is compiled.
#pragma once

#include <string>

namespace korvel::platform {

// The value of the variable `name`; empty when it is unset or set to nothing, which every
// reader of ours takes alike.
std::string EnvironmentValue(const char* name);

// Sets the variable `name` to `value` for this process and the libraries it loads.
void SetEnvironment(const char* name, const std::string& value);

// Removes `name` from the environment.
void UnsetEnvironment(const char* name);

}  // namespace korvel::platform
