// Names of the temporaries of a replacement, for the two halves of locked_file.
#pragma once

#include <string>

namespace stsim {

// True for a name TemporaryPrefix(file_name) followed by letters and digits only: what a
// replacement of `file_name` creates (and what earlier versions created with a process id).
bool IsTemporaryOf(const std::string& name, const std::string& file_name);

// TemporaryPrefix(file_name) and eight random letters and digits.
std::string NewTemporaryName(const std::string& file_name);

}  // namespace stsim
