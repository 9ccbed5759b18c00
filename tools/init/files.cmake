set(COMPONENT_SOURCES InitCommand.cpp)
