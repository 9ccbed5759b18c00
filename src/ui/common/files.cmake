set(COMPONENT_SOURCES
    Command.h Command.cpp
    FormTable.h FormTable.cpp)
