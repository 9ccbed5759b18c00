set(COMPONENT_SOURCES InitCommand.cpp NewDatabase.h NewDatabase.cpp Templates.h Templates.cpp)
