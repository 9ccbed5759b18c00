# The complete data module; each report's operations are in their own folder.
set(COMPONENT_SOURCES DBMod.h DBMod.cpp)
