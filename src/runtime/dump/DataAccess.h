#pragma once

// The name and version of the runtime's own data-access layer, as the SQL dump
// header gives them.
namespace rt {

inline constexpr char dataAccessName[] = "Talven data access";
inline constexpr char dataAccessVersion[] = "1.0";

} // namespace rt
