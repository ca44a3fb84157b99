// Counts what operator new hands out in this process (the library, the simulator and the
// bench alike), so that a benchmark can report the peak heap of one operation.
#pragma once

#include <cstddef>

namespace bench {

// Starts counting, from 0.
void ResetHeapPeak();
// Stops counting and gives the highest number of bytes in use since ResetHeapPeak above what
// was in use then.
std::size_t HeapPeakAboveStart();

}  // namespace bench
