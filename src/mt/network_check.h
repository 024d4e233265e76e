#pragma once
// The reachability check before a pre-translation: one GET of a well-known public page.

class QWidget;

namespace tess::mt {

// True when the page answers 200 (its body, however large, is not needed). No answer at all shows
// "Network Error" (parented to `window`) and gives false; any other status gives false without a
// message.
bool check_network_connection(QWidget* window);

}  // namespace tess::mt
