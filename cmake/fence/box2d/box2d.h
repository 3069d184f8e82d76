// Game code and the engine's headers never include the libraries the engine wraps.
#error "Box2D is the engine's own business: use platform/physics"
