set(COMPONENT_SOURCES
    Command.h Command.cpp
    Conflicts.h Conflicts.cpp
    FormTable.h FormTable.cpp)
