// Writing tag memory back into the attached field file after a block write.
#pragma once

namespace stsim {

// Rewrites the memory of world tag `tag` on its line of the attached field file and replaces
// the file atomically. Does nothing when no file is attached or the tag has no line in it. A
// failed save is reported on stderr; the world keeps the written memory either way.
void SaveTagMemory(int tag);

}  // namespace stsim
