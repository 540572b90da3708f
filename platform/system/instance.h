// Internal: the single-instance guard's one request, as the rest of the layer sees it.
#pragma once
#include <functional>

namespace platform {

// A later copy that found the program running: asks the running copy to bring its
// windows back. The running copy decides how.
void AskRunningCopyToComeBack();

// What the running copy does when a later copy asks it to come back.
void OnComeBackRequest(std::function<void()> handler);

}  // namespace platform
