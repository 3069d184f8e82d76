// The game's component types register themselves from their own sources; this file anchors the
// library so it exists before any game folder has sources.
namespace fallwise {
int gameLibraryAnchor = 0;
}
