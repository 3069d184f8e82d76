// Game code and the engine's headers never include the libraries the engine wraps.
#error "libcurl is the engine's own business: use platform/http"
