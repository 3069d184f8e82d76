// Game code and the engine's headers never include the libraries the engine wraps.
#error "SQLite is the engine's own business: use platform/storage"
