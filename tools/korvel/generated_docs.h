// The bash and zsh completion scripts and the man page, made from the command table and the
// option table like the help text, so that none of them can drift from what korvel takes.
#pragma once

#include <string>

namespace korvel::tool {

std::string BashCompletion();
std::string ZshCompletion();
// The man page korvel(1), in roff.
std::string ManPage();

}  // namespace korvel::tool
