set(COMPONENT_SOURCES InitCommand.cpp NewDatabase.h NewDatabase.cpp)
