#pragma once

namespace hk {

// Gives the calling thread the lowest scheduling priority (background work such as the update).
void LowerCurrentThreadPriority();

}  // namespace hk
