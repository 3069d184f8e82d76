#pragma once
// Recorded solutions under assets/solutions/: "<entry>.<character>.txt" for a character that
// needs its own way through a level, else "<entry>.txt" for every character it wins with.
#include <optional>
#include <string>

namespace fallwise {

// The solution's path under the asset folder, or none when the level has no solution.
// `character` is a character's name: "Man", "Girl", "Fat", "Captain".
std::optional<std::string> solutionFile(const std::string& entry, const std::string& character);

}  // namespace fallwise
