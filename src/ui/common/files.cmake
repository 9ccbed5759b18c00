set(COMPONENT_SOURCES
    Command.h Command.cpp)
