#pragma once
// The engine's JSON documents and their bridge to the field interface (Node, Value). For engine
// sources and tests only: no header that game code includes may include this one.
#include <nlohmann/json.hpp>

#include "platform/json/json.h"
#include "platform/scene/node.h"

namespace fw {

using JsonNode = nlohmann::ordered_json;

inline Node nodeOf(const JsonNode& j) { return Node(&j); }
// The document value a Node views; a null value for a default Node.
const JsonNode& jsonOf(Node n);
JsonNode toJson(const Value& v);
Value toValue(const JsonNode& j);

// A Json over a document built here, and the document node a Json views.
Json wrapJson(JsonNode value);
const JsonNode& rawJson(const Json& j);

}  // namespace fw
