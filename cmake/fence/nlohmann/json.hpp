// Game code and the engine's headers never include the libraries the engine wraps.
#error "the JSON library is the engine's own business: use platform/json/json.h to read, fw::Value to write"
