set(COMPONENT_SOURCES Program.h Program.cpp)
