// Game code and the engine's headers never include the libraries the engine wraps.
#error "SDL is the engine's own business: use platform/window, render, input or audio"
