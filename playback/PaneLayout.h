// The pane panel's layouts: four cameras, one camera, the sixteen thumbnails of one camera, and
// the log view's preview picture.
#pragma once

namespace trevix {

enum class PaneLayout { Quad = 1, Single = 2, Thumbnail = 3, Log = 4 };

} // namespace trevix
